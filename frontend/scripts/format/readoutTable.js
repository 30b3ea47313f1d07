// The readouts of the last computation as text: for each model it computed, the peak and its
// time, the time in each zone of the mode, the time below the threshold after the last dose and
// the 50 % decrement after it. The card on screen and the printed report show the same figures, built
// here from the computation itself, never copied from one another.
import { MODEL_LIST, formatNumber, knownMode } from '../engine/pkCore.js';
import { curveReadouts, zonesOfMode } from '../engine/curveReadouts.js';
import { endTimeOf } from '../engine/referenceCurves.js';
import { formatConcentration, formatReadoutMinutes } from './figureFormat.js';

const NO_FIGURE = '-';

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
  const decrement = readouts?.decrement50?.minutes ?? null;
  texts['decrement-50'] = decrement !== null ? formatReadoutMinutes(decrement) : NO_FIGURE;
  return texts;
}

// The catalogue key and parameters of the headings of the two readouts that count from the last
// dose, which name that moment: [key, params] for 'below-time' and 'decrement-50'.
export function afterLastDoseHeadings(lastDoseMin) {
  if (typeof lastDoseMin !== 'number' || !Number.isFinite(lastDoseMin)) {
    return { 'below-time': ['readouts.col_below', {}], 'decrement-50': ['readouts.col_decrement', {}] };
  }
  const params = { time: formatNumber(lastDoseMin) };
  return { 'below-time': ['readouts.col_below_from', params], 'decrement-50': ['readouts.col_decrement_from', params] };
}

// The catalogue key and parameters of a reference column's name. Its readouts after the last
// dose count from the reference's own last dose, which the headings (the current plan's) do not
// give: where the two differ, the name gives it.
export function referenceColumnName(model, referenceLastDoseMin, planLastDoseMin) {
  const own = typeof referenceLastDoseMin === 'number' && Number.isFinite(referenceLastDoseMin) ? referenceLastDoseMin : null;
  if (own === null || own === planLastDoseMin) return ['readouts.reference_col', { model: model.name }];
  return ['readouts.reference_col_from', { model: model.name, time: formatNumber(own) }];
}

// The figures of a row in the order of the columns.
export function readoutNames(zones) {
  return ['peak', 'peak-time', ...zones.map((zone) => `time-in-${zone.zoneKey}`), 'below-time', 'decrement-50'];
}

// computed: { simulationData, timelineInputs, mode, weightKg, infusionUnit } of one computation;
// thresholdText: the threshold as typed (empty for the mode's default).
// Returns { zones, lastDoseMin, rows: [{ key, model, texts }] }; lastDoseMin, the end of the last
// dose on the timeline's clock (null when nothing was given), is the same for every model; a
// reference's rows carry `reference` and the end of the reference's own last dose.
export function readoutTable(computed, thresholdText, notReachedText) {
  const { simulationData, timelineInputs, weightKg, infusionUnit } = computed;
  const mode = knownMode(computed.mode);
  const zones = zonesOfMode(mode);
  let lastDoseMin = null;
  const rows = MODEL_LIST.filter(({ key }) => simulationData?.[key]).map(({ key, model }) => {
    const readouts = curveReadouts({ model, weightKg, infusionUnit, timelineInputs, mode, thresholdNgMl: thresholdText });
    lastDoseMin ??= readouts?.decrement50?.fromMin ?? null;
    return { key, model, texts: readoutTexts(readouts, zones, notReachedText) };
  });
  const end = endTimeOf(computed.timelineInputs ?? []);
  return { zones, lastDoseMin, rows: withReferenceRows(rows, computed.reference, end, mode, zones, thresholdText, notReachedText) };
}

// A reference plan's row after each model's own, marked as the reference: its readouts from its
// own weight, unit and entries up to the current plan's end (where its curves are cut too), its
// time in each zone against the current plan's zones.
function withReferenceRows(rows, reference, end, mode, zones, thresholdText, notReachedText) {
  if (!reference) return rows;
  const timelineInputs = reference.timelineInputs.filter(({ time }) => time <= end);
  return rows.flatMap((row) => {
    if (!reference.series?.some(({ key }) => key === row.key)) return [row];
    const readouts = curveReadouts({
      model: row.model,
      weightKg: reference.weightKg,
      infusionUnit: reference.infusionUnit,
      timelineInputs,
      mode,
      thresholdNgMl: thresholdText,
    });
    return [
      row,
      {
        key: row.key,
        model: row.model,
        reference: true,
        lastDoseMin: readouts?.decrement50?.fromMin ?? null,
        texts: readoutTexts(readouts, zones, notReachedText),
      },
    ];
  });
}
