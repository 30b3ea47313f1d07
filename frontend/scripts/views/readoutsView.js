// The readouts card: for each switched-on model, the peak and its time, the time spent in each
// effect zone of the current mode, when the concentration falls below the chosen threshold after
// the last dose, and the 50 % decrement time after the last dose. The models are the columns and
// the readouts the rows, so that every figure fits the card's width without sideways scrolling
// however many zones the mode has. The figures come from the continuous curve, which costs tens
// of milliseconds at 501 points, so they are worked out in the frame after the one that echoes a
// keystroke, from the newest entries only.
import { knownMode } from '../engine/pkCore.js';
import { state, lastComputation } from '../state/simulationState.js';
import { defaultThresholdNgMl } from '../engine/curveReadouts.js';
import { afterLastDoseHeadings, readoutNames, readoutTable, referenceColumnName } from '../format/readoutTable.js';
import { frameTask } from './frameTask.js';
import { t } from '../platform/i18n.js';
import { zoneRangeText } from '../format/figureFormat.js';
import { byId } from '../platform/controls.js';


function cell(tag, text, className) {
  const element = document.createElement(tag);
  element.className = className;
  element.textContent = text;
  return element;
}

const HEAD_CLASS = 'px-2 py-1.5 font-bold align-bottom';
const LABEL_CLASS = 'px-2 py-1.5 font-bold text-left align-top text-[var(--text-3)]';
const CELL_CLASS = 'px-2 py-1.5 whitespace-nowrap align-top';
// With a reference the card has twice the columns: a figure may then break before its hours
// and minutes, and never inside either part, and the table is a size smaller (COMPACT_CLASS),
// so that at 1024 px every figure still fits without sideways scrolling.
const BREAKING_CELL_CLASS = 'px-1.5 py-1.5 align-top';
const COMPACT_CLASS = 'text-[0.6875rem]';
const USUAL_SIZE_CLASS = 'text-xs';

function breakingCell(text) {
  const td = cell('td', '', BREAKING_CELL_CLASS);
  const at = text.indexOf(' (');
  const parts = at > 0 ? [text.slice(0, at), text.slice(at + 1)] : [text];
  parts.forEach((part, i) => {
    if (i > 0) td.append(' ');
    td.append(cell('span', part, 'whitespace-nowrap'));
  });
  return td;
}

function headRow(rows, lastDoseMin) {
  const row = document.createElement('tr');
  const corner = cell('th', t('readouts.col_model'), HEAD_CLASS);
  corner.scope = 'col';
  row.append(corner);
  for (const { key, model, reference, lastDoseMin: ownLastDoseMin } of rows) {
    const name = cell('th', reference ? t(...referenceColumnName(model, ownLastDoseMin, lastDoseMin)) : model.name, HEAD_CLASS);
    name.scope = 'col';
    name.dataset.model = key;
    if (reference) name.dataset.reference = 'true';
    // The curve's own colour, fixed in every theme, ties the column to its line on the chart.
    name.style.color = model.color;
    row.append(name);
  }
  return row;
}

function readoutLabel(readout, zones, lastDoseMin) {
  const label = document.createElement('th');
  label.scope = 'row';
  label.className = LABEL_CLASS;
  const zone = zones.find((entry) => `time-in-${entry.zoneKey}` === readout);
  if (zone) {
    label.dataset.zone = zone.zoneKey;
    label.append(t(`zones.${zone.zoneKey}`), document.createElement('br'), cell('span', zoneRangeText(zone), 'font-normal text-[0.625rem]'));
    return label;
  }
  const fromLastDose = afterLastDoseHeadings(lastDoseMin)[readout];
  const key = fromLastDose ? fromLastDose[0] : { peak: 'readouts.col_peak', 'peak-time': 'readouts.col_peak_time' }[readout];
  label.textContent = t(key, fromLastDose?.[1]);
  return label;
}

function bodyRows(rows, zones, lastDoseMin) {
  const withReference = rows.some(({ reference }) => reference);
  return readoutNames(zones).map((readout) => {
    const row = document.createElement('tr');
    row.dataset.readoutRow = readout;
    row.append(readoutLabel(readout, zones, lastDoseMin));
    for (const { key, texts, reference } of rows) {
      const td = withReference ? breakingCell(texts[readout]) : cell('td', texts[readout], CELL_CLASS);
      td.dataset.model = key;
      td.dataset.readout = readout;
      if (reference) td.dataset.reference = 'true';
      row.append(td);
    }
    return row;
  });
}

function writeReadouts() {
  const head = byId('readoutsHead');
  const body = byId('readoutsBody');
  if (!head || !body || !state.currentSimulationData) return;
  const threshold = byId('readoutThreshold');
  // The default level follows the mode; a level the user typed stays whatever the mode.
  if (threshold) threshold.placeholder = String(defaultThresholdNgMl(knownMode(state.currentMode)));
  const { zones, lastDoseMin, rows } = readoutTable(lastComputation(), threshold ? threshold.value : undefined, t('readouts.not_reached'));
  const compact = rows.some(({ reference }) => reference);
  head.parentElement?.classList.toggle(COMPACT_CLASS, compact);
  head.parentElement?.classList.toggle(USUAL_SIZE_CLASS, !compact);
  head.replaceChildren(headRow(rows, lastDoseMin));
  body.replaceChildren(...bodyRows(rows, zones, lastDoseMin));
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
