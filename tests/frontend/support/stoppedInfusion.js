// An infusion stopped before the timeline's end: 70 kg, esketamine, 0.3 mg/kg/h typed at 0 min
// and 0 typed at 240 min on the default 5-minute grid. The stop silences the interval that ends
// at 240 min, so the last dosed interval ends at 235 min. The expected readouts come from the
// independent reference curve alone, by stepping along it.
import { PK_MODELS } from '../../../frontend/scripts/engine/pkCore.js';
import { firstTimeBelow, gridInputs, referenceCurve } from './concentrationReference.js';

export const STOPPED_INFUSION = Object.freeze({
  weightKg: 70,
  infusionUnit: 'mg_kg_h',
  mode: 'ESKETAMINE',
  timelineInputs: gridInputs(60, 5, { 0: { perfRate: 0.3 }, 48: { perfRate: 0 } }),
  thresholdNgMl: 50,
});

// { lastDoseMin, decrementMin, belowMin } for one model, by its PK_MODELS name.
export function stoppedInfusionExpected(modelName) {
  const { weightKg, infusionUnit, timelineInputs, thresholdNgMl } = STOPPED_INFUSION;
  const reference = referenceCurve({ model: PK_MODELS[modelName], weightKg, infusionUnit, timelineInputs });
  const from = reference.lastDose;
  return {
    lastDoseMin: from,
    decrementMin: firstTimeBelow(reference, from, reference.at(from) / 2) - from,
    belowMin: firstTimeBelow(reference, from, thresholdNgMl) - from,
  };
}
