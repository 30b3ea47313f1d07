import { test } from 'node:test';
import assert from 'node:assert/strict';

import { CLINICAL_THRESHOLDS, MODES, PK_MODELS } from '../../../frontend/scripts/engine/pkCore.js';
import {
  seriesPeak,
  scaleMaximum,
  zoneBands,
  pointLabels,
  seriesDataset,
  adjustChartYScale,
  updateChartAnnotations,
  initChart,
  refreshChartTheme,
  updateChartSeries,
  chartUpdatePending,
  chartAnimation,
} from '../../../frontend/scripts/views/chartManager.js';
import { state } from '../../../frontend/scripts/state/simulationState.js';

const { ESKETAMINE, RACEMIQUE } = MODES;
const label = (key) => `L:${key}`;

test('the vertical maximum is 110 % of the peak rounded up in double precision', () => {
  const cases = [
    [0, 50],
    [-12, 50],
    [9, 10],
    [45, 50],
    [50, 56],
    [100, 111],
    [214, 236],
    [250, 275],
    [294, 324],
    [454, 500],
    [455, 501],
    [4209, 4630],
    [0.5, 1],
  ];
  for (const [peak, max] of cases) assert.equal(scaleMaximum(peak), max, `peak ${peak}`);
});

test('an absurd peak still gives a finite maximum', () => {
  assert.ok(Number.isFinite(scaleMaximum(Number.MAX_VALUE)));
  assert.equal(scaleMaximum(Number.POSITIVE_INFINITY), 50);
  assert.equal(scaleMaximum(Number.NaN), 50);
});

test('the peak takes finite values only: out-of-range points are gaps', () => {
  const cases = [
    [[], 0],
    [[{ data: [] }], 0],
    [[{ data: [0, 0, 0] }, { data: [0] }], 0],
    [[{ data: [3, 9, 4] }, { data: [8, 7] }], 9],
    [[{ data: [null, 12, null] }, { data: [null] }], 12],
    [[{ data: [null, null] }], 0],
    [[{ data: [Number.NaN, Infinity, -Infinity, 5] }], 5],
    [[{ data: [-5, -1] }], 0],
    [[{ data: [4209, 416] }, { data: [294] }, { data: [1556] }], 4209],
  ];
  for (const [datasets, peak] of cases) assert.equal(seriesPeak(datasets), peak, JSON.stringify(datasets));
});

function edges(bands) {
  return Object.fromEntries(Object.entries(bands).map(([key, b]) => [key, [b.yMin, b.yMax]]));
}

test('bands cover the zones below the maximum, cut at the maximum', () => {
  const cases = [
    { mode: ESKETAMINE, max: 50, want: { zone_0: [0, 10], zone_1: [10, 50] } },
    { mode: RACEMIQUE, max: 50, want: { zone_0: [0, 20], zone_1: [20, 50] } },
    {
      mode: ESKETAMINE,
      max: 4630,
      want: {
        zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 350],
        zone_4: [350, 500], zone_5: [500, 1000], zone_6: [1000, 4630],
      },
    },
    {
      mode: RACEMIQUE,
      max: 4630,
      want: {
        zone_0: [0, 20], zone_1: [20, 100], zone_2: [100, 300], zone_3: [300, 700],
        zone_4: [700, 1000], zone_5: [1000, 2000], zone_6: [2000, 4630],
      },
    },
    { mode: ESKETAMINE, max: 324, want: { zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 324] } },
    { mode: RACEMIQUE, max: 324, want: { zone_0: [0, 20], zone_1: [20, 100], zone_2: [100, 300], zone_3: [300, 324] } },
    // A zone starting exactly at the maximum is not drawn; one unit above gives a 1-high band.
    {
      mode: ESKETAMINE,
      max: 500,
      want: { zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 350], zone_4: [350, 500] },
    },
    {
      mode: ESKETAMINE,
      max: 501,
      want: {
        zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 350],
        zone_4: [350, 500], zone_5: [500, 501],
      },
    },
    { mode: ESKETAMINE, max: 1000, want: {
      zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 350], zone_4: [350, 500], zone_5: [500, 1000],
    } },
  ];
  for (const { mode, max, want } of cases) {
    assert.deepEqual(edges(zoneBands(mode, max, label)), want, `${mode} under ${max}`);
  }
});

test('each band is an opaque, borderless box drawn first with a centred bold label', () => {
  for (const mode of [ESKETAMINE, RACEMIQUE]) {
    const bands = zoneBands(mode, 1e6, label);
    const zones = CLINICAL_THRESHOLDS[mode].zones;
    assert.equal(Object.keys(bands).length, zones.length);
    zones.forEach((zone, i) => {
      assert.deepEqual(bands[`zone_${i}`], {
        type: 'box',
        drawTime: 'beforeDraw',
        yMin: zone.min,
        yMax: Number.isFinite(zone.max) ? zone.max : 1e6,
        backgroundColor: zone.color,
        borderWidth: 0,
        label: {
          display: true,
          content: `L:${zone.zoneKey}`,
          color: zone.textHex,
          font: { size: 11, weight: 'bold' },
          position: 'center',
        },
      });
    });
  }
});

test('racemic bands are twice the esketamine ones, same colours and labels, stacked without a gap', () => {
  const top = 1e6;
  const esk = Object.values(zoneBands(ESKETAMINE, top, label));
  const rac = Object.values(zoneBands(RACEMIQUE, top, label));
  assert.deepEqual(
    esk.map((band) => band.label.content),
    ['inactive', 'anti_hyperalgesic', 'analgesia', 'psychedelic', 'emergence', 'narcosis', 'excessive'].map(label),
  );
  assert.equal(rac.length, esk.length);
  esk.forEach((band, i) => {
    const twice = rac[i];
    assert.equal(twice.yMin, 2 * band.yMin, `zone ${i} lower edge`);
    // The last zone is open above: both bands end at the maximum.
    assert.equal(twice.yMax, i === esk.length - 1 ? top : 2 * band.yMax, `zone ${i} upper edge`);
    assert.equal(twice.backgroundColor, band.backgroundColor);
    assert.equal(twice.label.color, band.label.color);
    assert.equal(twice.label.content, band.label.content);
  });
  for (const bands of [esk, rac]) {
    assert.equal(bands[0].yMin, 0);
    for (let i = 1; i < bands.length; i++) assert.equal(bands[i].yMin, bands[i - 1].yMax, `zone ${i} starts where ${i - 1} ends`);
  }
});

test('the chart starts with the maximum of the mode in force: 500 esketamine, 1000 racemic', (t) => {
  const canvas = {};
  globalThis.document = { getElementById: (id) => (id === 'pkChart' ? canvas : null) };
  globalThis.Chart = class {
    constructor(on, config) {
      this.canvas = on;
      this.config = config;
      this.options = config.options;
    }
  };
  t.after(() => {
    state.pkChart = null;
    state.currentMode = ESKETAMINE;
    delete globalThis.document;
    delete globalThis.Chart;
  });
  for (const [mode, max] of [[ESKETAMINE, 500], [RACEMIQUE, 1000]]) {
    state.pkChart = null;
    state.currentMode = mode;
    const chart = initChart();
    assert.equal(chart.canvas, canvas);
    assert.equal(chart.options.scales.y.max, max, mode);
    assert.deepEqual(chart.config.data, { labels: pointLabels(state.timelineInputs), datasets: [] });
    assert.equal(initChart(), chart, 'created once');
  }
});

test('reduced motion: no chart animation; otherwise the library default, and a change is followed', (t) => {
  assert.equal(chartAnimation(true), false);
  assert.equal(chartAnimation(false), undefined);

  const listeners = [];
  const query = { matches: true, addEventListener: (type, listener) => type === 'change' && listeners.push(listener) };
  const asked = [];
  globalThis.matchMedia = (text) => {
    asked.push(text);
    return query;
  };
  globalThis.document = { getElementById: (id) => (id === 'pkChart' ? {} : null) };
  globalThis.Chart = class {
    constructor(on, config) {
      this.options = config.options;
    }
  };
  t.after(() => {
    state.pkChart = null;
    delete globalThis.matchMedia;
    delete globalThis.document;
    delete globalThis.Chart;
  });
  state.pkChart = null;
  const chart = initChart();
  assert.deepEqual(asked, ['(prefers-reduced-motion: reduce)']);
  assert.equal(chart.options.animation, false);
  for (const matches of [false, true, false]) {
    listeners.forEach((listener) => listener({ matches }));
    assert.equal(chart.options.animation, matches ? false : undefined);
  }
});

test('an unknown mode draws the esketamine zones', () => {
  assert.deepEqual(edges(zoneBands('NOPE', 50, label)), { zone_0: [0, 10], zone_1: [10, 50] });
});

test('point labels are the times followed by an apostrophe', () => {
  const cases = [
    [[], []],
    [[{ time: 0 }, { time: 5 }, { time: 10 }], ["0'", "5'", "10'"]],
    [[{ time: 0 }, { time: 600 }], ["0'", "600'"]],
  ];
  for (const [inputs, labels] of cases) assert.deepEqual(pointLabels(inputs), labels);
});

test('a series carries the model name, colour, width 3 and tension 0.2, with gaps kept', () => {
  const dataset = seriesDataset({
    key: 'kamp',
    model: PK_MODELS.KAMP,
    points: [{ time: 0, cp: 1556 }, { time: 5, cp: null }, { time: 10, cp: 285 }],
  });
  assert.deepEqual(dataset, {
    label: 'Kamp (2020)',
    data: [1556, null, 285],
    borderColor: PK_MODELS.KAMP.color,
    borderWidth: 3,
    tension: 0.2,
  });
});

function fakeChart() {
  return { options: { scales: { y: { max: 500 }, x: {} }, plugins: { annotation: { annotations: { old: {} } } } } };
}

test('rescaling sets the maximum from the values alone and replaces every band', () => {
  const cases = [
    { mode: ESKETAMINE, data: [[0, 0], [0, 0]], max: 50, keys: ['zone_0', 'zone_1'] },
    { mode: RACEMIQUE, data: [], max: 50, keys: ['zone_0', 'zone_1'] },
    { mode: ESKETAMINE, data: [[4209, 416], [294], [1556]], max: 4630, keys: 7 },
    { mode: RACEMIQUE, data: [[4209, 416], [294], [1556]], max: 4630, keys: 7 },
    { mode: ESKETAMINE, data: [[null, 454]], max: 500, keys: 5 },
    { mode: ESKETAMINE, data: [[455, null]], max: 501, keys: 6 },
  ];
  for (const { mode, data, max, keys } of cases) {
    const chart = fakeChart();
    adjustChartYScale(chart, mode, data.map((values) => ({ data: values })));
    assert.equal(chart.options.scales.y.max, max);
    const bandKeys = Object.keys(chart.options.plugins.annotation.annotations);
    if (typeof keys === 'number') assert.equal(bandKeys.length, keys);
    else assert.deepEqual(bandKeys, keys);
    assert.ok(!bandKeys.includes('old'));
  }
});

test('re-making the bands keeps the maximum in force', () => {
  const chart = fakeChart();
  updateChartAnnotations(chart, RACEMIQUE, 236);
  assert.equal(chart.options.scales.y.max, 500);
  assert.deepEqual(edges(chart.options.plugins.annotation.annotations), {
    zone_0: [0, 20], zone_1: [20, 100], zone_2: [100, 236],
  });
});

test('without a document the chart operations do nothing', () => {
  assert.equal(initChart(), null);
  assert.doesNotThrow(() => refreshChartTheme());
  assert.doesNotThrow(() => updateChartSeries([], ESKETAMINE));
  assert.doesNotThrow(() => adjustChartYScale(null, ESKETAMINE, []));
});

test('a new series sets data, maximum and bands at once and updates the chart after the keystroke frame', (t) => {
  const frames = [];
  globalThis.requestAnimationFrame = (callback) => frames.push(callback);
  globalThis.cancelAnimationFrame = (id) => { frames[id - 1] = () => {}; };
  const runFrame = () => frames.splice(0).forEach((callback) => callback());
  const axis = () => ({ title: {}, grid: {} });
  const chart = {
    options: { scales: { y: { ...axis(), max: 50 }, x: axis() }, plugins: { legend: { labels: {} }, annotation: { annotations: {} } } },
    data: { datasets: [] },
    updates: 0,
    update() { this.updates++; },
  };
  state.pkChart = chart;
  t.after(() => {
    state.pkChart = null;
    delete globalThis.requestAnimationFrame;
    delete globalThis.cancelAnimationFrame;
  });
  const points = (values) => values.map((cp) => ({ cp }));

  updateChartSeries([{ model: PK_MODELS.DOMINO, points: points([0, 214]) }], ESKETAMINE);
  updateChartSeries([{ model: PK_MODELS.DOMINO, points: points([0, 294]) }], ESKETAMINE);
  assert.deepEqual(chart.data.datasets.map((d) => d.data), [[0, 294]]);
  assert.equal(chart.options.scales.y.max, 324);
  assert.equal(chartUpdatePending(), true);
  runFrame();
  assert.equal(chart.updates, 0, 'nothing held back the frame that shows the keystroke');
  runFrame();
  assert.equal(chart.updates, 1, 'two keystrokes, one update');
  assert.equal(chartUpdatePending(), false);

  // A theme change updates at once and takes the waiting data along.
  updateChartSeries([{ model: PK_MODELS.DOMINO, points: points([0, 214]) }], ESKETAMINE);
  refreshChartTheme();
  assert.equal(chart.updates, 2);
  assert.equal(chartUpdatePending(), false);
  runFrame();
  runFrame();
  assert.equal(chart.updates, 2);
});
