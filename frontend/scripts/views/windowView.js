// The main window's own presentation: the version label, the three total-duration texts, the
// looks of the two mode buttons, the names of the model cards' buttons, the weight warning and
// the out-of-range notice over the chart.
import { APP_VERSION, MODES, MODEL_LIST } from '../engine/pkCore.js';
import { state } from '../state/simulationState.js';
import { t, getCurrentLang, labelElement } from '../platform/i18n.js';
import { byId } from '../platform/controls.js';


function keyedElement(key) {
  return typeof document === 'undefined' ? null : document.querySelector(`[data-i18n="${key}"]`);
}

function setText(element, text) {
  if (element) element.textContent = text;
}

export function updateVersionDisplay() {
  setText(keyedElement('app.version'), t('app.version', { version: APP_VERSION }));
}

// Each model's information button, named after its key (btnInfoDomino for domino).
export const infoButtonIdOf = (key) => `btnInfo${key[0].toUpperCase()}${key.slice(1)}`;

// Named with its model ("About the Kamp (2020) model") in every language from the start; the card
// itself loads on first use.
export function nameModelInfoButtons() {
  for (const { key, model } of MODEL_LIST) {
    const button = byId(infoButtonIdOf(key));
    if (!button) continue;
    button.dataset.i18nParamModel = model.name;
    labelElement(button);
  }
}

export function updateDynamicLabels() {
  const total = state.timerMin * state.timespanCount;
  setText(keyedElement('timeline.title'), t('timeline.title', { total }));
  setText(keyedElement('table.summary_title'), t('table.summary_title', { total }));
  setText(byId('totalTimespanDisplay'), t('patient.total_label', { total }));
}

// Both mode buttons always carry these; only the look classes below change.
const MODE_BUTTON_BASE = ['px-4', 'py-1.5', 'rounded-full', 'text-xs', 'font-bold', 'transition-all', 'duration-200'];
const MODE_LOOKS = Object.freeze({
  esketamine: ['bg-amber-500', 'text-slate-950', 'shadow-lg', 'shadow-amber-500/30'],
  racemique: ['bg-fuchsia-500', 'text-slate-950', 'shadow-lg', 'shadow-fuchsia-500/30'],
  inactive: ['bg-transparent', 'text-[var(--text-3)]', 'hover:text-[var(--text-1)]'],
});
const ALL_LOOK_CLASSES = [...new Set(Object.values(MODE_LOOKS).flat())];

function setLook(button, look) {
  if (!button) return;
  button.classList.remove(...ALL_LOOK_CLASSES);
  button.classList.add(...MODE_BUTTON_BASE, ...look);
}

export function applyModeLooks(mode) {
  const racemic = mode === MODES.RACEMIQUE;
  setLook(byId('btnEsk'), racemic ? MODE_LOOKS.inactive : MODE_LOOKS.esketamine);
  setLook(byId('btnRac'), racemic ? MODE_LOOKS.racemique : MODE_LOOKS.inactive);
}

// kind: how the weight field was read ('typed'; 'empty' or 'invalid', 70 kg used instead). A
// text that is not a weight is marked invalid; either way the field says that 70 kg is used.
const WEIGHT_NOTES = Object.freeze({ empty: 'patient.weight_default', invalid: 'patient.weight_invalid' });

export function showWeightWarning(visible, kind = 'typed') {
  byId('weightWarning')?.classList.toggle('hidden', !visible);
  const field = byId('patientWeight');
  const note = byId('weightNote');
  if (!field || !note) return;
  const key = WEIGHT_NOTES[kind];
  note.hidden = !key;
  note.classList.toggle('field-error', kind === 'invalid');
  if (key) {
    note.dataset.i18n = key;
    note.textContent = t(key);
    field.setAttribute('aria-describedby', note.id);
  } else {
    delete note.dataset.i18n;
    note.textContent = '';
    field.removeAttribute('aria-describedby');
  }
  if (kind === 'invalid') field.setAttribute('aria-invalid', 'true');
  else field.removeAttribute('aria-invalid');
}

// Built in code, not in the catalogues, so that it reads right even when no catalogue loads.
const OVERFLOW_NOTICE_TEXTS = Object.freeze({
  fr: '⚠️ Concentration hors des limites de calcul : vérifiez les doses saisies.',
  en: '⚠️ Concentration beyond the computable range: check the doses entered.',
  cn: '⚠️ 浓度超出可计算范围：请检查输入的剂量。',
});

// A language with no text of its own gets the French one, as the built-in document texts are.
export function overflowNoticeText(lang) {
  return Object.hasOwn(OVERFLOW_NOTICE_TEXTS, lang) ? OVERFLOW_NOTICE_TEXTS[lang] : OVERFLOW_NOTICE_TEXTS.fr;
}

export function showOverflowNotice(visible) {
  const notice = byId('overflowNotice');
  if (!notice) return;
  if (visible) notice.textContent = overflowNoticeText(getCurrentLang());
  notice.classList.toggle('hidden', !visible);
}

// The reference plan's controls and notice: the button that removes it is shown while there is
// one, and a notice says when its form differs, since the zones drawn are the current plan's.
export function showReferenceControls(shown) {
  const clear = byId('btnCompareClear');
  if (clear) clear.hidden = !shown;
  const notice = byId('referenceNotice');
  if (!notice) return;
  const differs = Boolean(shown?.formsDiffer);
  notice.textContent = differs ? t('models.reference_forms_differ', { name: shown.label }) : '';
  notice.hidden = !differs;
}
