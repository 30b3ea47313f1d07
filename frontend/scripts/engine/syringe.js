// Syringe arithmetic at the bedside: the volume of a bolus, the pump rate of an infusion, how
// long a syringe lasts, and how to dilute a stock. Inputs may be numbers or typed texts (their
// leading decimal number). A quantity that cannot be given (no concentration, a concentration of
// 0 or below, a negative dose) is null, never Infinity or NaN, so no figure is ever shown for it.
import { INFUSION_UNITS, MODES, readTypedDecimal } from './pkCore.js';

export const DEFAULT_SYRINGE_ML = 50;

// The quick choices of syringe concentration: the marketed strengths of each drug form and the
// usual dilutions (the drug form of a dilution is whichever was diluted).
export const SYRINGE_CONCENTRATIONS = Object.freeze([
  Object.freeze({ key: 'racemic_10', form: MODES.RACEMIQUE, kind: 'stock', mgPerMl: 10 }),
  Object.freeze({ key: 'racemic_50', form: MODES.RACEMIQUE, kind: 'stock', mgPerMl: 50 }),
  Object.freeze({ key: 'esketamine_5', form: MODES.ESKETAMINE, kind: 'stock', mgPerMl: 5 }),
  Object.freeze({ key: 'esketamine_25', form: MODES.ESKETAMINE, kind: 'stock', mgPerMl: 25 }),
  Object.freeze({ key: 'dilution_1', form: null, kind: 'dilution', mgPerMl: 1 }),
  Object.freeze({ key: 'dilution_2', form: null, kind: 'dilution', mgPerMl: 2 }),
]);

// Decimals shown for each figure (fixed, as the calculator shows its conversions): hundredths
// of a millilitre are what a 1 mL syringe and a syringe pump can be set to.
export const SYRINGE_DECIMALS = Object.freeze({ bolusMl: 2, rateMlH: 2, stockMl: 2, diluentMl: 2 });

function positive(value) {
  const number = readTypedDecimal(value);
  return number !== null && number > 0 ? number : null;
}

function notNegative(value) {
  const number = readTypedDecimal(value);
  return number !== null && number >= 0 ? number : null;
}

// A quotient of two huge or tiny inputs may overflow; that is no figure either.
function finiteOrNull(value) {
  return Number.isFinite(value) ? value : null;
}

// mL to draw for a bolus of bolusMg at concMgPerMl.
export function bolusVolumeMl(bolusMg, concMgPerMl) {
  const dose = notNegative(bolusMg);
  const conc = positive(concMgPerMl);
  if (dose === null || conc === null) return null;
  return finiteOrNull(dose / conc);
}

// The rate in mg/h for the whole patient; per-kg units need a weight above 0. Unknown unit
// codes are mg/kg/h, as everywhere else.
export function rateMgPerHour(rate, infusionUnit, weightKg) {
  const value = notNegative(rate);
  if (value === null) return null;
  if (infusionUnit === INFUSION_UNITS.MG_H) return value;
  const weight = positive(weightKg);
  if (weight === null) return null;
  if (infusionUnit === INFUSION_UNITS.MCG_KG_MIN) return finiteOrNull((value * weight * 60) / 1000);
  return finiteOrNull(value * weight);
}

// Pump setting in mL/h for a rate in the given unit.
export function pumpRateMlPerHour(rate, infusionUnit, weightKg, concMgPerMl) {
  const mgPerHour = rateMgPerHour(rate, infusionUnit, weightKg);
  const conc = positive(concMgPerMl);
  if (mgPerHour === null || conc === null) return null;
  return finiteOrNull(mgPerHour / conc);
}

// Minutes a syringe of syringeMl lasts at rateMlPerHour; null when it is never emptied (no
// flow) or there is no syringe volume.
export function syringeDurationMin(rateMlPerHour, syringeMl = DEFAULT_SYRINGE_ML) {
  const rate = positive(rateMlPerHour);
  const volume = positive(syringeMl);
  if (rate === null || volume === null) return null;
  return finiteOrNull((volume / rate) * 60);
}

// Whole hours and minutes, to the nearest minute (285.7 min is 4 h 46 min).
export function hoursAndMinutes(minutes) {
  if (typeof minutes !== 'number' || !Number.isFinite(minutes) || minutes < 0) return null;
  const total = Math.round(minutes);
  return { hours: Math.floor(total / 60), minutes: total % 60 };
}

// mL of stock and of diluent for volumeMl at wantedMgPerMl; null when it cannot be made (no
// volume, a concentration of 0 or below, or one above the stock's).
export function dilution(wantedMgPerMl, volumeMl, stockMgPerMl) {
  const wanted = positive(wantedMgPerMl);
  const volume = positive(volumeMl);
  const stock = positive(stockMgPerMl);
  if (wanted === null || volume === null || stock === null || wanted > stock) return null;
  const stockMl = finiteOrNull((wanted * volume) / stock);
  if (stockMl === null) return null;
  return { stockMl, diluentMl: volume - stockMl };
}
