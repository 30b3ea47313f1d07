// The concentration chart in the running app, read from the page's own chart object: the
// vertical maximum, the curves, the zone bands, their colours and labels.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { REPO_ROOT } from './support/engines.js';
import { CLINICAL_THRESHOLDS, PK_MODELS } from '../../frontend/scripts/engine/pkCore.js';
import { sessionPerFile, FRENCH_DARK, bolusField, rateField } from './support/perFile.js';
import { sameColour, withColourProbe } from '../support/colour.js';

const page = sessionPerFile({ openEach: FRENCH_DARK });

const catalogue = (lang) => JSON.parse(readFileSync(path.join(REPO_ROOT, 'frontend/locales', `${lang}.json`), 'utf8'));
const FR_ZONES = catalogue('fr').zones;
const EN_ZONES = catalogue('en').zones;

async function readChart() {
  await page.viewsSettled();
  return page.driver.executeScript(() => {
    const chart = Chart.getChart('pkChart');
    const o = chart.config.options;
    return {
      max: chart.scales.y.max,
      optionMax: o.scales.y.max,
      labels: [...chart.data.labels],
      datasets: chart.data.datasets.map((d) => ({
        label: d.label, color: d.borderColor, width: d.borderWidth, tension: d.tension, data: [...d.data],
      })),
      bands: Object.entries(o.plugins.annotation.annotations).map(([key, b]) => ({
        key, type: b.type, drawTime: b.drawTime, yMin: b.yMin, yMax: b.yMax, fill: b.backgroundColor,
        borderWidth: b.borderWidth, text: b.label.content, textColor: b.label.color, shown: b.label.display,
        font: b.label.font, position: b.label.position,
      })),
      colours: {
        yTitle: o.scales.y.title.color,
        xTitle: o.scales.x.title.color,
        yGrid: o.scales.y.grid.color,
        xGrid: o.scales.x.grid.color,
        legend: o.plugins.legend.labels.color,
      },
      titles: [o.scales.y.title.text, o.scales.x.title.text, o.scales.y.title.display, o.scales.x.title.display],
      ticks: [chart.scales.x.options.ticks.color, chart.scales.y.options.ticks.color],
    };
  });
}

// The bands a mode should show under a maximum: [key, zoneKey, min, top].
function expectedBands(mode, max) {
  return CLINICAL_THRESHOLDS[mode].zones
    .map((z, i) => [`zone_${i}`, z.zoneKey, z.min, Math.min(Number.isFinite(z.max) ? z.max : max, max)])
    .filter(([, , min]) => min < max);
}

function assertBands(chart, mode, max, zoneTexts = FR_ZONES) {
  const want = expectedBands(mode, max);
  assert.deepEqual(chart.bands.map((b) => [b.key, b.yMin, b.yMax]), want.map(([key, , min, top]) => [key, min, top]));
  chart.bands.forEach((band, i) => {
    const zone = CLINICAL_THRESHOLDS[mode].zones[i];
    assert.deepEqual(
      { ...band, key: undefined, yMin: undefined, yMax: undefined },
      {
        key: undefined, yMin: undefined, yMax: undefined,
        type: 'box', drawTime: 'beforeDraw', fill: zone.color, borderWidth: 0,
        text: zoneTexts[zone.zoneKey], textColor: zone.textHex, shown: true,
        font: { size: 11, weight: 'bold' }, position: 'center',
      },
      band.key,
    );
  });
}

const SERIES = [PK_MODELS.DOMINO, PK_MODELS.CLEMENTS, PK_MODELS.KAMP];

async function setModels(on) {
  for (const [id, wanted] of Object.entries(on)) {
    if ((await page.checked(id)) !== wanted) await page.click(id);
  }
}

test('nothing typed: flat curves, maximum 50, two bands in either mode, also with no model', async () => {
  let chart = await readChart();
  assert.equal(chart.max, 50);
  assert.deepEqual(chart.datasets, SERIES.map((m) => ({ label: m.name, color: m.color, width: 3, tension: 0.2, data: Array(61).fill(0) })));
  assert.deepEqual(chart.titles, ['Cp (ng/mL)', 'Temps (minutes)', true, true]);
  assertBands(chart, 'ESKETAMINE', 50);

  await page.click('btnRac');
  chart = await readChart();
  assert.equal(chart.max, 50);
  assertBands(chart, 'RACEMIQUE', 50);
  assert.deepEqual(chart.bands.map((b) => [b.yMin, b.yMax]), [[0, 20], [20, 50]]);

  await setModels({ chkDomino: false, chkClements: false, chkKamp: false });
  chart = await readChart();
  assert.deepEqual(chart.datasets, []);
  assert.equal(chart.max, 50);
  assertBands(chart, 'RACEMIQUE', 50);
  await page.click('btnEsk');
  assertBands(await readChart(), 'ESKETAMINE', 50);
});

test('a 35 mg bolus: peak 4209, maximum 4630, all seven bands; only Clements: 324', async () => {
  await page.type(bolusField(0), '35');
  let chart = await readChart();
  assert.equal(chart.max, 4630);
  assert.deepEqual(chart.datasets.map((d) => d.data[0]), [4209, 294, 1556]);
  assertBands(chart, 'ESKETAMINE', 4630);
  assert.deepEqual(chart.bands.at(-1), { ...chart.bands.at(-1), key: 'zone_6', yMin: 1000, yMax: 4630, text: FR_ZONES.excessive });

  await setModels({ chkDomino: false, chkKamp: false });
  chart = await readChart();
  assert.deepEqual(chart.datasets.map((d) => d.label), ['Clements (1981)']);
  assert.equal(chart.max, 324);
  assertBands(chart, 'ESKETAMINE', 324);
  assert.deepEqual(chart.bands.at(-1).yMax, 324);
  await page.click('btnRac');
  chart = await readChart();
  assertBands(chart, 'RACEMIQUE', 324);
  assert.deepEqual(chart.bands.map((b) => [b.yMin, b.yMax]), [[0, 20], [20, 100], [100, 300], [300, 324]]);
});

test('the maximum follows the peak rounded up from 110 %', async () => {
  // [field, text, peak, maximum]
  const cases = [
    [rateField(0), '0.3', 214, 236],
    [bolusField(0), '3.775', 454, 500],
    [bolusField(0), '3.78', 455, 501],
  ];
  for (const [field, text, peak, max] of cases) {
    await page.open();
    await page.type(field, text);
    const chart = await readChart();
    assert.equal(Math.max(...chart.datasets.flatMap((d) => d.data)), peak, `${text}: peak`);
    assert.equal(chart.max, max, `${text}: maximum`);
    assertBands(chart, 'ESKETAMINE', max);
  }
  // 501 leaves a one-unit "narcosis" band, still labelled.
  const narcosis = (await readChart()).bands.find((b) => b.key === 'zone_5');
  assert.deepEqual([narcosis.yMin, narcosis.yMax, narcosis.text], [500, 501, FR_ZONES.narcosis]);
});

// Each band as the canvas shows it: a pixel inside the band, clear of grid lines, curves and
// its label, against the band's fill colour painted alone.
async function paintedBands() {
  await page.viewsSettled();
  await page.chartAnimationDone();
  return page.driver.executeScript(withColourProbe(`
    const chart = Chart.getChart('pkChart');
    const { left, right, top, bottom } = chart.chartArea;
    const y = chart.scales.y;
    const ticks = chart.scales.x.ticks.map((_, i) => i).filter((i) => {
      const px = chart.scales.x.getPixelForTick(i);
      return px > left && px < right;
    });
    // Between the last two vertical grid lines, far from the centred labels; the curves there
    // run between their values at those two points.
    const [first, second] = ticks.slice(-2);
    const x = (chart.scales.x.getPixelForTick(first) + chart.scales.x.getPixelForTick(second)) / 2;
    const curves = chart.data.datasets.flatMap((d) => [d.data[first], d.data[second]]).filter((v) => v !== null).map((v) => y.getPixelForValue(v));
    const lines = [...y.ticks.map((tick) => y.getPixelForValue(tick.value)), ...curves];
    return Object.entries(chart.config.options.plugins.annotation.annotations).map(([key, band]) => {
      const upper = Math.max(top, y.getPixelForValue(band.yMax));
      const lower = Math.min(bottom, y.getPixelForValue(band.yMin));
      // The widest stretch of the band clear of grid lines and curves.
      const edges = [upper, ...lines.filter((px) => px > upper && px < lower), lower].sort((a, b) => a - b);
      let best = [upper, upper];
      for (let i = 1; i < edges.length; i++) if (edges[i] - edges[i - 1] > best[1] - best[0]) best = [edges[i - 1], edges[i]];
      const middle = (best[0] + best[1]) / 2;
      return { key, height: best[1] - best[0], shown: canvasPixel(chart.canvas, x, middle), fill: rgbaOf(band.backgroundColor) };
    });`));
}

test('the bands are painted on the canvas in their colours', async () => {
  for (const mode of ['btnEsk', 'btnRac']) {
    await page.click(mode);
    await page.type(bolusField(0), '35');
    // A band thinner than a few pixels on screen has no pixel clear of its neighbours.
    const bands = (await paintedBands()).filter((b) => b.height >= 10);
    assert.ok(bands.length >= 4, `${mode}: ${bands.length} bands wide enough to look at`);
    for (const band of bands) {
      assert.ok(sameColour(band.shown, band.fill, 3), `${mode} ${band.key}: painted ${band.shown}, fill ${band.fill}`);
    }
  }
});

test('switching the mode changes the bands only', async () => {
  await page.type(bolusField(0), '35');
  const esk = await readChart();
  await page.click('btnRac');
  const rac = await readChart();
  assert.deepEqual(rac.datasets, esk.datasets);
  assert.equal(rac.max, esk.max);
  assert.deepEqual(rac.colours, esk.colours);
  assertBands(rac, 'RACEMIQUE', 4630);
});

test('a theme change recolours titles, grid lines and legend only; one screenshot per theme', async () => {
  await page.type(bolusField(0), '35');
  const before = await readChart();
  for (const theme of ['dark', 'light', 'monokai']) {
    await page.select('selectTheme', theme);
    await page.chartAnimationDone(); // the screenshot shows the finished drawing
    const chart = await readChart();
    // One driver command at a time: WebKitWebDriver can stall on commands sent together.
    const grid = await page.cssVariable('--chart-grid');
    const text = await page.cssVariable('--chart-text');
    const legend = await page.cssVariable('--chart-legend');
    assert.deepEqual(chart.colours, { yTitle: text, xTitle: text, yGrid: grid, xGrid: grid, legend }, theme);
    assert.deepEqual(chart.datasets, before.datasets);
    assert.deepEqual(chart.bands, before.bands);
    assert.deepEqual(chart.ticks, before.ticks);
    assert.equal(chart.max, before.max);
    await page.driver.executeScript('document.activeElement?.blur(); window.scrollTo(0, 0)');
    await page.session.screenshot(`chart-bolus-35mg-${theme}`);
  }
  assert.notDeepEqual((await readChart()).colours, before.colours);
});

test('a language change relabels the bands and nothing else', async () => {
  await page.type(bolusField(0), '35');
  const before = await readChart();
  await page.select('selectLang', 'en');
  await page.waitFor(async () => (await readChart()).bands[0].text === EN_ZONES.inactive, 'the English zone labels', 5000);
  const chart = await readChart();
  assertBands(chart, 'ESKETAMINE', 4630, EN_ZONES);
  assert.deepEqual(chart.titles, before.titles);
  assert.deepEqual(chart.labels, before.labels);
});

test('point labels follow the resolution', async () => {
  assert.deepEqual((await readChart()).labels, Array.from({ length: 61 }, (_, i) => `${i * 5}'`));
  await page.type('timerInput', '10', { confirm: true });
  const chart = await readChart();
  assert.deepEqual(chart.labels, Array.from({ length: 61 }, (_, i) => `${i * 10}'`));
  assert.deepEqual([chart.labels[0], chart.labels[60]], ["0'", "600'"]);
  assert.ok(chart.datasets.every((d) => d.data.length === 61));
});

test('out-of-range points are gaps and the scale uses the finite values', async () => {
  await page.type(bolusField(0), '35');
  await page.type(bolusField(60), `1${'0'.repeat(300)}`);
  const chart = await readChart();
  for (const d of chart.datasets) {
    assert.equal(d.data[60], null, d.label);
    assert.ok(d.data.slice(0, 60).every(Number.isFinite), d.label);
  }
  assert.equal(chart.max, 4630);
  assertBands(chart, 'ESKETAMINE', 4630);
});

// Where each zone band is drawn on the canvas (the annotation elements' pixel boxes) against where
// the chart's own scales put the zone's bounds and the plotting area.
function drawnBandsAgainstScales() {
  const chart = Chart.getChart('pkChart');
  const { x, y } = chart.scales;
  const area = chart.chartArea;
  const elements = Chart.registry.getPlugin('annotation')._getState(chart).elements;
  const zones = Object.values(chart.options.plugins.annotation.annotations);
  return elements.map((element, i) => ({
    drawn: [element.x, element.y, element.x2, element.y2].map(Math.round),
    expected: [Math.max(area.left, x.left), y.getPixelForValue(zones[i].yMax), Math.min(area.right, x.right), y.getPixelForValue(zones[i].yMin)].map(Math.round),
  }));
}

test('after each text-size change the zone bands lie on the axis and span the plotting area', async () => {
  await page.typeKeys(bolusField(0), '35');
  await page.viewsSettled();
  for (const size of ['150', '200', '100']) {
    await page.select('selectTextSize', size);
    await page.viewsSettled();
    // The chart's new size follows a frame after the text's; the drawing is judged once all is still.
    await page.nextFrames(3);
    await page.chartAnimationDone();
    const bands = await page.driver.executeScript(`return (${drawnBandsAgainstScales})()`);
    assert.equal(bands.length, 7, size);
    for (const [i, band] of bands.entries()) {
      assert.ok(
        band.drawn.every((pixel, k) => Math.abs(pixel - band.expected[k]) <= 1),
        `${size} %, zone_${i}: drawn at ${band.drawn}, the scales put it at ${band.expected}`,
      );
    }
  }
});
