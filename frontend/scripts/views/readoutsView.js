// The readouts card: for each switched-on model, the peak and its time, the time spent in each
// effect zone of the current mode, when the concentration falls below the chosen threshold after
// the last dose, and the 50 % decrement time from the timeline's end. The figures come from the
// continuous curve, which costs tens of milliseconds at 501 points, so they are worked out in the
// frame after the one that echoes a keystroke, from the newest entries only.
import { knownMode } from '../engine/pkCore.js';
import { state, MODEL_SERIES } from '../state/simulationState.js';
import { curveReadouts, defaultThresholdNgMl, zonesOfMode } from '../engine/curveReadouts.js';
import { frameTask } from './frameTask.js';
import { t } from '../platform/i18n.js';
import { formatConcentration, formatReadoutMinutes, zoneRangeText } from '../format/figureFormat.js';

const NO_FIGURE = '-';

function byId(id) {
  return typeof document === 'undefined' ? null : document.getElementById(id);
}

// The text of every figure of one row, by its data-readout name; readouts null (the entries
// overflow) or a figure that does not exist shows "-".
export function readoutTexts(readouts, zones, notReachedText) {
  const texts = { peak: NO_FIGURE, 'peak-time': NO_FIGURE };
  if (readouts?.peak) {
    texts.peak = formatConcentration(readouts.peak.ngMl);
    texts['peak-time'] = formatReadoutMinutes(readouts.peak.timeMin);
  }
  for (const zone of zones) {
    const found = readouts?.zones?.find((entry) => entry.zoneKey === zone.zoneKey);
    texts[`time-in-${zone.zoneKey}`] = found ? formatReadoutMinutes(found.minutes) : NO_FIGURE;
  }
  const below = readouts?.below;
  if (!below || below.lastDoseMin === null) texts['below-time'] = NO_FIGURE;
  else if (below.afterLastDoseMin === null) texts['below-time'] = notReachedText;
  else texts['below-time'] = formatReadoutMinutes(below.afterLastDoseMin);
  texts['decrement-50'] =
    readouts && readouts.decrement50Min !== null ? formatReadoutMinutes(readouts.decrement50Min) : NO_FIGURE;
  return texts;
}

function cell(tag, text, className) {
  const element = document.createElement(tag);
  element.className = className;
  element.textContent = text;
  return element;
}

const HEAD_CLASS = 'px-3 py-1.5 font-bold align-bottom';
const CELL_CLASS = 'px-3 py-1.5 whitespace-nowrap';

function headRow(zones) {
  const row = document.createElement('tr');
  row.append(cell('th', t('readouts.col_model'), HEAD_CLASS));
  row.append(cell('th', t('readouts.col_peak'), HEAD_CLASS));
  row.append(cell('th', t('readouts.col_peak_time'), HEAD_CLASS));
  for (const zone of zones) {
    const th = cell('th', t(`zones.${zone.zoneKey}`), HEAD_CLASS);
    th.dataset.zone = zone.zoneKey;
    th.append(document.createElement('br'), cell('span', zoneRangeText(zone), 'font-normal text-[10px]'));
    row.append(th);
  }
  row.append(cell('th', t('readouts.col_below'), HEAD_CLASS));
  row.append(cell('th', t('readouts.col_decrement'), HEAD_CLASS));
  return row;
}

function bodyRow(key, model, texts, zones) {
  const row = document.createElement('tr');
  row.dataset.model = key;
  const name = cell('th', model.name, `${CELL_CLASS} font-bold text-left`);
  // The curve's own colour, fixed in every theme, ties the row to its line on the chart.
  name.style.color = model.color;
  row.append(name);
  const names = ['peak', 'peak-time', ...zones.map((zone) => `time-in-${zone.zoneKey}`), 'below-time', 'decrement-50'];
  for (const readout of names) {
    const td = cell('td', texts[readout], CELL_CLASS);
    td.dataset.readout = readout;
    row.append(td);
  }
  return row;
}

function writeReadouts() {
  const head = byId('readoutsHead');
  const body = byId('readoutsBody');
  const data = state.currentSimulationData;
  if (!head || !body || !data) return;
  const mode = knownMode(state.currentMode);
  const zones = zonesOfMode(mode);
  const threshold = byId('readoutThreshold');
  // The default level follows the mode until the user types one.
  if (threshold) threshold.placeholder = String(defaultThresholdNgMl(mode));
  const { weightKg, infusionUnit } = state.simulatedWith;
  const notReached = t('readouts.not_reached');
  const rows = [];
  for (const { key, model } of MODEL_SERIES) {
    if (!data[key]) continue;
    const readouts = curveReadouts({
      model,
      weightKg,
      infusionUnit,
      timelineInputs: state.timelineInputs,
      mode,
      thresholdNgMl: threshold ? threshold.value : undefined,
    });
    rows.push(bodyRow(key, model, readoutTexts(readouts, zones, notReached), zones));
  }
  head.replaceChildren(headRow(zones));
  body.replaceChildren(...rows);
}

const readoutsWrite = frameTask(writeReadouts);

// Called after every update; the figures follow in the next frame.
export function renderReadouts() {
  if (typeof document === 'undefined') return;
  readoutsWrite.schedule();
}

export function readoutsPending() {
  return readoutsWrite.pending();
}

export function initReadoutsUI() {
  byId('readoutThreshold')?.addEventListener('input', renderReadouts);
}
