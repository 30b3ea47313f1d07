// A reference plan's concentrations on the current plan's time axis. The reference is computed
// from its own weight, unit and grid and only read at the current plan's time points, on its
// continuous curve: its boluses count at their own times whatever the two grids are, and at a
// time point both plans share the figure is the one the reference shows when opened in place.
// Past the reference's own end there is nothing to read, so a shorter reference ends there.
import { MODEL_LIST, roundConcentration } from './pkCore.js';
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
