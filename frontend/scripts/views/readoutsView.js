// The readouts card: for each switched-on model, the peak and its time, the time spent in each
// effect zone of the current mode, when the concentration falls below the chosen threshold after
// the last dose, and the 50 % decrement time from the timeline's end. The figures come from the
// continuous curve, which costs tens of milliseconds at 501 points, so they are worked out in the
// frame after the one that echoes a keystroke, from the newest entries only.
import { knownMode } from '../engine/pkCore.js';
import { state, lastComputation } from '../state/simulationState.js';
import { defaultThresholdNgMl } from '../engine/curveReadouts.js';
import { readoutNames, readoutTable } from '../format/readoutTable.js';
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
    th.append(document.createElement('br'), cell('span', zoneRangeText(zone), 'font-normal text-[0.625rem]'));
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
  for (const readout of readoutNames(zones)) {
    const td = cell('td', texts[readout], CELL_CLASS);
    td.dataset.readout = readout;
    row.append(td);
  }
  return row;
}

function writeReadouts() {
  const head = byId('readoutsHead');
  const body = byId('readoutsBody');
  if (!head || !body || !state.currentSimulationData) return;
  const threshold = byId('readoutThreshold');
  // The default level follows the mode until the user types one.
  if (threshold) threshold.placeholder = String(defaultThresholdNgMl(knownMode(state.currentMode)));
  const { zones, rows } = readoutTable(lastComputation(), threshold ? threshold.value : undefined, t('readouts.not_reached'));
  head.replaceChildren(headRow(zones));
  body.replaceChildren(...rows.map(({ key, model, texts }) => bodyRow(key, model, texts, zones)));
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
