// Zooming into the concentration chart in the running app: a real drag across it, the reset
// button, an edit while zoomed, the keyboard of its focusable container, and the dose strip
// following the zoomed time range.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField } from './support/perFile.js';

const ENGLISH_DARK = Object.freeze({ dosiris_lang: 'en', dosiris_theme: 'dark' });
const page = sessionPerFile({
  openEach: ENGLISH_DARK,
  prepare: (p) => p.session.setViewport(1280, 800),
});

// Both charts' axes as drawn, and where the zone bands and time points fall.
function readScales() {
  return page.driver.executeScript(() => {
    const chart = Chart.getChart('pkChart');
    const strip = Chart.getChart('doseChart');
    const { x, y } = chart.scales;
    const bands = chart.config.options.plugins.annotation.annotations;
    const mainLeft = chart.canvas.getBoundingClientRect().left;
    const stripLeft = strip.canvas.getBoundingClientRect().left;
    const shown = [];
    for (let i = x.min; i <= x.max; i++) shown.push(Math.abs(mainLeft + x.getPixelForValue(i) - (stripLeft + strip.scales.x.getPixelForValue(i))));
    return {
      x: [x.min, x.max],
      xLabels: [chart.data.labels[x.min], chart.data.labels[x.max]],
      y: [y.min, y.max],
      yTicks: y.ticks.map((tick) => tick.value),
      options: { xMin: chart.options.scales.x.min ?? null, xMax: chart.options.scales.x.max ?? null, yMin: chart.options.scales.y.min ?? null, yMax: chart.options.scales.y.max },
      bands: Object.fromEntries(Object.entries(bands).map(([key, b]) => [key, [b.yMin, b.yMax, b.label.content]])),
      analgesiaPx: y.getPixelForValue(50) - y.getPixelForValue(150),
      stripX: [strip.scales.x.min, strip.scales.x.max],
      stripWorstDx: Math.max(...shown),
      resetShown: !document.getElementById('btnResetZoom').hidden,
      label: chart.canvas.getAttribute('aria-label'),
    };
  });
}

async function settled() {
  await page.viewsSettled();
  await page.chartAnimationDone();
  return readScales();
}

// Drags across the chart from (time index, ng/mL) to (time index, ng/mL), in viewport pixels
// mapped through the chart's own scales; returns the value one pixel stands for on each axis.
async function dragAcross(from, to) {
  await page.driver.executeScript('window.scrollTo(0, 0)');
  const points = await page.driver.executeScript((a, b) => {
    const chart = Chart.getChart('pkChart');
    const box = chart.canvas.getBoundingClientRect();
    const { x, y } = chart.scales;
    const at = ([i, cp]) => ({ x: box.left + x.getPixelForValue(i), y: box.top + y.getPixelForValue(cp) });
    return { from: at(a), to: at(b), yPerPx: (y.max - y.min) / (y.bottom - y.top) };
  }, from, to);
  await page.drag(points.from, points.to);
  await page.waitFor(async () => (await readScales()).resetShown, 'the zoom to take effect');
  return points;
}

// The reset button by the keyboard: the harness repeats a click it thinks lost on a busy
// machine, and the button is gone once it has worked.
async function pressReset() {
  await page.driver.executeScript("document.getElementById('btnResetZoom').focus()");
  await page.pressFocused('Enter');
}

const near = (actual, expected, tolerance, what) => assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);

test('a drag from 10 to 120 min and 0 to 400 ng/mL shows those ranges, the strip following', async () => {
  await page.type(bolusField(0), '35');
  const before = await settled();
  assert.deepEqual(before.options, { xMin: null, xMax: null, yMin: null, yMax: 4630 });
  assert.equal(before.resetShown, false);

  const { yPerPx } = await dragAcross([2, 400], [24, 0]);
  const zoomed = await settled();
  assert.deepEqual(zoomed.xLabels, ["10'", "120'"]);
  // The drag's own pixels were rounded to whole ones: half a pixel each way at most.
  near(zoomed.y[0], 0, 1.5 * yPerPx, 'lowest concentration');
  near(zoomed.y[1], 400, 1.5 * yPerPx, 'highest concentration');
  assert.ok(zoomed.analgesiaPx > 80, `the analgesia band ${zoomed.analgesiaPx} px high`);
  // The bands are cut to what is shown, so their labels stay in sight.
  assert.equal(zoomed.bands.zone_2[2], 'Analgesia');
  assert.ok(zoomed.bands.zone_4[1] <= zoomed.y[1] + 1e-9, 'the emergence band ends at the top of the view');
  assert.equal(zoomed.bands.zone_5, undefined, 'the bands above the view are left out');
  assert.deepEqual(zoomed.stripX, zoomed.x, 'the dose strip shows the same time range');
  assert.ok(zoomed.stripWorstDx <= 1, `a time point ${zoomed.stripWorstDx} px apart on the strip`);
  assert.match(zoomed.label, /Zoomed in: 10 to 120 min, \d+ to \d+ ng\/mL\.$/);
  console.log(`zoom ${page.session.engine}: x ${zoomed.xLabels.join('-')}, y ${zoomed.y.map((v) => v.toFixed(2)).join('-')} ng/mL (1 px = ${yPerPx.toFixed(2)} ng/mL), analgesia ${zoomed.analgesiaPx.toFixed(1)} px`);
  await page.session.screenshot('chart-zoomed-10-120min-0-400');

  await pressReset();
  const reset = await settled();
  assert.deepEqual(reset, { ...before, label: before.label }, 'the unzoomed scale exactly as before');
});

test('an edit while zoomed keeps the zoom; the reset then shows the new unzoomed scale', async () => {
  await page.type(bolusField(0), '35');
  await settled();
  await dragAcross([2, 400], [24, 0]);
  const zoomed = await settled();
  await page.type(bolusField(4), '70');
  const edited = await settled();
  assert.deepEqual([edited.x, edited.y, edited.options], [zoomed.x, zoomed.y, zoomed.options]);
  assert.deepEqual(edited.bands, zoomed.bands);
  assert.equal(edited.resetShown, true);

  await pressReset();
  const reset = await settled();
  const peak = await page.driver.executeScript(() => Math.max(...Chart.getChart('pkChart').data.datasets.flatMap((d) => d.data)));
  assert.equal(reset.options.yMax, Math.ceil(peak * 1.1));
  assert.ok(reset.options.yMax > 4630, 'the later bolus raised the scale');
  assert.deepEqual([reset.options.xMin, reset.options.xMax, reset.options.yMin], [null, null, null]);
  assert.equal(reset.resetShown, false);
  assert.equal(await page.driver.executeScript('return document.activeElement?.id'), 'chartZoomArea', 'the focus stays with the chart');
});

test('from the keyboard: + zooms, arrows pan, − zooms out, 0 resets, each said in the text alternative', async () => {
  await page.type(bolusField(0), '35');
  const before = await settled();
  const name = await page.attribute('chartZoomArea', 'aria-label');
  assert.match(name, /arrow keys/);
  await page.driver.executeScript("document.getElementById('chartZoomArea').focus()");
  const scrollY = await page.driver.executeScript('return window.scrollY');

  await page.pressFocused('+');
  let now = await settled();
  assert.deepEqual(now.x, [6, 54]);
  assert.ok(now.resetShown);
  assert.equal(await page.text('chartZoomStatus'), `Zoomed in: 30 to 270 min, ${Math.round(now.y[0])} to ${Math.round(now.y[1])} ng/mL.`);
  assert.ok(now.label.endsWith(await page.text('chartZoomStatus')));

  await page.pressFocused('ArrowRight');
  now = await settled();
  assert.deepEqual(now.x, [11, 59]);
  assert.deepEqual(now.stripX, now.x);
  await page.pressFocused('ArrowUp');
  const up = await settled();
  assert.ok(up.y[0] > now.y[0], 'ArrowUp shows higher concentrations');
  assert.equal(await page.driver.executeScript('return window.scrollY'), scrollY, 'the arrows do not scroll the page');

  await page.pressFocused('-');
  now = await settled();
  assert.ok(now.x[1] - now.x[0] > 48, 'zoomed out');

  await page.pressFocused('0');
  now = await settled();
  assert.deepEqual(now.options, before.options);
  assert.deepEqual(now.yTicks, before.yTicks);
  assert.equal(now.resetShown, false);
  assert.equal(await page.text('chartZoomStatus'), 'Zoom reset: the whole chart is shown.');
});

test('no zoom by the wheel or by pinching', async () => {
  const options = await page.driver.executeScript(() => {
    const { zoom, pan } = Chart.getChart('pkChart').options.plugins.zoom;
    return { wheel: zoom.wheel.enabled, pinch: zoom.pinch.enabled, pan: pan.enabled };
  });
  assert.deepEqual(options, { wheel: false, pinch: false, pan: false });
});
