import { test } from 'node:test';
import assert from 'node:assert/strict';

import { CLINICAL_THRESHOLDS, MODES, PK_MODELS } from '../../../frontend/scripts/engine/pkCore.js';
import {
  adjustChartYScale,
  updateChartAnnotations,
  initChart,
  refreshChartTheme,
  updateChartSeries,
  chartUpdatePending,
  chartAnimation,
} from '../../../frontend/scripts/views/chartManager.js';
import { pointLabels } from '../../../frontend/scripts/format/chartConfig.js';
import { state } from '../../../frontend/scripts/state/simulationState.js';

const { ESKETAMINE, RACEMIQUE } = MODES;
const label = (key) => `L:${key}`;

function edges(bands) {
  return Object.fromEntries(Object.entries(bands).map(([key, b]) => [key, [b.yMin, b.yMax]]));
}

function fakeChart() {
  return { options: { scales: { y: { max: 500 }, x: {} }, plugins: { annotation: { annotations: { old: {} } } } } };
}

// First: before any chart exists.
test('without a document the chart operations do nothing', () => {
  assert.equal(initChart(), null);
  assert.doesNotThrow(() => refreshChartTheme());
  assert.doesNotThrow(() => updateChartSeries([], ESKETAMINE));
  assert.doesNotThrow(() => adjustChartYScale(null, ESKETAMINE, []));
});

test('the chart starts with the maximum of the mode in force: 500 esketamine, 1000 racemic', (t) => {
  let canvas = null;
  globalThis.document = { getElementById: (id) => (id === 'pkChart' ? canvas : null) };
  globalThis.Chart = class {
    constructor(on, config) {
      this.canvas = on;
      this.config = config;
      this.options = config.options;
    }
  };
  t.after(() => {
    state.currentMode = ESKETAMINE;
    delete globalThis.document;
    delete globalThis.Chart;
  });
  for (const [mode, max] of [[ESKETAMINE, 500], [RACEMIQUE, 1000]]) {
    canvas = { mode };
    globalThis.document = { getElementById: (id) => (id === 'pkChart' ? canvas : null) };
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
  const canvas = {};
  globalThis.document = { getElementById: (id) => (id === 'pkChart' ? canvas : null) };
  globalThis.Chart = class {
    constructor(on, config) {
      this.options = config.options;
    }
  };
  t.after(() => {
    delete globalThis.matchMedia;
    delete globalThis.document;
    delete globalThis.Chart;
  });
  const chart = initChart();
  assert.deepEqual(asked, ['(prefers-reduced-motion: reduce)']);
  assert.equal(chart.options.animation, false);
  for (const matches of [false, true, false]) {
    listeners.forEach((listener) => listener({ matches }));
    assert.equal(chart.options.animation, matches ? false : undefined);
  }
});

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
  const canvas = {};
  globalThis.document = { getElementById: (id) => (id === 'pkChart' ? canvas : null) };
  globalThis.Chart = function madeByTheLibrary() {
    return chart;
  };
  t.after(() => {
    delete globalThis.requestAnimationFrame;
    delete globalThis.cancelAnimationFrame;
    delete globalThis.document;
    delete globalThis.Chart;
  });
  assert.equal(initChart(), chart);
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

test('the theme and the text size reach the chart: colours from the sheet, library defaults for unset ones, scaled fonts', (t) => {
  let tokens = {};
  let size = null;
  const canvas = {};
  globalThis.document = {
    getElementById: (id) => (id === 'pkChart' ? canvas : null),
    documentElement: { getAttribute: (name) => (name === 'data-text-size' ? size : null) },
  };
  globalThis.getComputedStyle = () => ({ getPropertyValue: (name) => tokens[name] ?? '' });
  globalThis.Chart = class {
    constructor(on, config) {
      this.options = config.options;
      this.updates = 0;
    }
    update() {
      this.updates++;
    }
  };
  t.after(() => {
    delete globalThis.document;
    delete globalThis.getComputedStyle;
    delete globalThis.Chart;
  });
  const shown = (chart) => {
    const { x, y } = chart.options.scales;
    const { legend, tooltip, annotation } = chart.options.plugins;
    const band = annotation.annotations.zone_2;
    return {
      axes: [x, y].map((axis) => [axis.title.color, axis.grid.color, axis.ticks.color, axis.ticks.font.size, axis.title.font.size]),
      legend: [legend.labels.color, legend.labels.font.size],
      tooltip: [tooltip.backgroundColor, tooltip.bodyColor, tooltip.borderColor, tooltip.borderWidth, tooltip.bodyFont.size],
      band: [band.backgroundColor, band.borderWidth, band.borderColor, band.label.color, band.label.font.size],
    };
  };

  // A theme that sets only the three shared chart tokens, at the normal size.
  tokens = { '--chart-grid': 'rgba(51, 65, 85, 0.4)', '--chart-text': '#334155', '--chart-legend': '#0f172a' };
  const chart = initChart();
  const analgesia = CLINICAL_THRESHOLDS[ESKETAMINE].zones[2];
  adjustChartYScale(chart, ESKETAMINE, [{ data: [400] }]);
  assert.deepEqual(shown(chart), {
    axes: Array(2).fill(['#334155', 'rgba(51, 65, 85, 0.4)', undefined, 12, 12]),
    legend: ['#0f172a', 12],
    tooltip: [undefined, undefined, undefined, 0, 12],
    band: [analgesia.color, 0, undefined, analgesia.textHex, 11],
  });

  // High contrast at 200 %: every colour from the sheet, every text twice as large.
  tokens = {
    '--chart-grid': '#8a8a8a', '--chart-text': '#ffffff', '--chart-legend': '#fefefe', '--chart-tick': '#fdfdfd',
    '--chart-tooltip-bg': '#000000', '--chart-tooltip-text': '#fcfcfc', '--chart-tooltip-border': '#fbfbfb',
    '--zone-analgesia-fill': '#3a2c00', '--zone-analgesia-edge': '#e8b830', '--zone-label': '#fafafa',
  };
  size = '200';
  refreshChartTheme();
  assert.equal(chart.updates, 1, 'redrawn at once');
  assert.deepEqual(shown(chart), {
    axes: Array(2).fill(['#ffffff', '#8a8a8a', '#fdfdfd', 24, 24]),
    legend: ['#fefefe', 24],
    tooltip: ['#000000', '#fcfcfc', '#fbfbfb', 1, 24],
    band: ['#3a2c00', 2, '#e8b830', '#fafafa', 22],
  });
  assert.equal(chart.options.scales.y.max, 441, 'the scale stays');
});
