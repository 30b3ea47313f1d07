// The dose strip's settings: bars and steps equal to the grid's entries in every unit, each rate
// drawn over the interval the solver doses with it, carried rates set apart.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { INFUSION_UNITS, processTimelineEvents } from '../../../frontend/scripts/engine/pkCore.js';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';
import {
  BOLUS_DATASET,
  RATE_DATASET,
  REFERENCE_BOLUS_DATASET,
  REFERENCE_RATE_DATASET,
  doseDescription,
  doseStripConfig,
  infusionRuns,
} from '../../../frontend/scripts/format/doseStripConfig.js';

const COLOURS = Object.freeze({ bolus: '#b', rate: '#r', rateCarried: '#c', grid: '#g', text: '#t', legend: '#l' });
// Shows the key and its parameters, so that a test sees which text and which figures were asked for.
const t = (key, params = {}) => [key, ...Object.entries(params).map(([k, v]) => `${k}=${v}`)].join('|');

// A 5-min grid of `steps` intervals with entries { index: [bolus, rate] } as typed.
function timelineOf(entries, steps = 12) {
  const inputs = buildTimelineInputs(5, steps);
  for (const [index, [bolus, rate]] of Object.entries(entries)) {
    if (bolus !== undefined) inputs[index].bolusMg = bolus;
    if (rate !== undefined) inputs[index].perfRate = rate;
  }
  return processTimelineEvents(inputs, 70, INFUSION_UNITS.MG_KG_H);
}

function config(timeline, unit = INFUSION_UNITS.MG_KG_H, axisWidths) {
  return doseStripConfig({ timeline, unit, colours: COLOURS, t, axisWidths });
}

// The level a stepped line holds over the segment from point k to point k+1, as Chart.js 4.4.1
// draws it (_steppedLineTo): 'after' rises at the segment's start and holds the later point's
// value, 'before' (and true) holds the earlier point's value and rises at the segment's end.
function heldLevel(stepped, data, k) {
  if (stepped === 'after') return data[k + 1];
  if (stepped === 'before' || stepped === true) return data[k];
  assert.fail(`a rate step that holds no single level per interval: ${stepped}`);
}

// The rate drawn over each interval [time(i-1), time(i)] by a dataset's settings.
function drawnIntervals(cfg, datasetIndex = RATE_DATASET) {
  const rate = cfg.data.datasets[datasetIndex];
  const times = cfg.data.labels.map((label) => Number.parseFloat(label));
  return times.slice(1).map((to, k) => [times[k], to, heldLevel(rate.stepped, rate.data, k)]);
}

test('bars and steps are the grid entries in each unit, the same figures as typed', () => {
  // The same plan in the three units at 70 kg: 35 mg at 0 and 15 min, 0.75 mg/kg/h from 0, stopped at 40.
  const cases = [
    [INFUSION_UNITS.MG_KG_H, 0.75],
    [INFUSION_UNITS.MCG_KG_MIN, 12.5],
    [INFUSION_UNITS.MG_H, 52.5],
  ];
  for (const [unit, rate] of cases) {
    const timeline = timelineOf({ 0: [35, rate], 3: [35], 8: [undefined, 0] });
    const cfg = config(timeline, unit);
    const bars = cfg.data.datasets[BOLUS_DATASET];
    const steps = cfg.data.datasets[RATE_DATASET];
    assert.deepEqual(bars.data, [35, null, null, 35, null, null, null, null, null, null, null, null, null], unit);
    assert.deepEqual(steps.data, [rate, rate, rate, rate, rate, rate, rate, rate, 0, 0, 0, 0, 0], unit);
    assert.equal(bars.yAxisID, 'yBolus');
    assert.equal(steps.yAxisID, 'yRate');
    assert.equal(steps.label, `models.dose_rate|unit=units.${unit}`);
    assert.deepEqual(cfg.data.labels, ["0'", "5'", "10'", "15'", "20'", "25'", "30'", "35'", "40'", "45'", "50'", "55'", "60'"]);
  }
});

test('each rate is drawn over the interval that ends at its time point', () => {
  const cases = [
    // "0.75 at 0 min, 0 at 40 min" infuses from 0 to 35 min.
    [{ 0: [0, 0.75], 8: [0, 0] }, [[0, 35, 0.75]]],
    // A rate typed at 10 min already doses the interval 5-10.
    [{ 2: [0, 0.3] }, [[5, 60, 0.3]]],
    // A stop typed at 15 min silences the interval that ends at 15.
    [{ 0: [0, 0.3], 3: [0, 0] }, [[0, 10, 0.3]]],
    // A rate typed only at the last point doses the last interval.
    [{ 12: [0, 2] }, [[55, 60, 2]]],
    // A change of rate starts at the interval that ends at its point.
    [{ 0: [0, 1], 4: [0, 2], 6: [0, 0] }, [[0, 15, 1], [15, 25, 2]]],
  ];
  for (const [entries, runs] of cases) {
    const timeline = timelineOf(entries);
    assert.deepEqual(infusionRuns(timeline), runs.map(([from, to, rate]) => ({ from, to, rate })), JSON.stringify(entries));
    const drawn = drawnIntervals(config(timeline)).filter(([, , rate]) => rate > 0);
    const expected = runs.flatMap(([from, to, rate]) => {
      const intervals = [];
      for (let start = from; start < to; start += 5) intervals.push([start, start + 5, rate]);
      return intervals;
    });
    assert.deepEqual(drawn, expected, JSON.stringify(entries));
  }
});

test('negative entries dose nothing and are drawn as none', () => {
  const timeline = timelineOf({ 0: [-10, -0.5], 2: [5, undefined] }, 3);
  const cfg = config(timeline);
  assert.deepEqual(cfg.data.datasets[BOLUS_DATASET].data, [null, null, 5, null]);
  assert.deepEqual(cfg.data.datasets[RATE_DATASET].data, [0, 0, 0, 0]);
  assert.deepEqual(infusionRuns(timeline), []);
});

test('the intervals a rate is only carried into are dashed and paler, typed points are marked', () => {
  const timeline = timelineOf({ 0: [0, 0.75], 3: [0, 1], 5: [0, 0] }, 6);
  const rate = config(timeline).data.datasets[RATE_DATASET];
  const looks = [1, 2, 3, 4, 5, 6].map((p1DataIndex) => {
    const ctx = { p0DataIndex: p1DataIndex - 1, p1DataIndex };
    return [rate.segment.borderColor(ctx) ?? 'own', rate.segment.borderDash(ctx) ?? 'solid'];
  });
  const carried = ['#c', [5, 4]];
  const typed = ['own', 'solid'];
  assert.deepEqual(looks, [carried, carried, typed, carried, typed, carried]);
  assert.deepEqual(rate.pointRadius, [3, 0, 0, 3, 0, 3, 0]);
});

test('no animation, and both plotting-area margins taken from the given widths', () => {
  const cfg = config(timelineOf({}, 2), INFUSION_UNITS.MG_KG_H, () => ({ left: 61.5, right: 12 }));
  assert.equal(cfg.options.animation, false);
  assert.equal(cfg.options.scales.x.offset, false);
  const left = { width: 30, chart: {} };
  const right = { width: 40, chart: {} };
  cfg.options.scales.yBolus.afterFit(left);
  cfg.options.scales.yRate.afterFit(right);
  assert.deepEqual([left.width, right.width], [61.5, 12]);
  // Without a chart to follow, each axis keeps its own width.
  const own = config(timelineOf({}, 2), INFUSION_UNITS.MG_KG_H, () => null);
  const alone = { width: 30, chart: {} };
  own.options.scales.yBolus.afterFit(alone);
  assert.equal(alone.width, 30);
});

test('a zoomed time range is the strip\'s too; without one every point is shown', () => {
  const timeline = timelineOf({}, 30);
  const zoomed = doseStripConfig({ timeline, unit: INFUSION_UNITS.MG_KG_H, colours: COLOURS, t, timeRange: { min: 2, max: 24 } });
  assert.deepEqual([zoomed.options.scales.x.min, zoomed.options.scales.x.max], [2, 24]);
  const whole = config(timeline);
  assert.equal('min' in whole.options.scales.x || 'max' in whole.options.scales.x, false);
});

test('the tooltip gives the time, the bolus and the rate of the interval ending there', () => {
  const timeline = timelineOf({ 0: [35, 0.75], 8: [0, 0] });
  const { tooltip } = config(timeline, INFUSION_UNITS.MCG_KG_MIN).options.plugins;
  const items = [0, 3, 8].map((dataIndex) => ({ datasetIndex: RATE_DATASET, dataIndex }));
  assert.deepEqual(items.map((item) => tooltip.callbacks.title([item])), ['0 min', '15 min', '40 min']);
  // The first point ends no interval; every other one names the interval its rate doses.
  assert.deepEqual(tooltip.callbacks.label(items[0]), ['models.dose_tooltip_bolus|mg=35']);
  assert.deepEqual(tooltip.callbacks.label(items[1]), ['models.dose_tooltip_bolus|mg=0', 'models.dose_tooltip_rate_interval|rate=0.75|unit=units.mcg_kg_min|from=10|to=15']);
  assert.deepEqual(tooltip.callbacks.label(items[2]), ['models.dose_tooltip_bolus|mg=0', 'models.dose_tooltip_rate_interval|rate=0|unit=units.mcg_kg_min|from=35|to=40']);
  // One tooltip line set per time point, whether or not a bar stands there.
  assert.equal(tooltip.filter({ datasetIndex: BOLUS_DATASET }), false);
  assert.equal(tooltip.filter({ datasetIndex: RATE_DATASET }), true);
});

test('the text alternative lists every bolus and every infused run, or says there is none', () => {
  assert.equal(
    doseDescription(timelineOf({ 0: [35, 0.75], 3: [10], 8: [0, 0] }), INFUSION_UNITS.MG_H, t),
    [
      'models.dose_chart_label',
      'models.dose_bolus_at|mg=35|time=0',
      'models.dose_bolus_at|mg=10|time=15',
      'models.dose_infusion_run|rate=0.75|unit=units.mg_h|from=0|to=35',
    ].join(' '),
  );
  assert.equal(doseDescription(timelineOf({ 0: [0, 0] }), INFUSION_UNITS.MG_KG_H, t), 'models.dose_chart_label models.dose_none');
  assert.equal(doseDescription([], INFUSION_UNITS.MG_KG_H, t), 'models.dose_chart_label models.dose_none');
});

test("the strip's texts follow the chosen text size, and keep the library's size without one", () => {
  const timeline = timelineOf({ 0: [35, 0.3] });
  const sized = doseStripConfig({ timeline, unit: INFUSION_UNITS.MG_KG_H, colours: COLOURS, t, fontSize: 24 });
  const { scales, plugins } = sized.options;
  for (const ticks of [scales.x.ticks, ...Object.values(scales).map((scale) => scale.ticks)]) assert.equal(ticks.font.size, 24);
  assert.equal(plugins.legend.labels.font.size, 24);
  const plain = config(timeline);
  assert.equal(plain.options.scales.x.ticks.font, undefined);
});

test("a reference's doses are outlines beside the plan's own, named after it, and read out after them", () => {
  const timeline = timelineOf({ 0: [35] }, 3);
  const reference = { label: 'usual', doses: { boluses: [null, 20, null, null], rates: [0.3, 0.3, 0.25, null] } };
  const cfg = doseStripConfig({ timeline, unit: INFUSION_UNITS.MG_KG_H, colours: COLOURS, t, reference });
  assert.equal(cfg.data.datasets.length, 4);
  const bars = cfg.data.datasets[REFERENCE_BOLUS_DATASET];
  const steps = cfg.data.datasets[REFERENCE_RATE_DATASET];
  assert.deepEqual([bars.data, bars.yAxisID, bars.backgroundColor, bars.borderColor], [[null, 20, null, null], 'yBolus', 'transparent', '#b']);
  assert.ok(bars.borderWidth > 0);
  assert.equal(bars.grouped, false, 'at its own time, not set beside the plan\'s bar');
  assert.deepEqual([steps.data, steps.yAxisID, steps.borderColor, steps.pointRadius], [[0.3, 0.3, 0.25, null], 'yRate', '#r', 0]);
  // Its rates are each over the interval ending at their point, as the plan's are.
  assert.deepEqual(drawnIntervals(cfg, REFERENCE_RATE_DATASET), [[0, 5, 0.3], [5, 10, 0.25], [10, 15, null]]);
  assert.ok(steps.borderDash.length > 0);
  assert.equal(bars.label, 'models.reference_legend|name=usual|model=models.dose_bolus');
  assert.equal(steps.label, 'models.reference_legend|name=usual|model=models.dose_rate|unit=units.mg_kg_h');
  // Its own dataset indices are unchanged, and so is the strip without a reference.
  const drawn = (datasets) => datasets.map(({ type, label, data, yAxisID }) => ({ type, label, data, yAxisID }));
  assert.deepEqual(drawn(cfg.data.datasets.slice(0, 2)), drawn(config(timeline).data.datasets));
  assert.equal(config(timeline).data.datasets.length, 2);

  const text = doseDescription(timeline, INFUSION_UNITS.MG_KG_H, t, reference);
  assert.equal(
    text,
    [
      'models.dose_chart_label',
      'models.dose_bolus_at|mg=35|time=0',
      'models.reference_legend|name=usual|model=models.dose_chart_label',
      'models.dose_bolus_at|mg=20|time=5',
      'models.dose_infusion_run|rate=0.3|unit=units.mg_kg_h|from=0|to=5',
      'models.dose_infusion_run|rate=0.25|unit=units.mg_kg_h|from=5|to=10',
    ].join(' '),
  );
  assert.equal(doseDescription(timeline, INFUSION_UNITS.MG_KG_H, t), 'models.dose_chart_label models.dose_bolus_at|mg=35|time=0');
});
