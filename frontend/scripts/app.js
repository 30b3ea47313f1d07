// Start-up and wiring of the main window: runs the start-up sequence once the document is
// parsed, hands the views to the simulation state and attaches every control's handler once.
import { MODES } from './engine/pkCore.js';
import {
  setViews,
  setControlReader,
  setMode,
  resetTimeline,
  updateSimulation,
  MODEL_SERIES,
} from './state/simulationState.js';
import { initI18n, getCurrentLang } from './platform/i18n.js';
import { applyTheme, getStoredTheme, onThemeApplied } from './platform/theme.js';
import { applyTextSize, getStoredTextSize, onTextSizeApplied } from './platform/textSize.js';
import { initChart, updateChartSeries, relabelChart, refreshChartTheme, showReferenceCurves, drawChartNow } from './views/chartManager.js';
import {
  renderTimelineGrid,
  relabelTimelineGrid,
  updateTimelineGridStyles,
  clearTimelineGridFields,
  attachTimelineGridHandler,
} from './views/grid/timelineGrid.js';
import { renderDataTable } from './views/dataTable.js';
import { initDoseStrip, refreshDoseStripTheme, updateDoseStrip, drawDoseStripNow } from './views/doseStrip.js';
import { triggerExport } from './report/csvExport.js';
import { initReadoutsUI, renderReadouts } from './views/readoutsView.js';
import { isPrintShortcut } from './print/printShortcut.js';
import { lateFeature } from './platform/lateFeature.js';
import {
  updateVersionDisplay,
  updateDynamicLabels,
  applyModeLooks,
  showWeightWarning,
  showOverflowNotice,
  showReferenceControls,
  nameModelInfoButtons,
  infoButtonIdOf,
} from './views/windowView.js';
import { attachResolutionFields } from './views/resolutionFields.js';
import { askConfirmation } from './views/confirmDialog.js';
import { attachUnitQuestion } from './views/unitQuestion.js';
import {
  applyPlan,
  attachPlanHandlers,
  currentPlan,
  markPlanSaved,
  openPlanAtStart,
  requestPlanAtStart,
  setReplaceQuestion,
  REPLACE_QUESTION,
} from './plan/planSession.js';
import { attachUndoHandlers } from './plan/undoHistory.js';
import { attachRecovery, relabelRecoveryStatus, restoreAtStart } from './plan/recoverySession.js';
import { askRecovery, showRecoveryStatus } from './views/recoveryView.js';
import { byId, windowControls } from './platform/controls.js';
import { followStickyHeader } from './platform/stickyHeader.js';
import { attachSkipLinks } from './views/skipLinks.js';
import { attachPlanShortcuts } from './plan/planShortcuts.js';

const hasDocument = typeof document !== 'undefined';


async function onLanguageChange(event) {
  await initI18n(event.currentTarget.value);
  updateVersionDisplay();
  relabelTimelineGrid();
  updateDynamicLabels();
  relabelRecoveryStatus();
  updateSimulation();
}

function onThemeChange(event) {
  applyTheme(event.currentTarget.value);
}

function onTextSizeChange(event) {
  applyTextSize(event.currentTarget.value);
}

function setupEventListeners() {
  attachTimelineGridHandler();
  byId('btnEsk')?.addEventListener('click', () => setMode(MODES.ESKETAMINE));
  byId('btnRac')?.addEventListener('click', () => setMode(MODES.RACEMIQUE));
  // The patient's name enters no computation: its typing runs no update (the plan, the undo step
  // and the print read the field itself when they need it).
  // A change of unit asks first when rates are typed (unitQuestion.js).
  attachUnitQuestion();
  for (const id of ['patientWeight', ...MODEL_SERIES.map(({ switchId }) => switchId)]) {
    const control = byId(id);
    if (!control) continue;
    control.addEventListener('input', () => updateSimulation());
    control.addEventListener('change', () => updateSimulation());
  }
  byId('btnRaz')?.addEventListener('click', () => resetTimeline());
  byId('btnExportCSVNav')?.addEventListener('click', () => triggerExport());
  byId('btnExportCSV')?.addEventListener('click', () => triggerExport());
  setReplaceQuestion(() => askConfirmation(REPLACE_QUESTION));
  attachPlanHandlers();
  attachPlanShortcuts();
  attachSkipLinks();
  const undoAfterUpdate = attachUndoHandlers({ readPlan: currentPlan, applyPlan });
  const recoveryAfterUpdate = attachRecovery({ showStatus: showRecoveryStatus });
  setViews({
    planChanged: () => {
      undoAfterUpdate();
      recoveryAfterUpdate();
    },
  });
}

// The calculator, target mode, the model cards and the printed report are not part of the first
// frame: their modules load on first use, or once the page has drawn and is idle.
function lateFeatures() {
  // The module's set-up attaches its own handlers; act() is the use that loaded it.
  const setUp = (init, act) => (module) => {
    module[init]();
    return { act: () => module[act]() };
  };
  return [
    lateFeature(() => import('./views/calculator.js').then(setUp('initCalculatorUI', 'openCalculator')), [
      { target: byId('btnOpenCalc'), type: 'click' },
    ]),
    lateFeature(() => import('./views/targetView.js').then(setUp('initTargetUI', 'openTarget')), [
      { target: byId('btnTarget'), type: 'click' },
    ]),
    lateFeature(
      () =>
        import('./views/modelSourcesView.js').then((module) => {
          module.initModelSourcesUI();
          return { act: (trigger) => module.openSourceOf(trigger.target) };
        }),
      MODEL_SERIES.map(({ key }) => ({ target: byId(infoButtonIdOf(key)), type: 'click' })),
    ),
    lateFeature(() => import('./print/printReport.js').then(setUp('initPrintUI', 'printReport')), [
      { target: byId('btnPrint'), type: 'click' },
      { target: document, type: 'keydown', accepts: isPrintShortcut },
    ]),
  ];
}

// After the frame that shows the curves, then between frames.
function whenIdle(run) {
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(run, 0)));
}

// The readouts and the dose strip follow every update that rebuilds the table.
function renderTableAndReadouts(simulationData) {
  renderDataTable(simulationData);
  renderReadouts();
  updateDoseStrip();
}

setControlReader(windowControls);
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
  renderTable: renderTableAndReadouts,
  showReference: (shown) => {
    showReferenceCurves(shown);
    showReferenceControls(shown);
  },
});
onThemeApplied(refreshChartTheme);
onThemeApplied(refreshDoseStripTheme);
onTextSizeApplied(refreshChartTheme);
onTextSizeApplied(refreshDoseStripTheme);

async function startUp() {
  const planAtStart = requestPlanAtStart();
  applyTheme(getStoredTheme());
  applyTextSize(getStoredTextSize());
  followStickyHeader();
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
  const selectTextSize = byId('selectTextSize');
  if (selectTextSize) {
    selectTextSize.value = getStoredTextSize();
    selectTextSize.addEventListener('change', onTextSizeChange);
  }
  attachResolutionFields();

  initChart();
  initDoseStrip();
  renderTimelineGrid();
  updateDynamicLabels();
  const late = lateFeatures();
  initReadoutsUI();
  nameModelInfoButtons();
  setupEventListeners();
  updateSimulation();
  // The frame after start-up shows the first curves and doses, not the empty axes.
  drawChartNow();
  drawDoseStripNow();
  // The screen as started is the baseline for unsaved changes; a plan named at start replaces it.
  markPlanSaved();
  // A plan kept for recovery comes before the one named at start.
  await restoreAtStart({ ask: askRecovery });
  await openPlanAtStart(planAtStart);
  // Tests wait on this rather than on some text that start-up happens to change.
  document.documentElement.dataset.appReady = 'true';
  whenIdle(async () => {
    const loads = late.map((feature) => feature.ready().catch((error) => console.error('Module non chargé :', error)));
    await Promise.all(loads);
    // Tests that use a feature within one task wait on this.
    document.documentElement.dataset.lateFeaturesReady = 'true';
  });
}

if (hasDocument && typeof window !== 'undefined') {
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startUp, { once: true });
  else startUp();
}
