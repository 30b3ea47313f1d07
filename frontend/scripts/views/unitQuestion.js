// The question asked when the infusion unit changes while rates are typed: convert them (with the
// first one as the example), keep the numbers, or cancel, which puts the selector back. With no
// typed rate, the change is made at once. A modal dialog like the window's others.
import { t } from '../platform/i18n.js';
import { byId } from '../platform/controls.js';
import { typedRates } from '../engine/rateConversion.js';
import { unitQuestionTexts } from '../format/unitChangeText.js';
import { state } from '../state/simulationState.js';
import { applyUnitChange, unitInForce } from '../state/unitChange.js';
import { closeDialogOn, modalDialog } from './dialogClosing.js';

const OVERLAY_ID = 'modalUnitQuestion';
let dialog = null;
// The change the open question is about: { fromUnit, toUnit }.
let pending = null;

function setText(id, text) {
  const element = byId(id);
  if (element) element.textContent = text;
}

function answer(choice) {
  const overlay = byId(OVERLAY_ID);
  const change = pending;
  if (!change || !overlay) return;
  pending = null;
  overlay.classList.add('hidden');
  dialog?.closed();
  if (choice === 'cancel') {
    const select = byId('infusionUnitSelect');
    if (select) select.value = change.fromUnit;
    return;
  }
  applyUnitChange({ ...change, convert: choice === 'convert' });
}

function ask(change, rate) {
  const overlay = byId(OVERLAY_ID);
  if (!overlay) {
    applyUnitChange({ ...change, convert: false });
    return;
  }
  const texts = unitQuestionTexts({ rate, ...change, weightKg: state.simulatedWith.weightKg }, t);
  setText('unitQuestionTitle', texts.title);
  setText('unitQuestionText', texts.text);
  setText('btnUnitConvert', texts.convert);
  setText('btnUnitKeep', texts.keep);
  setText('btnUnitCancel', texts.cancel);
  pending = change;
  overlay.classList.remove('hidden');
  dialog.opened();
}

function onUnitChange(event) {
  const toUnit = event.currentTarget.value;
  const fromUnit = unitInForce();
  if (pending) return;
  if (toUnit === fromUnit) return;
  const [first] = typedRates(state.timelineInputs);
  if (first === undefined) applyUnitChange({ fromUnit, toUnit, convert: false });
  else ask({ fromUnit, toUnit }, first);
}

export function unitQuestionOpen() {
  return pending !== null;
}

export function attachUnitQuestion() {
  const select = byId('infusionUnitSelect');
  const overlay = byId(OVERLAY_ID);
  if (!select) return;
  if (overlay) {
    dialog = modalDialog({ overlay, box: overlay.firstElementChild, title: byId('unitQuestionTitle'), close: () => answer('cancel') });
    closeDialogOn({ overlay }, () => answer('cancel'));
    byId('btnUnitConvert')?.addEventListener('click', () => answer('convert'));
    byId('btnUnitKeep')?.addEventListener('click', () => answer('keep'));
    byId('btnUnitCancel')?.addEventListener('click', () => answer('cancel'));
  }
  // "input" and "change" both come with one choice: the first one acts, the second finds the
  // unit already in force or the question open.
  select.addEventListener('input', onUnitChange);
  select.addEventListener('change', onUnitChange);
}
