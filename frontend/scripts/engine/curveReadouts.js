// Bedside readouts of one model's continuous curve: the peak, the time in each effect zone, when
// the concentration falls below a level after the last dose, and the 50 % decrement time after
// the last dose. Each comes from the closed form of the curve between time points, so the
// figures hold between grid points too. Pure: the same inputs as the solver, plus the zones.
import { advancePartials, readTypedDecimal, sumPartials, thresholdsOf } from './pkCore.js';
import {
  buildConcentrationCurve,
  evaluateSegment,
  freeDecayTimeTo,
  segmentLevelCrossings,
  segmentTurningPoints,
} from './concentrationCurve.js';

function intervalsOf(curve) {
  return curve.segments.slice(0, -1).map((segment) => ({ segment, length: segment.end - segment.start }));
}

// Highest concentration on the timeline, the earliest time it is reached; null when nothing
// was given. A bolus peaks at its own time point; an infusion may peak between two points.
export function peakConcentration(curve) {
  if (!curve.finite || curve.segments.length === 0) return null;
  let best = { ngMl: -Infinity, timeMin: 0 };
  const consider = (ngMl, timeMin) => {
    if (ngMl > best.ngMl) best = { ngMl, timeMin };
  };
  for (const { segment, length } of intervalsOf(curve)) {
    consider(evaluateSegment(curve, segment, 0), segment.start);
    for (const tau of segmentTurningPoints(segment)) {
      consider(evaluateSegment(curve, segment, tau), segment.start + tau);
    }
    consider(evaluateSegment(curve, segment, length), segment.end);
  }
  const last = curve.segments[curve.segments.length - 1];
  consider(sumPartials(last.partials), last.start);
  return best.ngMl > 0 ? best : null;
}

// Lowest concentration on [fromTime, toTime], the earliest time it occurs; the value just
// before a time point's bolus counts, since the patient passes through it.
export function lowestConcentration(curve, fromTime, toTime) {
  if (!curve.finite) return null;
  let best = null;
  const consider = (ngMl, timeMin) => {
    if (best === null || ngMl < best.ngMl) best = { ngMl, timeMin };
  };
  for (const { segment, length } of intervalsOf(curve)) {
    if (segment.start < fromTime || segment.end > toTime) continue;
    consider(evaluateSegment(curve, segment, 0), segment.start);
    for (const tau of segmentTurningPoints(segment)) {
      consider(evaluateSegment(curve, segment, tau), segment.start + tau);
    }
    consider(evaluateSegment(curve, segment, length), segment.end);
  }
  if (best === null) {
    // A range of one point: only that point's own value.
    const point = curve.segments.find((s) => s.start === fromTime);
    if (point) consider(sumPartials(point.partials), point.start);
  }
  return best;
}

function zoneIndexOf(zones, ngMl) {
  for (let i = zones.length - 1; i > 0; i--) if (ngMl >= zones[i].min) return i;
  return 0;
}

// Minutes spent in each zone between the first and the last time point, zones in ascending
// order. An interval whose lowest and highest values share a zone lies wholly in it; any other
// is cut at every crossing of a zone edge, and each piece is placed by its midpoint.
export function timeInZones(curve, zones) {
  if (!curve.finite) return null;
  const minutes = zones.map(() => 0);
  const edges = zones.slice(1).map((zone) => zone.min);
  for (const { segment, length } of intervalsOf(curve)) {
    const { values } = segment.shape;
    const lowestZone = zoneIndexOf(zones, Math.min(...values));
    if (lowestZone === zoneIndexOf(zones, Math.max(...values))) {
      minutes[lowestZone] += length;
      continue;
    }
    const cuts = [0, length];
    for (const level of edges) cuts.push(...segmentLevelCrossings(segment, level));
    cuts.sort((a, b) => a - b);
    for (let i = 0; i + 1 < cuts.length; i++) {
      const width = cuts[i + 1] - cuts[i];
      if (width <= 0) continue;
      const middle = evaluateSegment(curve, segment, cuts[i] + width / 2);
      minutes[zoneIndexOf(zones, middle)] += width;
    }
  }
  return zones.map((zone, i) => ({ zoneKey: zone.zoneKey, min: zone.min, max: zone.max, minutes: minutes[i] }));
}

// The end of the last dose: the latest bolus, or the end of the last interval that is infused.
export function lastDoseTime(curve) {
  let last = null;
  for (const segment of curve.segments) {
    if (segment.bolusGiven) last = Math.max(last ?? segment.start, segment.start);
    if (segment.ratePerRef > 0) last = Math.max(last ?? segment.end, segment.end);
  }
  return last;
}

function partialsAt(curve, time) {
  const segment = curve.segments.find((s) => s.start <= time && time < s.end) ?? curve.segments.at(-1);
  return advancePartials(curve.exponentials, segment.partials, time - segment.start, segment.ratePerRef);
}

// When the concentration is below thresholdNgMl after the last dose: from the last dose on no
// drug is added, so the curve only falls and the crossing is unique, on the timeline or after
// its end. timeMin is on the timeline's clock; afterLastDoseMin counts from the last dose.
// A concentration already at or below the level when the last dose ends gives 0 minutes.
// Null times mean "not reached": nothing given, or a level the curve never gets under.
export function timeBelowAfterLastDose(curve, thresholdNgMl) {
  const lastDose = curve.finite ? lastDoseTime(curve) : null;
  if (lastDose === null || !(thresholdNgMl > 0)) {
    return { thresholdNgMl, lastDoseMin: lastDose, timeMin: null, afterLastDoseMin: null, beyondTimeline: false };
  }
  const tau = freeDecayTimeTo(curve.exponentials, partialsAt(curve, lastDose), thresholdNgMl);
  if (tau === null) {
    return { thresholdNgMl, lastDoseMin: lastDose, timeMin: null, afterLastDoseMin: null, beyondTimeline: false };
  }
  const timeMin = lastDose + tau;
  return {
    thresholdNgMl,
    lastDoseMin: lastDose,
    timeMin,
    afterLastDoseMin: tau,
    beyondTimeline: timeMin > curve.endTime,
  };
}

// Minutes for the concentration to fall by `fraction` (0.5: to half) from the end of the last
// dose, the moment the bedside question is asked about: counted from the timeline's end instead,
// a stop well before it would show only the slow terminal fall. fromMin is on the timeline's
// clock; minutes is null when there is nothing to fall from.
export function decrementAfterLastDose(curve, fraction = 0.5) {
  const from = curve.finite ? lastDoseTime(curve) : null;
  if (from === null || !(fraction > 0 && fraction < 1)) return { fromMin: from, minutes: null };
  const partials = partialsAt(curve, from);
  const start = sumPartials(partials);
  if (!(start > 0)) return { fromMin: from, minutes: null };
  return { fromMin: from, minutes: freeDecayTimeTo(curve.exponentials, partials, start * (1 - fraction)) };
}

export function zonesOfMode(mode) {
  return thresholdsOf(mode).zones;
}

// The default "below" level: the lower edge of the mode's analgesia zone.
export function defaultThresholdNgMl(mode) {
  return zonesOfMode(mode).find((zone) => zone.zoneKey === 'analgesia').min;
}

// Every readout of one model. thresholdNgMl (a number or the typed text) defaults to the mode's
// analgesia edge, also when it holds no number. Returns null when the inputs overflow a double.
export function curveReadouts({ model, weightKg, infusionUnit, timelineInputs, mode, thresholdNgMl }) {
  const curve = buildConcentrationCurve({ model, weightKg, infusionUnit, timelineInputs });
  if (!curve.finite) return null;
  const level = readTypedDecimal(thresholdNgMl) ?? defaultThresholdNgMl(mode);
  return {
    peak: peakConcentration(curve),
    zones: timeInZones(curve, zonesOfMode(mode)),
    below: timeBelowAfterLastDose(curve, level),
    decrement50: decrementAfterLastDose(curve, 0.5),
  };
}
