// The dose strip under the concentration chart, in the running app: each time point at the same x
// as on the concentration chart at two window widths, bars and steps equal to the grid's entries in
// the three units, the switch that hides it and is remembered, its text alternative and colours.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { REPO_ROOT } from './support/engines.js';
import { sessionPerFile, FRENCH_DARK, bolusField, rateField } from './support/perFile.js';

const page = sessionPerFile({ openEach: FRENCH_DARK });

const catalogue = (lang) => JSON.parse(readFileSync(path.join(REPO_ROOT, 'frontend/locales', `${lang}.json`), 'utf8'));

// x of every time point on both canvases, in the page's pixels, and both plotting areas' edges.
function measureAlignment() {
  return page.driver.executeScript(() => {
    const main = Chart.getChart('pkChart');
    const strip = Chart.getChart('doseChart');
    const mainLeft = main.canvas.getBoundingClientRect().left;
    const stripLeft = strip.canvas.getBoundingClientRect().left;
    const count = main.data.labels.length;
    const xs = [];
    for (let i = 0; i < count; i++) {
      xs.push([mainLeft + main.scales.x.getPixelForValue(i), stripLeft + strip.scales.x.getPixelForValue(i)]);
    }
    return {
      width: window.innerWidth,
      count,
      stripCount: strip.data.labels.length,
      xs,
      areas: [
        [mainLeft + main.chartArea.left, mainLeft + main.chartArea.right],
        [stripLeft + strip.chartArea.left, stripLeft + strip.chartArea.right],
      ],
    };
  });
}

// Both charts follow a new window size a frame or two later: measures until two frames in a row
// give the same figures.
async function settledAlignment() {
  await page.viewsSettled();
  let current = await measureAlignment();
  let previous = null;
  await page.waitFor(async () => {
    await page.nextFrames(2);
    [previous, current] = [current, await measureAlignment()];
    return JSON.stringify(previous) === JSON.stringify(current);
  }, 'both charts to settle');
  return current;
}

const alignment = [];

for (const width of [1280, 800]) {
  test(`each time point at the same x on both charts at ${width} px wide`, async () => {
    await page.session.setViewport(width, 800);
    // [what is typed, why]: the concentration scale's labels change width with its maximum.
    const plans = [
      [[], 'nothing typed'],
      [[[bolusField(0), '35']], 'a 35 mg bolus (scale to 4630)'],
      [[[rateField(0), '0.3']], 'a 0.3 rate (scale to 236)'],
    ];
    for (const [entries, what] of plans) {
      await page.open({ storage: FRENCH_DARK });
      for (const [field, text] of entries) await page.type(field, text);
      const m = await settledAlignment();
      assert.equal(m.width, width);
      assert.equal(m.stripCount, m.count, what);
      const deltas = m.xs.map(([a, b]) => Math.abs(a - b));
      const worst = Math.max(...deltas);
      alignment.push({ engine: page.session.engine, width, what, worst });
      assert.ok(worst <= 1, `${what}: a time point ${worst} px apart`);
      assert.ok(Math.abs(m.areas[0][0] - m.areas[1][0]) <= 1, `${what}: left edges ${m.areas}`);
      assert.ok(Math.abs(m.areas[0][1] - m.areas[1][1]) <= 1, `${what}: right edges ${m.areas}`);
    }
    console.log(`alignment ${page.session.engine} ${width}px: max |dx| ${Math.max(...alignment.filter((a) => a.width === width).map((a) => a.worst)).toFixed(3)} px`);
  });
}

async function readStrip() {
  await page.viewsSettled();
  return page.driver.executeScript(() => {
    const strip = Chart.getChart('doseChart');
    const [bolus, rate] = strip.data.datasets;
    return {
      labels: [...strip.data.labels],
      boluses: [...bolus.data],
      rates: [...rate.data],
      stepped: rate.stepped,
      rateLabel: rate.label,
      colours: { bolus: bolus.backgroundColor, rate: rate.borderColor },
      animation: strip.options.animation,
    };
  });
}

// What the grid shows at every time point: the bolus typed, and the rate typed or carried.
async function gridEntries() {
  return page.driver.executeScript(() => {
    const fields = (name) => [...document.querySelectorAll(`#timelineGrid input[data-field="${name}"]`)].map((f) => f.value);
    return { boluses: fields('bolusMg'), rates: fields('perfRate') };
  });
}

test('bars and steps are the grid entries, in each of the three units', async () => {
  const units = [
    ['mg_kg_h', '0.75', '1.5', 'mg / kg / h'],
    ['mcg_kg_min', '12.5', '25', 'µg / kg / min'],
    ['mg_h', '52.5', '105', 'mg / h (dose fixe)'],
  ];
  for (const [unit, rate, later, unitText] of units) {
    await page.open({ storage: FRENCH_DARK });
    await page.select('infusionUnitSelect', unit);
    await page.type(bolusField(0), '35');
    await page.type(bolusField(3), '10');
    await page.type(rateField(0), rate);
    await page.type(rateField(8), '0');
    await page.type(rateField(12), later);
    // The last field typed into keeps its text until it loses the focus.
    await page.driver.executeScript('document.activeElement?.blur()');
    await page.viewsSettled();
    const strip = await readStrip();
    const grid = await gridEntries();
    assert.equal(strip.boluses.length, 61);
    assert.deepEqual(strip.boluses, grid.boluses.map((v) => (v === '' ? null : Number(v))), unit);
    assert.deepEqual(strip.rates, grid.rates.map((v) => (v === '' ? 0 : Number(v))), unit);
    // The figures themselves, so that a grid and a strip wrong together still fail.
    assert.deepEqual([strip.boluses[0], strip.boluses[3], strip.boluses.filter((v) => v !== null).length], [35, 10, 2]);
    assert.deepEqual(strip.rates.slice(0, 14), [...Array(8).fill(Number(rate)), 0, 0, 0, 0, Number(later), Number(later)], unit);
    assert.equal(strip.rateLabel, `Débit (${unitText})`);
    assert.equal(strip.animation, false);
  }
});

// The level the strip's rate line is drawn at over each interval, read from the path the chart
// library strokes for that dataset (recorded while the strip redraws), in rate units; null
// where nothing is drawn over the interval's middle.
function drawnRateLevels(datasetIndex) {
  return page.driver.executeScript((index) => {
    const strip = Chart.getChart('doseChart');
    const ctx = strip.ctx;
    const line = strip.getDatasetMeta(index).dataset;
    const polylines = [];
    let recording = false;
    let points = [];
    const saved = { beginPath: ctx.beginPath, moveTo: ctx.moveTo, lineTo: ctx.lineTo, stroke: ctx.stroke };
    const savedPath = { moveTo: Path2D.prototype.moveTo, lineTo: Path2D.prototype.lineTo };
    const note = (target, x, y) => {
      if (!recording) return;
      (target === ctx ? points : (target.recorded ??= [])).push([x, y]);
    };
    ctx.beginPath = function () { points = []; return saved.beginPath.call(this); };
    ctx.moveTo = function (x, y) { note(this, x, y); return saved.moveTo.call(this, x, y); };
    ctx.lineTo = function (x, y) { note(this, x, y); return saved.lineTo.call(this, x, y); };
    ctx.stroke = function (path) {
      if (recording) polylines.push(path ? (path.recorded ?? []) : points);
      return path ? saved.stroke.call(this, path) : saved.stroke.call(this);
    };
    Path2D.prototype.moveTo = function (x, y) { note(this, x, y); return savedPath.moveTo.call(this, x, y); };
    Path2D.prototype.lineTo = function (x, y) { note(this, x, y); return savedPath.lineTo.call(this, x, y); };
    const draw = line.draw;
    line.draw = function (...args) {
      recording = true;
      try { return draw.apply(this, args); } finally { recording = false; }
    };
    try {
      line._path = undefined;
      strip.draw();
    } finally {
      Object.assign(ctx, saved);
      delete ctx.beginPath; delete ctx.moveTo; delete ctx.lineTo; delete ctx.stroke;
      Object.assign(Path2D.prototype, savedPath);
      delete line.draw;
    }
    const x = strip.scales.x;
    const y = strip.scales.yRate;
    const levels = [];
    for (let k = 0; k + 1 < strip.data.labels.length; k++) {
      const middle = (x.getPixelForValue(k) + x.getPixelForValue(k + 1)) / 2;
      let level = null;
      for (const polyline of polylines) {
        for (let j = 1; j < polyline.length; j++) {
          const [[x0, y0], [x1, y1]] = [polyline[j - 1], polyline[j]];
          if (Math.abs(y0 - y1) < 0.01 && Math.min(x0, x1) <= middle && middle <= Math.max(x0, x1)) level = y.getValueForPixel(y0);
        }
      }
      levels.push(level === null ? null : Math.round(level * 1000) / 1000);
    }
    return levels;
  }, datasetIndex);
}

test('each rate is drawn over the interval the solver doses with it', async () => {
  // 0.3 typed at 10 min and 0 at 30 min: the solver doses from 5 to 25 min.
  await page.typeKeys(rateField(2), '0.3');
  await page.typeKeys(rateField(6), '0');
  await page.driver.executeScript('document.activeElement?.blur()');
  await page.viewsSettled();
  const levels = await drawnRateLevels(1);
  // The solver doses the interval ending at point i with the rate in force at i.
  const solverRates = await page.withModule('scripts/state/simulationState.js', (m) =>
    m.state.currentSimulationData.timeline.slice(1).map(({ infusionRate }) => Math.max(0, infusionRate)));
  assert.equal(levels.length, 60);
  assert.deepEqual(levels, solverRates);
  assert.deepEqual(levels.slice(0, 8), [0, 0.3, 0.3, 0.3, 0.3, 0, 0, 0]);
  await page.session.screenshot('dose-strip-rate-intervals');
});

// Space on the focused switch: a key press is delivered once, where the harness repeats a click
// that seems lost on a busy machine, and a repeated click would switch it back.
async function toggleSwitch() {
  await page.driver.executeScript("document.getElementById('chkDoseStrip').focus()");
  await page.pressFocused(' ');
}

test('the switch hides and shows the strip, and is remembered', async () => {
  const shown = () => page.isShown('doseChart');
  assert.equal(await page.checked('chkDoseStrip'), true, 'shown at first');
  assert.equal(await shown(), true);
  const label = await page.driver.executeScript(() => document.getElementById('chkDoseStrip').labels[0]?.textContent);
  assert.equal(label, catalogue('fr').models.dose_switch);

  await toggleSwitch();
  await page.waitFor(async () => !(await shown()), 'the strip to hide');
  assert.equal(await page.storage('dosiris_dose_strip'), 'false');
  await page.open();
  assert.equal(await page.checked('chkDoseStrip'), false, 'still off after a restart');
  assert.equal(await shown(), false);

  // Entries typed while it is hidden are there when it is shown again.
  await page.type(bolusField(2), '20');
  await toggleSwitch();
  await page.waitFor(shown, 'the strip to show');
  assert.equal(await page.storage('dosiris_dose_strip'), 'true');
  assert.equal((await readStrip()).boluses[2], 20);
  const m = await settledAlignment();
  assert.ok(Math.max(...m.xs.map(([a, b]) => Math.abs(a - b))) <= 1, 'aligned once shown again');
  await page.open();
  assert.equal(await page.checked('chkDoseStrip'), true);
});

test('the text alternative and the labels follow the entries and the language', async () => {
  const label = () => page.attribute('doseChart', 'aria-label');
  await page.type(bolusField(0), '35');
  await page.type(rateField(0), '0,75');
  await page.type(rateField(8), '0');
  await page.viewsSettled();
  assert.equal(await page.attribute('doseChart', 'role'), 'img');
  assert.equal(await label(), 'Doses administrées. Bolus de 35 mg à 0 min. Perfusion à 0.75 mg / kg / h de 0 à 35 min.');
  await page.select('selectLang', 'en');
  await page.waitFor(async () => (await label()).startsWith('Doses given.'), 'the English text alternative');
  assert.equal(await label(), 'Doses given. Bolus of 35 mg at 0 min. Infusion at 0.75 mg / kg / h from 0 to 35 min.');
  assert.equal((await readStrip()).rateLabel, 'Infusion rate (mg / kg / h)');
  const switchLabel = await page.driver.executeScript(() => document.getElementById('chkDoseStrip').labels[0]?.textContent);
  assert.equal(switchLabel, catalogue('en').models.dose_switch);
});

test('the strip takes each theme\'s colours; one screenshot per theme', async () => {
  await page.session.setViewport(1280, 800);
  await page.type(bolusField(0), '35');
  await page.type(rateField(0), '0.75');
  await page.type(rateField(8), '0');
  for (const theme of ['dark', 'light', 'monokai']) {
    await page.select('selectTheme', theme);
    await page.waitFor(async () => (await page.rootAttribute('data-theme')) === theme, `the ${theme} theme`);
    const strip = await readStrip();
    const bolus = await page.cssVariable('--dose-bolus');
    const rate = await page.cssVariable('--dose-rate');
    assert.deepEqual(strip.colours, { bolus, rate }, theme);
    await page.chartAnimationDone();
    // The strip at the foot of the window, the chart above it.
    await page.driver.executeScript("document.activeElement?.blur(); document.getElementById('doseStripCard').scrollIntoView({ block: 'end' })");
    await page.session.screenshot(`dose-strip-${theme}`);
  }
});
