// "Reach and hold": the bolus and the rates that bring one model's concentration to a target at
// a time point and hold it there at every later point of a range. The model is linear, so each
// interval's rate has a closed form: (target − free decay) / (response to a unit rate). Every
// value is rounded to what a pump can be set to before the next one is computed, so the
// concentration is steered by the doses actually written, not by ideal ones. Pure: returns the
// entries to write and a report; the caller writes them (as one undo step).
import {
  INFUSION_UNITS,
  addBolus,
  advancePartials,
  freeDecay,
  modelExponentials,
  parseDecimal,
  rateToMgKgMin,
  ratePerRefOf,
  readTypedDecimal,
  sumPartials,
  unitRateResponse,
} from './pkCore.js';
import { buildConcentrationCurve } from './concentrationCurve.js';
import { lowestConcentration } from './curveReadouts.js';

export const FILL_SIGNIFICANT_DIGITS = 3;

// Nearest value with three significant digits, from the exact double (ties away from zero).
export function roundSignificant(value, digits = FILL_SIGNIFICANT_DIGITS) {
  if (!Number.isFinite(value) || value === 0) return value;
  return Number(value.toPrecision(digits));
}

function isTyped(perfRate) {
  return perfRate !== undefined && perfRate !== null && perfRate !== '';
}

function failure(reason) {
  return { ok: false, reason };
}

// Reasons a fill cannot be made; the card turns them into text.
export const FILL_FAILURES = Object.freeze({
  NO_TARGET: 'no-target',
  NO_WEIGHT: 'no-weight',
  NOT_A_TIME_POINT: 'not-a-time-point',
  RANGE_REVERSED: 'range-reversed',
  BAD_MAX_RATE: 'bad-max-rate',
  OUT_OF_RANGE: 'out-of-range',
});

// timelineInputs are not changed. Returns, when the fill can be made:
//   { ok: true, writes: [{ index, time, field: 'bolusMg' | 'perfRate', value }],
//     timelineInputs: a copy with the writes applied,
//     bolus: { time, bolusMg (written), addedMg, needed (false: already at or above target) },
//     intervals: [{ from, to, rate (written, current unit), status: 'hold' | 'paused' | 'capped' }],
//     paused: [{ from, to }], capped: [{ from, to }],
//     points: [{ time, ngMl, steered }] the unrounded concentration at every point of the range,
//       steered when the fill brought that point to the target,
//     largestDeviationNgMl: the largest |concentration − target| over the steered points (null
//       when none is); rounding to three digits keeps it within 1 ng/mL for targets up to about
//       200 ng/mL and within 0.5 % of the target above,
//     lowest: { ngMl, timeMin } the lowest concentration on the continuous curve in the range }
// and otherwise { ok: false, reason } with a FILL_FAILURES value.
export function computeTargetFill({
  model,
  weightKg,
  infusionUnit = INFUSION_UNITS.MG_KG_H,
  timelineInputs,
  targetNgMl,
  fromTime,
  toTime,
  maxRate,
}) {
  const target = readTypedDecimal(targetNgMl);
  if (target === null || !(target > 0)) return failure(FILL_FAILURES.NO_TARGET);
  if (!(weightKg > 0) || !(model.refDose > 0)) return failure(FILL_FAILURES.NO_WEIGHT);
  const inputs = Array.isArray(timelineInputs) ? timelineInputs : [];
  const indexOfTime = (time) => {
    const minutes = readTypedDecimal(time);
    return minutes === null ? -1 : inputs.findIndex((input) => input.time === minutes);
  };
  const first = indexOfTime(fromTime);
  const last = indexOfTime(toTime);
  if (first < 0 || last < 0) return failure(FILL_FAILURES.NOT_A_TIME_POINT);
  if (last < first) return failure(FILL_FAILURES.RANGE_REVERSED);
  const noCap = maxRate === undefined || maxRate === null || maxRate === '';
  const cap = noCap ? Infinity : readTypedDecimal(maxRate);
  if (cap === null || !(cap >= 0)) return failure(FILL_FAILURES.BAD_MAX_RATE);

  const { refDose } = model;
  const exponentials = modelExponentials(model);
  const sumOfAmplitudes = sumPartials(exponentials.map(({ amp }) => amp));
  const writes = [];
  const filled = inputs.map((input) => ({ ...input }));
  const write = (index, field, value) => {
    writes.push({ index, time: filled[index].time, field, value });
    filled[index][field] = value;
  };

  // The state at the first point with everything already entered, its own bolus included.
  const before = buildConcentrationCurve({ model, weightKg, infusionUnit, timelineInputs: inputs });
  if (!before.finite) return failure(FILL_FAILURES.OUT_OF_RANGE);
  const startSegment = before.segments[first];
  const existingBolus = parseDecimal(inputs[first].bolusMg) ?? 0;
  const reached = sumPartials(startSegment.partials);
  const bolus = { time: inputs[first].time, bolusMg: existingBolus, addedMg: 0, needed: reached < target };
  if (bolus.needed) {
    // The bolus field holds the whole dose of the point, so the existing bolus is part of it.
    const neededMg = ((target - sumPartials(startSegment.partialsBefore)) * weightKg * refDose) / sumOfAmplitudes;
    const written = roundSignificant(neededMg);
    if (written > existingBolus) {
      write(first, 'bolusMg', written);
      bolus.bolusMg = written;
      // Twelve digits drop the binary noise of the difference (19.9 − 5 is 14.9, not 14.899…).
      bolus.addedMg = Number((written - Math.max(existingBolus, 0)).toPrecision(12));
    }
  }
  let partials = addBolus(exponentials, startSegment.partialsBefore, bolus.bolusMg, weightKg, refDose);

  const unitRatePerRef = rateToMgKgMin(1, infusionUnit, weightKg) / refDose;
  const intervals = [];
  for (let n = first + 1; n <= last; n++) {
    const dt = inputs[n].time - inputs[n - 1].time;
    // The interval is steered to the target just before its end point's own bolus, which
    // the fill leaves in place: an existing bolus then lifts the curve and later intervals pause.
    const response = unitRateResponse(exponentials, dt) * unitRatePerRef;
    const exact = (target - freeDecay(exponentials, partials, dt)) / response;
    let rate = roundSignificant(exact);
    let status = 'hold';
    if (!(exact > 0)) {
      rate = 0;
      status = exact < 0 ? 'paused' : 'hold';
    } else if (exact > cap) {
      rate = cap;
      status = 'capped';
    } else if (rate > cap) {
      rate = cap;
    }
    write(n, 'perfRate', rate);
    intervals.push({ from: inputs[n - 1].time, to: inputs[n].time, rate, status });
    partials = advancePartials(exponentials, partials, dt, ratePerRefOf(rate, infusionUnit, weightKg, refDose));
    partials = addBolus(exponentials, partials, parseDecimal(inputs[n].bolusMg) ?? 0, weightKg, refDose);
  }
  // The fill's infusion ends with the range, unless a rate is already typed at the next point.
  if (last + 1 < inputs.length && !isTyped(inputs[last + 1].perfRate)) write(last + 1, 'perfRate', 0);

  // Points the fill steers to the target: the first when it needed a bolus, and every later one
  // whose interval was held, unless a bolus of its own lifts it.
  const after = buildConcentrationCurve({ model, weightKg, infusionUnit, timelineInputs: filled });
  const points = after.segments.slice(first, last + 1).map((segment, i) => ({
    time: segment.start,
    ngMl: sumPartials(segment.partials),
    steered: i === 0 ? bolus.needed : intervals[i - 1].status === 'hold' && !segment.bolusGiven,
  }));
  const steeredPoints = points.filter((point) => point.steered);
  const largestDeviationNgMl = steeredPoints.length
    ? Math.max(...steeredPoints.map((point) => Math.abs(point.ngMl - target)))
    : null;
  return {
    ok: true,
    writes,
    timelineInputs: filled,
    bolus,
    intervals,
    paused: intervals.filter((i) => i.status === 'paused').map(({ from, to }) => ({ from, to })),
    capped: intervals.filter((i) => i.status === 'capped').map(({ from, to }) => ({ from, to })),
    points,
    largestDeviationNgMl,
    lowest: lowestConcentration(after, inputs[first].time, inputs[last].time),
  };
}

// The time point a time field steps to with Up (+1) or Down (-1): the next grid time above or
// below the one typed, staying at the first or last; the first time when nothing is typed.
export function steppedTimePoint(times, typedText, direction) {
  if (times.length === 0) return null;
  const typed = readTypedDecimal(typedText);
  if (typed === null) return times[0];
  if (direction > 0) return times.find((time) => time > typed) ?? times[times.length - 1];
  return times.findLast((time) => time < typed) ?? times[0];
}
