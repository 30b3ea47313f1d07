// The simulation's own state (mode, timeline resolution, entries, last results) and the one
// update cycle that recomputes every result after any change. Weight, unit and model switches
// live in the window's controls and are read afresh at each use. This module never imports a
// view: app.js hands the views over with setViews() at start-up, and a view that is not handed
// over is skipped.
import {
  MODES,
  knownMode,
  MODEL_LIST,
  MAX_TIMESPAN_COUNT,
  INFUSION_UNITS,
  readDoseText,
  readWeight,
  DEFAULT_WEIGHT_KG,
  processTimelineEvents,
  generateSimulationData,
} from '../engine/pkCore.js';
import { referenceDoses, referenceSeries } from '../engine/referenceCurves.js';

const DEFAULT_TIMER_MIN = 5;
const DEFAULT_TIMESPAN_COUNT = 60;
export { MAX_TIMESPAN_COUNT };

// The switch that enables a model, named after its key (chkDomino for domino).
export const switchIdOf = (key) => `chk${key[0].toUpperCase()}${key.slice(1)}`;

// Series keys of the results record, in display order, with the switch that enables each.
export const MODEL_SERIES = Object.freeze(MODEL_LIST.map(({ key, model }) => Object.freeze({ key, model, switchId: switchIdOf(key) })));

export function buildTimelineInputs(interval, steps) {
  const inputs = [];
  for (let i = 0; i <= steps; i++) inputs.push({ time: i * interval, bolusMg: 0, perfRate: '' });
  return inputs;
}

export const state = {
  currentMode: MODES.ESKETAMINE,
  timerMin: DEFAULT_TIMER_MIN,
  timespanCount: DEFAULT_TIMESPAN_COUNT,
  timelineInputs: buildTimelineInputs(DEFAULT_TIMER_MIN, DEFAULT_TIMESPAN_COUNT),
  currentSimulationData: null,
  // The weight and unit the last results were computed with, for views that work from them
  // later (the readouts) without reading the controls again.
  simulatedWith: { weightKg: DEFAULT_WEIGHT_KG, infusionUnit: INFUSION_UNITS.MG_KG_H },
  // A plan opened to compare with: { label, mode, weightKg, infusionUnit, timelineInputs }, or
  // null. It is not part of the plan on screen: never saved with it, never an undo step.
  reference: null,
  // What the last update drew of the reference: the record above with its series and its doses
  // (referenceDoses) on the current time points and whether its form differs from the current
  // plan's; null without one.
  referenceShown: null,
};

let views = {};

// Hooks a view may provide; each is optional. A view is handed what the update computed and
// never works it out again nor reads weight or unit from the controls itself.
//   showWeightWarning(visible, kind) kind: 'typed', or 'empty' / 'invalid' when 70 kg is used,
//   applyModeLooks(mode), updateDynamicLabels(),
//   updateChart(seriesList, mode)   seriesList: [{ key, model, points }] in display order,
//   relabelChart(timelineInputs),
//   renderGrid()                    new empty cells; the update that follows fills them,
//   restyleGrid(timeline, unit)     timeline: the update's TimelineEvent list, one per entry,
//   clearGridFields(), renderTable(simulationData), showOverflowNotice(visible),
//   showReference(shown)            the reference's curves (state.referenceShown), after updateChart
//   planChanged()                   last: the plan may have changed (the undo history looks)
export function setViews(viewHooks) {
  views = { ...views, ...viewHooks };
}

function callView(name, ...args) {
  const hook = views[name];
  if (typeof hook === 'function') hook(...args);
}

// The window's weight, unit and model switches, read afresh at every use through what app.js
// hands over; until then there is no window: 70 kg, mg/kg/h, every model off.
const NO_WINDOW = Object.freeze({ weightText: () => null, unitCode: () => '', switchedOn: () => false });
let controls = NO_WINDOW;

export function setControlReader(reader) {
  controls = reader ?? NO_WINDOW;
}

export function effectiveWeight() {
  return readWeight(controls.weightText()).weightKg;
}

const KNOWN_UNITS = new Set(Object.values(INFUSION_UNITS));

export function effectiveUnit() {
  const code = controls.unitCode();
  return KNOWN_UNITS.has(code) ? code : INFUSION_UNITS.MG_KG_H;
}

export function isModelEnabled(switchId) {
  return controls.switchedOn(switchId);
}

export function readPositiveInt(text, fallback, cap) {
  const match = /^[+-]?\d+/.exec(String(text ?? '').trim());
  if (!match) return fallback;
  const value = Number.parseInt(match[0], 10);
  if (!(value >= 1)) return fallback;
  const limited = cap === undefined ? value : Math.min(value, cap);
  // A run of digits too long for an exact integer would give time points that are not
  // multiples of the interval (or Infinity); keep the value in force instead.
  return Number.isSafeInteger(limited) ? limited : fallback;
}

// A typed text that is not wholly a dose (a letter, a unit, an exponent, a negative figure)
// counts as no entry; the entry keeps the text in `invalidText` (by field name) so that the
// grid shows it as typed and marked, never as a number.
export function setTimelineEntry(index, field, text) {
  const entry = state.timelineInputs[index];
  if (!entry || (field !== 'bolusMg' && field !== 'perfRate')) return;
  const { value, invalid } = readDoseText(text);
  if (field === 'perfRate') entry.perfRate = value === null ? '' : value;
  else entry.bolusMg = value === null ? 0 : value;
  keepInvalidText(entry, field, invalid ? String(text) : null);
  updateSimulation();
}

function keepInvalidText(entry, field, text) {
  const kept = { ...entry.invalidText };
  if (text === null) delete kept[field];
  else kept[field] = text;
  if (Object.keys(kept).length > 0) entry.invalidText = kept;
  else delete entry.invalidText;
}

// Enter on a grid field. Typing has already stored what it wrote; a rate field holding no rate
// of its own shows the rate carried into it, and confirming it must not turn that into an
// entry (a later change of the earlier rate would then stop at this point).
export function confirmTimelineEntry(index, field, text) {
  const entry = state.timelineInputs[index];
  const carriedOnly = field === 'perfRate' && entry?.perfRate === '' && entry?.invalidText?.perfRate === undefined;
  setTimelineEntry(index, field, carriedOnly ? '' : text);
}

export function resetTimeline() {
  for (const entry of state.timelineInputs) {
    entry.bolusMg = 0;
    entry.perfRate = '';
    delete entry.invalidText;
  }
  callView('clearGridFields');
  updateSimulation();
}

export function setMode(mode) {
  state.currentMode = knownMode(mode);
  callView('applyModeLooks', state.currentMode);
  updateSimulation();
}

const holdsSomething = ({ bolusMg, perfRate, invalidText }) => bolusMg !== 0 || perfRate !== '' || invalidText !== undefined;

// The entries laid on a grid of `interval` minutes times `count`: an entry whose time is still a
// time point keeps its values; `dropped` counts the entries holding something that fall off.
export function resampleTimeline(inputs, interval, count) {
  const timelineInputs = buildTimelineInputs(interval, count);
  const byTime = new Map(timelineInputs.map((point) => [point.time, point]));
  let dropped = 0;
  for (const entry of inputs) {
    const point = byTime.get(entry.time);
    if (point) {
      point.bolusMg = entry.bolusMg;
      point.perfRate = entry.perfRate;
      if (entry.invalidText) point.invalidText = { ...entry.invalidText };
    } else if (holdsSomething(entry)) {
      dropped += 1;
    }
  }
  return { timelineInputs, dropped };
}

// How many entries holding something a resolution of `timerMin` x `timespanCount` would drop.
export function entriesDroppedBy(timerMin, timespanCount) {
  return resampleTimeline(state.timelineInputs, timerMin, timespanCount).dropped;
}

// A new resolution keeps every entry whose time is still a time point.
export function setResolution(timerMin, timespanCount) {
  state.timerMin = timerMin;
  state.timespanCount = timespanCount;
  rebuildTimeline();
}

export function rebuildTimeline() {
  state.timelineInputs = resampleTimeline(state.timelineInputs, state.timerMin, state.timespanCount).timelineInputs;
  callView('relabelChart', state.timelineInputs);
  callView('renderGrid');
  callView('updateDynamicLabels');
  updateSimulation();
}

// Replaces mode, resolution and every entry in one step (an opened plan), then updates once.
// The entries are copied: the caller's list is never kept.
export function replaceTimeline({ mode, timerMin, timespanCount, timelineInputs }) {
  state.currentMode = knownMode(mode);
  state.timerMin = timerMin;
  state.timespanCount = timespanCount;
  state.timelineInputs = timelineInputs.map(({ time, bolusMg, perfRate }) => ({ time, bolusMg, perfRate }));
  callView('applyModeLooks', state.currentMode);
  callView('relabelChart', state.timelineInputs);
  callView('renderGrid');
  callView('updateDynamicLabels');
  updateSimulation();
}

// What the last update computed from: its results, the entries, the mode, weight and unit. The
// readouts card and the printed report both read this, so neither can show another plan's figures.
export function lastComputation() {
  return {
    simulationData: state.currentSimulationData,
    timelineInputs: state.timelineInputs,
    mode: state.currentMode,
    ...state.simulatedWith,
    reference: state.referenceShown,
  };
}

// Takes a reference to compare with (null removes it); one update follows.
export function setReference(reference) {
  state.reference = reference ?? null;
  updateSimulation();
}

export function updateSimulation() {
  const weight = readWeight(controls.weightText());
  const weightKg = weight.weightKg;
  const infusionUnit = effectiveUnit();

  callView('showWeightWarning', weightKg < 30 || weightKg > 120, weight.kind);

  const series = [];
  for (const { key, model, switchId } of MODEL_SERIES) {
    if (!isModelEnabled(switchId)) continue;
    const points = generateSimulationData({
      model,
      weightKg,
      timelineInputs: state.timelineInputs,
      infusionUnit,
    });
    series.push({ key, model, points });
  }

  callView('updateChart', series, state.currentMode);
  const times = state.timelineInputs.map(({ time }) => time);
  state.referenceShown = state.reference && {
    ...state.reference,
    series: referenceSeries(
      state.reference,
      series.map(({ key }) => key),
      times,
    ),
    doses: referenceDoses(state.reference, times, infusionUnit),
    formsDiffer: state.reference.mode !== state.currentMode,
  };
  callView('showReference', state.referenceShown);

  const timeline = processTimelineEvents(state.timelineInputs, weightKg, infusionUnit);
  const data = { timeline };
  for (const { key, points } of series) data[key] = points;
  state.currentSimulationData = data;
  state.simulatedWith = { weightKg, infusionUnit };

  callView('restyleGrid', timeline, infusionUnit);
  callView('renderTable', data);
  callView('showOverflowNotice', series.some(({ points }) => points.some((p) => p.cp === null)));
  callView('planChanged');
}
