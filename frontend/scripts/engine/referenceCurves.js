// A reference plan's concentrations on the current plan's time axis. The reference is computed
// from its own weight, unit and grid and only read at the current plan's time points, on its
// continuous curve: its boluses count at their own times whatever the two grids are, and at a
// time point both plans share the figure is the one the reference shows when opened in place.
// Past the reference's own end there is nothing to read, so a shorter reference ends there.
import { MODEL_LIST, processTimelineEvents, convertRate, parseDecimal, roundConcentration } from './pkCore.js';
import { buildConcentrationCurve, concentrationAt } from './concentrationCurve.js';

export function endTimeOf(timelineInputs) {
  return timelineInputs.length ? timelineInputs[timelineInputs.length - 1].time : 0;
}

// reference: { weightKg, infusionUnit, timelineInputs }; modelKeys: the models to draw (those
// switched on in the current plan); times: the current plan's time points.
// Returns [{ key, model, points: [{ time, cp }] }] in display order; cp is null where the
// reference overflows, as in the current plan's own series.
export function referenceSeries(reference, modelKeys, times) {
  const end = endTimeOf(reference.timelineInputs);
  const shownTimes = times.filter((time) => time <= end);
  return MODEL_LIST.filter(({ key }) => modelKeys.includes(key)).map(({ key, model }) => {
    const curve = buildConcentrationCurve({
      model,
      weightKg: reference.weightKg,
      infusionUnit: reference.infusionUnit,
      timelineInputs: reference.timelineInputs,
    });
    const points = shownTimes.map((time) => ({
      time,
      cp: curve.finite ? roundConcentration(concentrationAt(curve, time)) : null,
    }));
    return { key, model, points };
  });
}

// The reference's doses on the current plan's time points, for the dose strip.
// boluses[i]: the mg of the reference's boluses nearest time point i, null where there is none;
// a bolus after the current end is cut with the rest. rates[i]: the reference's rate over the
// interval that ends at point i (at point 0, the rate it starts with), as its mean over that
// interval, so that on a finer grid the rate changes inside it keep their dose; null past the
// reference's end. Rates are in the current plan's unit, for the reference's own weight.
export function referenceDoses(reference, times, unit) {
  const events = processTimelineEvents(reference.timelineInputs);
  const end = endTimeOf(reference.timelineInputs);
  // Its rate over each of its own intervals, the one ending at event j, in the current unit.
  const own = events.map(({ infusionRate }) => convertRate(infusionRate, reference.infusionUnit, unit, reference.weightKg));
  const meanOver = (from, to) => {
    let dose = 0;
    for (let j = 1; j < events.length; j++) {
      const overlap = Math.min(to, events[j].time) - Math.max(from, events[j - 1].time);
      if (overlap > 0) dose += overlap * own[j];
    }
    return dose / (to - from);
  };
  const rates = times.map((time, i) => {
    if (time > end) return null;
    if (i === 0) return own[0] ?? 0;
    // The rate that covers the whole interval is taken as it is, so a plain rate is never
    // turned into a near figure by the division.
    const covering = events.findIndex((event, j) => j > 0 && events[j - 1].time <= times[i - 1] && event.time >= time);
    return covering > 0 ? own[covering] : meanOver(times[i - 1], time);
  });
  const boluses = times.map(() => null);
  const last = times.length - 1;
  for (const { time, bolusMg } of events) {
    const mg = parseDecimal(bolusMg);
    if (!(mg > 0) || last < 0 || time > times[last]) continue;
    let nearest = 0;
    for (let i = 1; i <= last; i++) if (Math.abs(times[i] - time) < Math.abs(times[nearest] - time)) nearest = i;
    boluses[nearest] = (boluses[nearest] ?? 0) + mg;
  }
  return { boluses, rates };
}
