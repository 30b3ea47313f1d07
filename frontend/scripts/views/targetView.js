// The reach-and-hold dialog: the target, the model to steer by and the range go in; "Apply"
// fills the grid with the bolus and the rates that hold the target, as one edit, and the
// dialog reports what the clinician must know about the result: the dip between time points,
// the intervals paused or capped, and any point the rounding leaves more than 1 ng/mL off.
import { formatNumber } from '../engine/pkCore.js';
import { state, effectiveWeight, effectiveUnit, isModelEnabled, MODEL_SERIES } from '../state/simulationState.js';
import { computeTargetFill, steppedTimePoint } from '../engine/targetFill.js';
import { applyTimelineWrites } from '../state/timelineFill.js';
import { bolusVolumeMl, pumpRateMlPerHour, SYRINGE_DECIMALS } from '../engine/syringe.js';
import { syringeConcentrationText } from './calculator.js';
import { formatConcentration, formatFixed, formatReadoutMinutes } from '../format/figureFormat.js';
import { t } from '../platform/i18n.js';
import { closeDialogOn, modalDialog } from './dialogClosing.js';
import { byId } from '../platform/controls.js';

// Above this, the largest deviation is reported: the fill keeps every steered point within
// 1 ng/mL only while three significant digits are fine enough for the target.
export const DEVIATION_REPORTED_NG_ML = 1;


function spans(intervals) {
  return intervals.map(({ from, to }) => `${from}-${to} min`).join(', ');
}

// The lines of the result, each a catalogue key for its label and the figures beside it (plain
// numbers and units, the same in every language); valueKey, when present, is a catalogue text
// shown in place of figures.
//   context: { concText } the syringe concentration, for volumes beside the doses
export function targetResultLines(fill, { concText = '' } = {}) {
  const lines = [];
  const { bolus } = fill;
  if (bolus.needed) {
    const volume = bolusVolumeMl(bolus.bolusMg, concText);
    const volumeText = volume === null ? '' : ` · ${formatFixed(volume, SYRINGE_DECIMALS.bolusMl)} mL`;
    lines.push({ key: 'target.bolus', value: `${formatNumber(bolus.bolusMg)} mg (${bolus.time} min)${volumeText}` });
  } else {
    lines.push({ key: 'target.no_bolus', value: '' });
  }
  if (fill.lowest) {
    lines.push({
      key: 'target.lowest',
      value: `${formatConcentration(fill.lowest.ngMl)} (${formatReadoutMinutes(fill.lowest.timeMin)})`,
    });
  }
  for (const [key, intervals] of [['target.paused', fill.paused], ['target.capped', fill.capped]]) {
    lines.push(intervals.length ? { key, value: spans(intervals) } : { key, value: '', valueKey: 'target.none' });
  }
  if (fill.largestDeviationNgMl !== null && fill.largestDeviationNgMl > DEVIATION_REPORTED_NG_ML) {
    lines.push({ key: 'target.deviation', value: `${fill.largestDeviationNgMl.toFixed(1)} ng/mL` });
    lines.push({ key: 'target.deviation_note', value: '' });
  }
  return lines;
}

// One row per interval of the range: the interval the rate doses (a rate acts during the
// interval that ends at its time point), the rate in the current unit, and the pump setting
// when a syringe concentration is set.
export function targetRateRows(fill, { infusionUnit, weightKg, concText = '' }) {
  return fill.intervals.map(({ from, to, rate, status }) => {
    const mlPerHour = pumpRateMlPerHour(rate, infusionUnit, weightKg, concText);
    return {
      interval: `${from}–${to} min`,
      rate: formatNumber(rate),
      mlPerHour: mlPerHour === null ? '' : `${formatFixed(mlPerHour, SYRINGE_DECIMALS.rateMlH)} mL/h`,
      status,
    };
  });
}

// The pump settings need a syringe concentration: without one the dialog says where to set it.
export function needsSyringeHint(rows) {
  return rows.length > 0 && rows.every((row) => row.mlPerHour === '');
}

function keyed(tag, key, className = '') {
  const element = document.createElement(tag);
  element.dataset.i18n = key;
  element.textContent = t(key);
  if (className) element.className = className;
  return element;
}

function plain(tag, text, className = '') {
  const element = document.createElement(tag);
  element.textContent = text;
  if (className) element.className = className;
  return element;
}

function showMessage(key) {
  byId('targetResult')?.replaceChildren(keyed('p', key, 'font-bold text-amber-300'));
  byId('targetRates')?.replaceChildren();
  byId('targetSyringeHint')?.classList.add('hidden');
}

function showResult(fill, context) {
  const result = byId('targetResult');
  if (result) {
    const rows = targetResultLines(fill, context).map(({ key, value, valueKey }) => {
      const line = document.createElement('p');
      line.append(keyed('span', key, 'font-bold text-[var(--text-1)]'));
      if (value) line.append(plain('span', ` ${value}`));
      if (valueKey) line.append(plain('span', ' '), keyed('span', valueKey));
      return line;
    });
    result.replaceChildren(...rows);
  }
  const list = byId('targetRates');
  if (list) {
    const unitKey = `units.${context.infusionUnit}`;
    const rows = targetRateRows(fill, context);
    const items = rows.map((row) => {
      const item = document.createElement('li');
      item.dataset.status = row.status;
      item.append(plain('span', `${row.interval}: `, 'text-[var(--text-3)]'), plain('span', row.rate, 'font-bold'), plain('span', ' '), keyed('span', unitKey));
      if (row.mlPerHour) item.append(plain('span', ` · ${row.mlPerHour}`));
      return item;
    });
    const heading = items.length ? [keyed('li', 'target.rates', 'font-bold text-[var(--text-1)]')] : [];
    list.replaceChildren(...heading, ...items);
    byId('targetSyringeHint')?.classList.toggle('hidden', !needsSyringeHint(rows));
  }
}

function enabledModels() {
  return MODEL_SERIES.filter(({ switchId }) => isModelEnabled(switchId));
}

function isTimePoint(text) {
  const minutes = Number(text);
  return text !== '' && state.timelineInputs.some((input) => input.time === minutes);
}

function prepareFields() {
  const select = byId('targetModel');
  if (select) {
    const kept = select.value;
    const options = enabledModels().map(({ key, model }) => {
      const option = document.createElement('option');
      option.value = key;
      option.textContent = model.name;
      return option;
    });
    select.replaceChildren(...options);
    if (options.some((option) => option.value === kept)) select.value = kept;
    select.disabled = options.length === 0;
  }
  const from = byId('targetFrom');
  const to = byId('targetTo');
  const times = state.timelineInputs.map((input) => input.time);
  if (from && !isTimePoint(from.value)) from.value = String(times[0]);
  if (to && !isTimePoint(to.value)) to.value = String(times[times.length - 1]);
  const unit = byId('targetMaxRateUnit');
  if (unit) {
    unit.dataset.i18n = `units.${effectiveUnit()}`;
    unit.textContent = t(unit.dataset.i18n);
  }
}

// The time fields are text fields (a typed comma must reach the parser); Up and Down still step
// through the grid's time points as a number field would.
function stepTimeField(event) {
  if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const field = event.currentTarget;
  const times = state.timelineInputs.map((input) => input.time);
  const next = steppedTimePoint(times, field.value, event.key === 'ArrowUp' ? 1 : -1);
  if (next === null) return;
  event.preventDefault();
  field.value = String(next);
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

let targetDialog = modalDialog({});

export function openTarget() {
  prepareFields();
  byId('modalTarget')?.classList.remove('hidden');
  targetDialog.opened();
}

function closeTarget() {
  const modal = byId('modalTarget');
  if (!modal || modal.classList.contains('hidden')) return;
  modal.classList.add('hidden');
  targetDialog.closed();
}

function applyTarget() {
  const key = byId('targetModel')?.value ?? '';
  const series = enabledModels().find((entry) => entry.key === key);
  if (!series) {
    showMessage('target.no_model');
    return;
  }
  const weightKg = effectiveWeight();
  const infusionUnit = effectiveUnit();
  const fill = computeTargetFill({
    model: series.model,
    weightKg,
    infusionUnit,
    timelineInputs: state.timelineInputs,
    targetNgMl: byId('targetConc')?.value ?? '',
    fromTime: byId('targetFrom')?.value ?? '',
    toTime: byId('targetTo')?.value ?? '',
    maxRate: byId('targetMaxRate')?.value ?? '',
  });
  if (!fill.ok) {
    showMessage(`target.error_${fill.reason.replaceAll('-', '_')}`);
    return;
  }
  applyTimelineWrites(fill.writes);
  showResult(fill, { infusionUnit, weightKg, concText: syringeConcentrationText() });
}

export function initTargetUI() {
  const overlay = byId('modalTarget');
  targetDialog = modalDialog({ overlay, box: overlay?.firstElementChild, title: byId('targetTitle'), close: closeTarget });
  byId('btnTarget')?.addEventListener('click', openTarget);
  closeDialogOn({ closeButton: byId('btnCloseTarget'), overlay: byId('modalTarget') }, closeTarget);
  byId('btnTargetApply')?.addEventListener('click', applyTarget);
  for (const id of ['targetFrom', 'targetTo']) byId(id)?.addEventListener('keydown', stepTimeField);
}
