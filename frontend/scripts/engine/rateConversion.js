// The typed rates of a plan in another infusion unit, through the engine's one rate conversion
// (convertRate), for the weight they are given to.
import { convertRate } from './pkCore.js';

// Rates typed above 0, in time order: those a change of unit reinterprets (0 and a stop read
// the same in every unit).
export function typedRates(timelineInputs) {
  return (Array.isArray(timelineInputs) ? timelineInputs : [])
    .map((entry) => entry.perfRate)
    .filter((rate) => typeof rate === 'number' && Number.isFinite(rate) && rate > 0);
}

// A rate in another unit, without the binary rounding noise of the division (0.3 mg/kg/h is
// 5 µg/kg/min, not 4.999999999999999): twelve significant digits, far below any pump's step.
export function convertedRate(rate, fromUnit, toUnit, weightKg) {
  const value = convertRate(rate, fromUnit, toUnit, weightKg);
  return Number(value.toPrecision(12));
}

// The entries with every typed rate above 0 in the new unit; the others as they are.
export function withConvertedRates(timelineInputs, fromUnit, toUnit, weightKg) {
  return timelineInputs.map((entry) => {
    const rate = entry.perfRate;
    if (!(typeof rate === 'number' && Number.isFinite(rate) && rate > 0)) return entry;
    return { ...entry, perfRate: convertedRate(rate, fromUnit, toUnit, weightKg) };
  });
}
