// The bedside dose calculator: a dialog that converts a bolus between mg and mg/kg and an
// infusion rate between mg/kg/h and µg/kg/min. It stands apart from the simulation: it reads the
// main weight field when it opens and writes nothing back.
import { CalculatorEngine, parseDecimal } from './pkCore.js';

const DEFAULT_CALC_WEIGHT_KG = 70;
const FADE_MS = 200;

// Each dose field, the field it fills, and how. The weight matters to the bolus pair only.
const CALC_PAIRS = Object.freeze({
  calcMg: Object.freeze({ partner: 'calcMgKg', decimals: 2, convert: (mg, w) => mg / w }),
  calcMgKg: Object.freeze({ partner: 'calcMg', decimals: 1, convert: (mgKg, w) => mgKg * w }),
  calcMgKgH: Object.freeze({
    partner: 'calcUgKgMin',
    decimals: 1,
    convert: (rate) => CalculatorEngine.mgKgHToMicrogKgMin(rate),
  }),
  calcUgKgMin: Object.freeze({
    partner: 'calcMgKgH',
    decimals: 2,
    convert: (rate) => CalculatorEngine.microgKgMinToMgKgH(rate),
  }),
});

// The dialog's weight: the number typed in its weight field; 70 when there is none or it is 0.
// A negative weight is used as it stands.
export function calculatorWeight(text) {
  const weight = parseDecimal(text);
  return weight === null || weight === 0 ? DEFAULT_CALC_WEIGHT_KG : weight;
}

// Fixed decimals, rounding the exact double value with halves away from zero (what toFixed
// does), never "-0.00" for a value that rounds to zero, and nothing for a value that overflowed.
export function formatFixed(value, decimals) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  const text = value.toFixed(decimals);
  return /^-0(\.0*)?$/.test(text) ? text.slice(1) : text;
}

// The text the partner of fieldId shows when fieldId holds typedText; '' empties it.
export function convertCalcField(fieldId, typedText, weightText) {
  const pair = CALC_PAIRS[fieldId];
  if (!pair) return null;
  const typed = parseDecimal(typedText);
  const text = typed === null ? '' : formatFixed(pair.convert(typed, calculatorWeight(weightText)), pair.decimals);
  return { partnerId: pair.partner, text };
}

function byId(id) {
  return typeof document === 'undefined' ? null : document.getElementById(id);
}

// Fade bookkeeping: a close that is still fading out must not hide a dialog reopened meanwhile,
// and an open still waiting for its frame must not show a dialog closed meanwhile.
let fadeTimer = null;
let cancelFadeFrame = null;

function cancelPendingFade() {
  if (fadeTimer !== null) clearTimeout(fadeTimer);
  if (cancelFadeFrame !== null) cancelFadeFrame();
  fadeTimer = null;
  cancelFadeFrame = null;
}

// Runs callback at the next frame; returns how to cancel it.
function nextFrame(callback) {
  if (typeof requestAnimationFrame === 'function') {
    const id = requestAnimationFrame(callback);
    return () => cancelAnimationFrame(id);
  }
  const id = setTimeout(callback, 16);
  return () => clearTimeout(id);
}

function openCalculator() {
  const modal = byId('modalCalc');
  const weightField = byId('calcWeight');
  const mainWeight = byId('patientWeight');
  if (weightField) {
    const copied = mainWeight ? String(mainWeight.value ?? '') : '';
    weightField.value = copied === '' ? String(DEFAULT_CALC_WEIGHT_KG) : copied;
  }
  if (!modal) return;
  cancelPendingFade();
  modal.classList.remove('hidden');
  // Let the browser lay out the now-displayed overlay at opacity 0 so the change fades.
  void modal.offsetWidth;
  cancelFadeFrame = nextFrame(() => {
    cancelFadeFrame = null;
    modal.classList.remove('opacity-0');
  });
}

function closeCalculator() {
  const modal = byId('modalCalc');
  if (!modal || modal.classList.contains('hidden')) return;
  cancelPendingFade();
  modal.classList.add('opacity-0');
  fadeTimer = setTimeout(() => {
    fadeTimer = null;
    modal.classList.add('hidden');
  }, FADE_MS);
}

function onDoseInput(event) {
  const field = event.currentTarget;
  const result = convertCalcField(field.id, field.value, byId('calcWeight')?.value ?? '');
  const partner = result && byId(result.partnerId);
  // Set programmatically: no input event, so the partner does not convert back.
  if (partner) partner.value = result.text;
}

export function initCalculatorUI() {
  byId('btnOpenCalc')?.addEventListener('click', openCalculator);
  byId('btnCloseCalc')?.addEventListener('click', closeCalculator);
  const modal = byId('modalCalc');
  modal?.addEventListener('click', (event) => {
    if (event.target === modal) closeCalculator();
  });
  for (const id of Object.keys(CALC_PAIRS)) byId(id)?.addEventListener('input', onDoseInput);
}
