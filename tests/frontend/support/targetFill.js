// The worked example of reach and hold: Kamp held at 150 ng/mL from 0 to 300 min at 70 kg.
import { PK_MODELS } from '../../../frontend/scripts/engine/pkCore.js';
import { computeTargetFill } from '../../../frontend/scripts/engine/targetFill.js';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';

export function workedExampleFill(overrides = {}) {
  return computeTargetFill({
    model: PK_MODELS.KAMP,
    weightKg: 70,
    infusionUnit: 'mg_kg_h',
    timelineInputs: buildTimelineInputs(5, 60),
    targetNgMl: 150,
    fromTime: 0,
    toTime: 300,
    ...overrides,
  });
}
