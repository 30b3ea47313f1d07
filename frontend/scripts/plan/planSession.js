// Saving and opening the plan on screen: gathers it from the state and the window's controls,
// applies an opened one, tells the user why a file was refused, and remembers what was last
// saved or opened so that closing with unsaved changes can ask first.
import { state, replaceTimeline, switchIdOf, setReference } from '../state/simulationState.js';
import {
  MAX_PLAN_BYTES,
  MODEL_KEYS,
  PLAN_ERRORS,
  PLAN_EXTENSION,
  PLAN_MEDIA_TYPE,
  parsePlan,
  planFromScreen,
  planTimelineInputs,
  referenceFromPlan,
  serialisePlan,
} from './planFile.js';
import { saveTextFile, SAVE_OUTCOMES } from '../platform/saveFile.js';
import { buildReportFileName } from '../format/fileName.js';
import { t } from '../platform/i18n.js';
import { byId, patientNameText } from '../platform/controls.js';

const MESSAGE_ID = 'planMessage';
const MESSAGE_SHOWN_MS = 10000;

// The serialised plan as last saved or opened; null until start-up has taken the first one.
let savedPlanText = null;
let messageTimer = null;
// The name of the file the plan on screen came from, null for a plan never opened from one.
let sourceFileName = null;
// Told whenever the plan counts as saved again (saved, opened, or written by the host).
const savedListeners = [];

export function onPlanSaved(listener) {
  savedListeners.push(listener);
}

function rememberSaved(text) {
  savedPlanText = text;
  for (const listener of savedListeners) listener();
}

export function planSourceFile() {
  return sourceFileName;
}

export function setPlanSourceFile(name) {
  sourceFileName = name ?? null;
}


export function currentPlan() {
  return planFromScreen({
    name: patientNameText(),
    weight: byId('patientWeight')?.value ?? '',
    infusionUnit: byId('infusionUnitSelect')?.value ?? '',
    mode: state.currentMode,
    interval: state.timerMin,
    count: state.timespanCount,
    models: Object.fromEntries(MODEL_KEYS.map((key) => [key, Boolean(byId(switchIdOf(key))?.checked)])),
    timelineInputs: state.timelineInputs,
  });
}

// Writes a checked plan into the controls and the state; one update follows.
export function applyPlan(plan) {
  const set = (id, property, value) => {
    const control = byId(id);
    if (control) control[property] = value;
  };
  set('patientName', 'value', plan.patient.name);
  set('patientWeight', 'value', plan.patient.weight);
  set('infusionUnitSelect', 'value', plan.infusionUnit);
  for (const key of MODEL_KEYS) set(switchIdOf(key), 'checked', plan.models[key]);
  set('timerInput', 'value', String(plan.timeline.interval));
  set('timespanInput', 'value', String(plan.timeline.count));
  replaceTimeline({
    mode: plan.mode,
    timerMin: plan.timeline.interval,
    timespanCount: plan.timeline.count,
    timelineInputs: planTimelineInputs(plan),
  });
}

export function markPlanSaved() {
  rememberSaved(serialisePlan(currentPlan()));
}

export function hasUnsavedChanges() {
  return savedPlanText !== null && serialisePlan(currentPlan()) !== savedPlanText;
}

// A short, non-blocking line under the header. Keyed, so that a language change re-translates it.
export function showPlanMessage(key, isError) {
  const element = byId(MESSAGE_ID);
  if (!element) return;
  element.dataset.i18n = key;
  element.dataset.kind = isError ? 'error' : 'info';
  element.textContent = t(key);
  element.hidden = false;
  clearTimeout(messageTimer);
  messageTimer = setTimeout(() => {
    element.hidden = true;
  }, MESSAGE_SHOWN_MS);
}

// A plan handed to the web view as a download counts as saved only once the desktop host says
// the file was written: its save dialog may still be cancelled.
let planAwaitingDownload = null;

// Saves through the same path as the report.
export async function savePlan() {
  const plan = currentPlan();
  const text = serialisePlan(plan);
  const outcome = await saveTextFile({
    text,
    fileName: buildReportFileName(plan.patient.name, new Date(), PLAN_EXTENSION),
    description: t('plan.file_type'),
    mediaType: PLAN_MEDIA_TYPE,
    extension: PLAN_EXTENSION,
  });
  if (outcome === SAVE_OUTCOMES.SAVED) rememberSaved(text);
  if (outcome === SAVE_OUTCOMES.DOWNLOADED) planAwaitingDownload = text;
  return outcome;
}

// The question before an opened plan replaces unsaved changes: () => Promise<boolean>, true to go
// ahead. app.js hands over the window's dialog; until then unsaved changes are never replaced.
export const REPLACE_QUESTION = Object.freeze({
  title: 'plan.replace_title',
  message: 'plan.replace_message',
  accept: 'plan.replace_accept',
  cancel: 'plan.replace_cancel',
});
let askBeforeReplacing = async () => false;

export function setReplaceQuestion(ask) {
  askBeforeReplacing = ask;
}

// A checked plan applied, or the reason it was refused told; a refused file, or a question about
// unsaved changes answered no, leaves everything as it was. Resolves to whether the plan was opened.
async function openCheckedPlan(result) {
  if (!result.ok) {
    showPlanMessage(`plan.error_${result.reason}`, true);
    return false;
  }
  if (hasUnsavedChanges() && !(await askBeforeReplacing())) return false;
  applyPlan(result.plan);
  markPlanSaved();
  showPlanMessage('plan.opened', false);
  return true;
}

// bytes: the file's content.
export function openPlanBytes(bytes) {
  return openCheckedPlan(parsePlan(bytes));
}

// A chosen file's bytes checked as a plan: { ok, plan } or { ok: false, reason }.
async function readPlanFile(file) {
  if (file.size > MAX_PLAN_BYTES) return { ok: false, reason: PLAN_ERRORS.TOO_LARGE };
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch {
    return { ok: false, reason: PLAN_ERRORS.UNREADABLE };
  }
  return parsePlan(bytes);
}

export async function openPlanFile(file) {
  if (!file) return false;
  const opened = await openCheckedPlan(await readPlanFile(file));
  if (opened) sourceFileName = file.name;
  return opened;
}

// A plan taken as the reference to compare with. A refused file is told with the plan file's own
// messages and the reference in force stays; the plan on screen is never touched.
export async function openReferenceFile(file) {
  if (!file) return false;
  const result = await readPlanFile(file);
  if (!result.ok) {
    showPlanMessage(`plan.error_${result.reason}`, true);
    return false;
  }
  setReference(referenceFromPlan(result.plan, file.name));
  return true;
}

function draggedFiles(event) {
  return Array.from(event.dataTransfer?.types ?? []).includes('Files');
}

// The file input behind btnOpenPlan, dropped files, and the question before closing.
export function attachPlanHandlers() {
  const input = byId('planFileInput');
  byId('btnSavePlan')?.addEventListener('click', () => void savePlan());
  byId('btnOpenPlan')?.addEventListener('click', () => input?.click());
  // A plan chosen to compare with: it never replaces the plan on screen.
  const compareInput = byId('compareFileInput');
  byId('btnCompare')?.addEventListener('click', () => compareInput?.click());
  compareInput?.addEventListener('change', async () => {
    const [file] = compareInput.files ?? [];
    compareInput.value = '';
    await openReferenceFile(file);
  });
  byId('btnCompareClear')?.addEventListener('click', () => {
    setReference(null);
    byId('btnCompare')?.focus?.();
  });
  input?.addEventListener('change', async () => {
    const [file] = input.files ?? [];
    // Cleared first, so that choosing the same file again is a change too.
    input.value = '';
    await openPlanFile(file);
  });
  // A file dropped anywhere on the page opens as a plan; the browser must never open it itself.
  window.addEventListener('dragover', (event) => {
    if (!draggedFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', (event) => {
    if (!draggedFiles(event)) return;
    event.preventDefault();
    const [file] = event.dataTransfer.files;
    void openPlanFile(file);
  });
  // The desktop host takes a dropped file itself (its web view gives the page no file) and
  // hands it over like the plan named at start.
  window.addEventListener('dosiris-plan-dropped', () => void openPlanAtStart());
  window.addEventListener('dosiris-plan-downloaded', () => {
    if (planAwaitingDownload === null) return;
    rememberSaved(planAwaitingDownload);
    planAwaitingDownload = null;
  });
  // The desktop host asks this when its window is closed, rather than trusting the before-unload
  // check below to be answered in time.
  window.dosirisPlanUnsaved = hasUnsavedChanges;
  // The close question answered Save. A plan written here through the page's own save dialog
  // closes the window; one handed over as a download is written by the host, which closes it.
  window.dosirisSavePlanToClose = async () => {
    if ((await savePlan()) === SAVE_OUTCOMES.SAVED) window.close();
  };
  window.addEventListener('beforeunload', (event) => {
    if (!hasUnsavedChanges()) return;
    event.preventDefault();
    // Older engines ask only when a text is set.
    event.returnValue = '';
  });
}

// The host hands a plan named on the command line, or a file dropped on the window, to the page
// once, at this path under the document; a response of another type (no plan, or a server
// without plans) is not a plan.
const PLAN_AT_START_PATH = 'plan-at-start';

// The host's answer, or null when the request fails; start-up asks before it builds the views, so
// the answer has come by the time they are drawn.
export function requestPlanAtStart() {
  return fetch(new URL(PLAN_AT_START_PATH, document.baseURI)).catch(() => null);
}

export async function openPlanAtStart(request = requestPlanAtStart()) {
  const response = await request;
  if (response === null) return false;
  const type = response.headers.get('Content-Type') ?? '';
  if (!type.startsWith(PLAN_MEDIA_TYPE)) return false;
  let bytes = null;
  try {
    if (response.ok) bytes = await response.arrayBuffer();
  } catch {
    bytes = null;
  }
  if (bytes === null) {
    showPlanMessage(`plan.error_${PLAN_ERRORS.UNREADABLE}`, true);
    return false;
  }
  return openPlanBytes(bytes);
}
