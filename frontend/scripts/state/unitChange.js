// A change of the infusion unit as one edit: with the typed rates converted into the new unit,
// or kept as numbers. The unit itself lives in its selector, which already shows the new one.
import { withConvertedRates } from '../engine/rateConversion.js';
import { state, updateSimulation } from './simulationState.js';

// The unit the plan's rates were last computed in: what a change of the selector changes from.
export function unitInForce() {
  return state.simulatedWith.infusionUnit;
}

// convert: true to turn every typed rate into the new unit for the weight in force, false to keep
// the numbers. One update follows, so the change is one step of the undo history.
export function applyUnitChange({ fromUnit, toUnit, convert }) {
  if (convert && fromUnit !== toUnit) {
    const weightKg = state.simulatedWith.weightKg;
    state.timelineInputs = withConvertedRates(state.timelineInputs, fromUnit, toUnit, weightKg);
  }
  updateSimulation();
}
