// The bedside dose calculator: a dialog that converts a bolus between mg and mg/kg and an
// infusion rate between mg/kg/h and µg/kg/min. It stands apart from the simulation: it reads the
// main weight field when it opens and writes nothing back.
import { CalculatorEngine, INFUSION_UNITS, readTypedDecimal } from '../engine/pkCore.js';
import {
  DEFAULT_SYRINGE_ML,
  SYRINGE_CONCENTRATIONS,
  SYRINGE_DECIMALS,
  bolusVolumeMl,
  dilution,
  pumpRateMlPerHour,
  syringeDurationMin,
} from '../engine/syringe.js';
import { formatFixed, formatHoursMinutes } from '../format/figureFormat.js';
import { closeDialogOn, modalDialog } from './dialogClosing.js';
import { t } from '../platform/i18n.js';
import { byId } from '../platform/controls.js';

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
  const weight = readTypedDecimal(text);
  return weight === null || weight === 0 ? DEFAULT_CALC_WEIGHT_KG : weight;
}

// The text the partner of fieldId shows when fieldId holds typedText; '' empties it.
export function convertCalcField(fieldId, typedText, weightText) {
  const pair = CALC_PAIRS[fieldId];
  if (!pair) return null;
  const typed = readTypedDecimal(typedText);
  const text = typed === null ? '' : formatFixed(pair.convert(typed, calculatorWeight(weightText)), pair.decimals);
  return { partnerId: pair.partner, text };
}

// The syringe figures for what the dialog holds. The bolus and the rate are those of the field
// of each pair the user typed in last, so a converted partner's rounding never enters them.
//   { concText, bolusField, bolusText, rateField, rateText, weightText, syringeMlText, stockText }
// Returns the text of each output field; '' where no figure can be given.
export function syringeFigureTexts({
  concText,
  bolusField = 'calcMg',
  bolusText,
  rateField = 'calcMgKgH',
  rateText,
  weightText,
  syringeMlText,
  stockText,
}) {
  const weight = calculatorWeight(weightText);
  const typedBolus = readTypedDecimal(bolusText);
  const bolusMg = typedBolus === null ? null : bolusField === 'calcMgKg' ? typedBolus * weight : typedBolus;
  const unit = rateField === 'calcUgKgMin' ? INFUSION_UNITS.MCG_KG_MIN : INFUSION_UNITS.MG_KG_H;
  const rateMlH = pumpRateMlPerHour(rateText, unit, weight, concText);
  const syringeMl = readTypedDecimal(syringeMlText) ?? DEFAULT_SYRINGE_ML;
  const made = dilution(concText, syringeMl, stockText);
  return {
    calcBolusMl: bolusMg === null ? '' : formatFixed(bolusVolumeMl(bolusMg, concText), SYRINGE_DECIMALS.bolusMl),
    calcRateMlH: formatFixed(rateMlH, SYRINGE_DECIMALS.rateMlH),
    calcSyringeTime: formatHoursMinutes(syringeDurationMin(rateMlH, syringeMl)),
    calcStockMl: made ? formatFixed(made.stockMl, SYRINGE_DECIMALS.stockMl) : '',
    calcDiluentMl: made ? formatFixed(made.diluentMl, SYRINGE_DECIMALS.diluentMl) : '',
  };
}


const lastTyped = { bolus: 'calcMg', rate: 'calcMgKgH' };

function refreshSyringeFigures() {
  const value = (id) => byId(id)?.value ?? '';
  const texts = syringeFigureTexts({
    concText: value('calcConc'),
    bolusField: lastTyped.bolus,
    bolusText: value(lastTyped.bolus),
    rateField: lastTyped.rate,
    rateText: value(lastTyped.rate),
    weightText: value('calcWeight'),
    syringeMlText: value('calcSyringeMl'),
    stockText: value('calcStockConc'),
  });
  for (const [id, text] of Object.entries(texts)) {
    const output = byId(id);
    if (output) output.textContent = text;
  }
}

// The syringe concentration set in the dialog (mg/mL), for other views that show volumes.
export function syringeConcentrationText() {
  return byId('calcConc')?.value ?? '';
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

export function openCalculator() {
  const modal = byId('modalCalc');
  const weightField = byId('calcWeight');
  const mainWeight = byId('patientWeight');
  if (weightField) {
    const copied = mainWeight ? String(mainWeight.value ?? '') : '';
    weightField.value = copied === '' ? String(DEFAULT_CALC_WEIGHT_KG) : copied;
  }
  refreshSyringeFigures();
  if (!modal) return;
  cancelPendingFade();
  modal.classList.remove('is-closing');
  modal.classList.remove('hidden');
  calculatorDialog.opened();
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
  // Under reduced motion the style sheet hides a closing calculator at once.
  modal.classList.add('is-closing');
  modal.classList.add('opacity-0');
  calculatorDialog.closed();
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
  if (field.id === 'calcMg' || field.id === 'calcMgKg') lastTyped.bolus = field.id;
  else lastTyped.rate = field.id;
  refreshSyringeFigures();
}

const CHOICE_CLASS =
  'px-2 py-1 rounded-md text-[0.625rem] font-bold bg-[var(--btn-bg)] hover:bg-[var(--btn-bg-hover)] ' +
  'text-[var(--text-1)] border border-[var(--border-soft)] transition-colors';
const CHOICE_LABEL_KEYS = Object.freeze({ racemic: 'syringe.racemic', esketamine: 'syringe.esketamine', dilution: 'syringe.dilution' });

// The quick-choice button of a syringe concentration: its id (btnConcRacemic10 for racemic_10),
// the concentration it sets, the catalogue key of its name and the strength after it.
export function syringeChoice({ key, mgPerMl }) {
  const name = key.slice(0, key.indexOf('_'));
  return {
    id: `btnConc${name[0].toUpperCase()}${name.slice(1)}${mgPerMl}`,
    conc: String(mgPerMl),
    labelKey: CHOICE_LABEL_KEYS[name],
    strength: ` ${mgPerMl} mg/mL`,
  };
}

// One button for each quick choice of the table, so that what the dialog offers is the table.
function buildSyringeChoices() {
  const box = byId('syringeChoices');
  if (!box) return;
  box.replaceChildren(
    ...SYRINGE_CONCENTRATIONS.map((entry) => {
      const { id, conc, labelKey, strength } = syringeChoice(entry);
      const button = document.createElement('button');
      button.type = 'button';
      button.id = id;
      button.dataset.conc = conc;
      button.className = CHOICE_CLASS;
      const label = document.createElement('span');
      label.dataset.i18n = labelKey;
      label.textContent = t(labelKey);
      button.append(label, strength);
      button.addEventListener('click', onQuickConcentration);
      return button;
    }),
  );
}

function onQuickConcentration(event) {
  const field = byId('calcConc');
  if (!field) return;
  field.value = event.currentTarget.dataset.conc ?? '';
  refreshSyringeFigures();
}

let calculatorDialog = modalDialog({});

export function initCalculatorUI() {
  const overlay = byId('modalCalc');
  calculatorDialog = modalDialog({ overlay, box: overlay?.firstElementChild, title: byId('calcTitle'), closesOnEscape: false });
  byId('btnOpenCalc')?.addEventListener('click', openCalculator);
  closeDialogOn({ closeButton: byId('btnCloseCalc'), overlay: byId('modalCalc') }, closeCalculator);
  for (const id of Object.keys(CALC_PAIRS)) byId(id)?.addEventListener('input', onDoseInput);
  for (const id of ['calcConc', 'calcSyringeMl', 'calcStockConc', 'calcWeight']) {
    byId(id)?.addEventListener('input', refreshSyringeFigures);
  }
  buildSyringeChoices();
}
