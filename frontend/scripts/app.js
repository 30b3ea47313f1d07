// Start-up and wiring of the main window: runs the start-up sequence once the document is
// parsed, hands the views to the simulation state and attaches every control's handler once.
// The window's own small presentation operations (version label, duration texts, mode-button
// looks, weight warning, overflow notice, integer-only fields) live here too.
import { APP_VERSION, MODES } from './pkCore.js';
import {
  state,
  setViews,
  setMode,
  rebuildTimeline,
  resetTimeline,
  readPositiveInt,
  updateSimulation,
  MAX_TIMESPAN_COUNT,
} from './simulationState.js';
import { initI18n, t, getCurrentLang } from './i18n.js';
import { applyTheme, getStoredTheme, onThemeApplied } from './theme.js';
import { initChart, updateChartSeries, relabelChart, refreshChartTheme } from './chartManager.js';
import {
  renderTimelineGrid,
  updateTimelineGridStyles,
  clearTimelineGridFields,
  attachTimelineGridHandler,
} from './timelineGrid.js';
import { renderDataTable } from './dataTable.js';
import { triggerExport } from './csvExport.js';
import { initCalculatorUI } from './calculator.js';

const hasDocument = typeof document !== 'undefined';

function byId(id) {
  return hasDocument ? document.getElementById(id) : null;
}

function keyedElement(key) {
  return hasDocument ? document.querySelector(`[data-i18n="${key}"]`) : null;
}

function setText(element, text) {
  if (element) element.textContent = text;
}

export function updateVersionDisplay() {
  setText(keyedElement('app.version'), t('app.version', { version: APP_VERSION }));
}

export function updateDynamicLabels() {
  const total = state.timerMin * state.timespanCount;
  setText(keyedElement('timeline.title'), t('timeline.title', { total }));
  setText(keyedElement('table.summary_title'), t('table.summary_title', { total }));
  setText(byId('totalTimespanDisplay'), t('patient.total_label', { total }));
}

// Both mode buttons always carry these; only the look classes below change.
export const MODE_BUTTON_BASE = ['px-4', 'py-1.5', 'rounded-full', 'text-xs', 'font-bold', 'transition-all', 'duration-200'];
export const MODE_LOOKS = Object.freeze({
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

export function showWeightWarning(visible) {
  byId('weightWarning')?.classList.toggle('hidden', !visible);
}

// Built in code, not in the catalogues, so that it reads right even when no catalogue loads.
export const OVERFLOW_NOTICE_TEXTS = Object.freeze({
  fr: '⚠️ Concentration hors des limites de calcul : vérifiez les doses saisies.',
  en: '⚠️ Concentration beyond the computable range: check the doses entered.',
  cn: '⚠️ 浓度超出可计算范围：请检查输入的剂量。',
});

export function overflowNoticeText(lang) {
  return Object.hasOwn(OVERFLOW_NOTICE_TEXTS, lang) ? OVERFLOW_NOTICE_TEXTS[lang] : OVERFLOW_NOTICE_TEXTS.fr;
}

export function showOverflowNotice(visible) {
  const notice = byId('overflowNotice');
  if (!notice) return;
  if (visible) notice.textContent = overflowNoticeText(getCurrentLang());
  notice.classList.toggle('hidden', !visible);
}

export function keepDigitsOnly(text) {
  return String(text).replace(/[^0-9]/g, '');
}

// Fields whose text the filter rewrote since their last "change". WebKit takes a text set by
// script as the field's committed text, so after a rewrite ("-3" becoming "3") it raises no
// "change" on Enter or when the field is left, and the shown value would never apply.
const rewrittenFields = new WeakSet();

export function enforceIntegerInput(field) {
  if (!field) return;
  field.addEventListener('input', () => {
    const digits = keepDigitsOnly(field.value);
    if (digits !== field.value) {
      field.value = digits;
      rewrittenFields.add(field);
    }
  });
}

// Runs `commit` on the field's "change", and also on Enter or on leaving the field when a
// rewrite by the filter swallowed that "change".
function onFieldCommit(field, commit) {
  field.addEventListener('change', (event) => {
    rewrittenFields.delete(field);
    commit(event);
  });
  const commitIfSwallowed = () => {
    if (!rewrittenFields.has(field)) return;
    rewrittenFields.delete(field);
    commit({ currentTarget: field });
  };
  field.addEventListener('blur', commitIfSwallowed);
  field.addEventListener('keydown', (event) => {
    // The engine's own "change" for Enter, if any, comes first and clears the mark.
    if (event.key === 'Enter') setTimeout(commitIfSwallowed, 0);
  });
}

function onIntervalChange(event) {
  const field = event.currentTarget;
  state.timerMin = readPositiveInt(field.value, state.timerMin);
  field.value = String(state.timerMin);
  rebuildTimeline();
}

function onIntervalCountChange(event) {
  const field = event.currentTarget;
  state.timespanCount = readPositiveInt(field.value, state.timespanCount, MAX_TIMESPAN_COUNT);
  field.value = String(state.timespanCount);
  rebuildTimeline();
}

async function onLanguageChange(event) {
  await initI18n(event.currentTarget.value);
  updateVersionDisplay();
  renderTimelineGrid();
  updateDynamicLabels();
  updateSimulation();
}

function onThemeChange(event) {
  applyTheme(event.currentTarget.value);
}

export function setupEventListeners() {
  attachTimelineGridHandler();
  byId('btnEsk')?.addEventListener('click', () => setMode(MODES.ESKETAMINE));
  byId('btnRac')?.addEventListener('click', () => setMode(MODES.RACEMIQUE));
  for (const id of ['patientName', 'patientWeight', 'infusionUnitSelect', 'chkDomino', 'chkClements', 'chkKamp']) {
    const control = byId(id);
    if (!control) continue;
    control.addEventListener('input', () => updateSimulation());
    control.addEventListener('change', () => updateSimulation());
  }
  byId('btnRaz')?.addEventListener('click', () => resetTimeline());
  byId('btnExportCSVNav')?.addEventListener('click', () => triggerExport());
  byId('btnExportCSV')?.addEventListener('click', () => triggerExport());
}

setViews({
  showWeightWarning,
  applyModeLooks,
  updateDynamicLabels,
  showOverflowNotice,
  updateChart: updateChartSeries,
  relabelChart,
  renderGrid: renderTimelineGrid,
  restyleGrid: updateTimelineGridStyles,
  clearGridFields: clearTimelineGridFields,
  renderTable: renderDataTable,
});
onThemeApplied(refreshChartTheme);

export async function startUp() {
  applyTheme(getStoredTheme());
  await initI18n();
  updateVersionDisplay();

  const selectLang = byId('selectLang');
  if (selectLang) {
    selectLang.value = getCurrentLang();
    selectLang.addEventListener('change', onLanguageChange);
  }
  const selectTheme = byId('selectTheme');
  if (selectTheme) {
    selectTheme.value = getStoredTheme();
    selectTheme.addEventListener('change', onThemeChange);
  }
  const timerInput = byId('timerInput');
  if (timerInput) {
    timerInput.value = String(state.timerMin);
    enforceIntegerInput(timerInput);
    onFieldCommit(timerInput, onIntervalChange);
  }
  const timespanInput = byId('timespanInput');
  if (timespanInput) {
    timespanInput.value = String(state.timespanCount);
    enforceIntegerInput(timespanInput);
    onFieldCommit(timespanInput, onIntervalCountChange);
  }

  initChart();
  renderTimelineGrid();
  updateDynamicLabels();
  initCalculatorUI();
  setupEventListeners();
  updateSimulation();
  // Tests and the host wait on this rather than on any placeholder text changing.
  document.documentElement.dataset.appReady = 'true';
}

if (hasDocument && typeof window !== 'undefined') {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startUp, { once: true });
  else startUp();
}
