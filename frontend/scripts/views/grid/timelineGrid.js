// The timeline entry grid: one cell per time point with a bolus field and a rate field. The grid
// holds no data; it hands every keystroke to the simulation state and is restyled at the end of
// each update from the entries and the timeline events that update worked out. The field with
// keyboard focus is never rewritten, so the caret and the text being typed stay exactly as the
// user left them. From the keyboard the grid works like a spreadsheet (gridKeyboard.js), and a
// pasted run of numbers fills the following time points (gridPaste.js).
import { formatNumber } from '../../engine/pkCore.js';
import { state, setTimelineEntry, confirmTimelineEntry } from '../../state/simulationState.js';
import { applyTimelineWrites } from '../../state/timelineFill.js';
import { showPlanMessage } from '../../plan/planSession.js';
import { t } from '../../platform/i18n.js';
import { caretEdges, gridKeyMove } from './gridKeyboard.js';
import { fieldTakesPaste, pasteReportKey, pasteWrites, pastedPieces } from './gridPaste.js';
import { rateIntervalText } from '../../format/rateInterval.js';
import { byId } from '../../platform/controls.js';
import { frameTask } from '../frameTask.js';
import { rateFieldLeft, rateTyped, relabelRateRule } from '../rateRuleHint.js';

const GRID_ID = 'timelineGrid';

// The focus glow and the border easing of a cell come from the theme sheet. Cells scrolled out
// of view skip layout and paint ([content-visibility:auto]): a keystroke may rewrite up to 500
// carried rates, and only the few cells on screen then cost a relayout.
const CELL_CLASS =
  'timeline-cell flex min-w-[5rem] flex-1 flex-col gap-1.5 rounded-xl border border-[var(--border-soft)] ' +
  'bg-[var(--surface-3)] p-2 text-center text-xs ' +
  '[content-visibility:auto] [contain-intrinsic-size:auto_5rem_auto_1px]';
const TIME_CLASS = 'timeline-time border-b border-[var(--border-soft)] pb-1 font-bold text-amber-400';
const CAPTION_CLASS = 'timeline-caption mb-0.5 block text-[0.625rem] text-[var(--text-3)]';
const FIELD_BASE = 'w-full rounded border py-1 text-center outline-none';
const BOLUS_CLASS =
  `${FIELD_BASE} timeline-bolus border-[var(--border)] bg-[var(--surface-2)] text-[var(--text-1)] ` +
  'focus:border-amber-500';
const RATE_BASE = `${FIELD_BASE} timeline-rate transition-colors duration-150`;
// A rate typed at this point.
const RATE_EXPLICIT_CLASS =
  `${RATE_BASE} rate-explicit border-cyan-400 bg-cyan-950/90 font-bold not-italic text-cyan-200 ` +
  'shadow-sm shadow-cyan-950 focus:border-cyan-300';
// A rate carried in from an earlier point (or none).
const RATE_CARRIED_CLASS =
  `${RATE_BASE} rate-carried border-[var(--border-soft)] bg-[var(--surface-3)] font-normal italic ` +
  'text-[var(--text-3)] focus:border-amber-500';
// The message under a field whose text is refused (its colour, the error colour of each theme,
// comes from the theme sheet, as does the field's own).
const ERROR_CLASS = 'field-error block text-[0.625rem] leading-tight';

// Fields of the current cells, in index order, kept from the last rebuild so a restyle does not
// query the document on every keystroke.
let bolusFields = [];
let rateFields = [];

function gridContainer() {
  return byId(GRID_ID);
}

// Text a rate field shows when it does not have focus.
function rateFieldText(entry, event) {
  if (event.isExplicit) {
    const own = entry.perfRate;
    return typeof own === 'number' && Number.isFinite(own) ? formatNumber(own) : '';
  }
  const carried = event.infusionRate;
  return typeof carried === 'number' && Number.isFinite(carried) && carried > 0 ? formatNumber(carried) : '';
}

// Text a bolus field shows when it does not have focus.
function bolusFieldText(entry) {
  const bolus = entry.bolusMg;
  return typeof bolus === 'number' && Number.isFinite(bolus) && bolus !== 0 ? formatNumber(bolus) : '';
}

// A text field with a decimal keypad, not a number field: Chromium's number field drops a typed
// comma in every locale ("12,5" became 125 mg) and hides text it cannot parse behind an empty
// value. As text, the engine hands over exactly what was typed, the state's parser reads the
// first comma as the decimal point, and the caret is reported.
function makeField(index, field, className) {
  const input = document.createElement('input');
  input.type = 'text';
  input.inputMode = 'decimal';
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.placeholder = '0';
  input.className = className;
  input.dataset.idx = String(index);
  input.dataset.field = field;
  return input;
}

function makeCaption(key) {
  const caption = document.createElement('label');
  caption.className = CAPTION_CLASS;
  caption.textContent = t(key);
  return caption;
}

// One cell's elements, built once for its index.
function buildCell(index) {
  const cell = document.createElement('div');
  cell.className = CELL_CLASS;
  const heading = document.createElement('div');
  heading.className = TIME_CLASS;
  const bolusField = makeField(index, 'bolusMg', BOLUS_CLASS);
  const rateField = makeField(index, 'perfRate', RATE_CARRIED_CLASS);
  const bolusCaption = makeCaption('timeline.bolus');
  const rateCaption = makeCaption('timeline.perf');
  bolusField.id = `bolus_${index}`;
  rateField.id = `rate_${index}`;
  bolusCaption.htmlFor = bolusField.id;
  rateCaption.htmlFor = rateField.id;
  const description = document.createElement('span');
  description.id = `rate_${index}_interval`;
  description.hidden = true;
  const bolusError = makeError(bolusField);
  const rateError = makeError(rateField);
  const bolusBox = document.createElement('div');
  bolusBox.append(bolusCaption, bolusField, bolusError);
  const rateBox = document.createElement('div');
  rateBox.append(rateCaption, rateField, rateError, description);
  cell.append(heading, bolusBox, rateBox);
  return { cell, heading, bolusField, rateField, bolusCaption, rateCaption, description, bolusError, rateError };
}

// Each field's message element, found without a look-up in the document.
const errorMessages = new WeakMap();

function makeError(field) {
  const message = document.createElement('span');
  message.id = `${field.id}_error`;
  message.className = ERROR_CLASS;
  message.hidden = true;
  errorMessages.set(field, message);
  return message;
}

// A cell as a new one for the time point at `index`: its time, its names in the current language,
// empty fields with the carried look.
function resetCell(parts, index, times) {
  const { heading, bolusField, rateField, bolusCaption, rateCaption, description, bolusError, rateError } = parts;
  const time = times[index];
  heading.textContent = `${time} min`;
  bolusCaption.textContent = t('timeline.bolus');
  rateCaption.textContent = t('timeline.perf');
  // Named with their time, so that a screen reader tells one time point from the next.
  bolusField.setAttribute('aria-label', t('timeline.bolus_at', { time }));
  rateField.removeAttribute('aria-label');
  delete rateField.dataset.labelFor;
  bolusField.value = '';
  rateField.value = '';
  rateField.className = RATE_CARRIED_CLASS;
  markRefused(bolusField, bolusError, false);
  markRefused(rateField, rateError, false);
  // The interval the rate doses, told on hover and to screen readers: the rule that a rate
  // acts before its time point, not after, is the one a reader of the grid cannot guess.
  describeRateInterval(rateField, description, times);
  if (description.textContent) rateField.setAttribute('aria-describedby', description.id);
  else rateField.removeAttribute('aria-describedby');
}

// Cells built so far, by index, kept across rebuilds (at most the largest grid shown): a new
// resolution, a reset or an opened plan renames and empties the cells it needs instead of building
// new ones. WebKit frees a dropped cell only at its next full collection, so each rebuild of up to
// 501 cells left thousands of elements waiting, and its memory climbed between collections.
let builtCells = [];

// The grid's cells as new, all empty with the carried look: every caller runs an update straight
// after, whose restyle fills them from the entries.
export function renderTimelineGrid() {
  const grid = gridContainer();
  if (!grid) return;
  const times = state.timelineInputs.map((entry) => entry.time);
  const fragment = document.createDocumentFragment();
  const bolus = [];
  const rate = [];
  times.forEach((_, i) => {
    builtCells[i] ??= buildCell(i);
    const parts = builtCells[i];
    resetCell(parts, i, times);
    fragment.append(parts.cell);
    bolus.push(parts.bolusField);
    rate.push(parts.rateField);
  });
  grid.replaceChildren(fragment);
  bolusFields = bolus;
  rateFields = rate;
  forgetArrival();
  relabelRateRule();
}

// A language change names the cells again in place: rebuilding them would drop the focus and
// the text being typed, and leave every old cell to the garbage collector. The rate fields'
// names follow at the next restyle, their cached key being cleared here: it holds the unit's
// text, which can read the same in two languages.
export function relabelTimelineGrid() {
  const grid = gridContainer();
  if (!grid) return;
  const { bolus, rate } = currentFields(grid);
  const inputs = state.timelineInputs;
  for (const caption of grid.querySelectorAll('label.timeline-caption')) {
    caption.textContent = t(caption.htmlFor.startsWith('bolus_') ? 'timeline.bolus' : 'timeline.perf');
  }
  for (const field of bolus) {
    const entry = inputs[Number(field.dataset.idx)];
    if (entry) field.setAttribute('aria-label', t('timeline.bolus_at', { time: entry.time }));
  }
  relabelRateRule();
  const times = inputs.map((entry) => entry.time);
  for (const field of rate) {
    delete field.dataset.labelFor;
    const describedBy = (field.getAttribute('aria-describedby') ?? '').split(' ').find((id) => id.endsWith('_interval'));
    const description = describedBy && document.getElementById(describedBy);
    if (description) describeRateInterval(field, description, times);
  }
}

// A rate field's interval in the current language, as its tooltip and its description.
function describeRateInterval(rateField, description, times) {
  const interval = rateIntervalText(times, Number(rateField.dataset.idx));
  const text = interval ? t(...interval) : '';
  description.textContent = text;
  rateField.title = text;
}

// The cached fields, or the container's own when the cells were replaced behind our back.
function currentFields(grid) {
  const first = rateFields[0];
  if (rateFields.length === state.timelineInputs.length && (!first || grid.contains(first))) {
    return { bolus: bolusFields, rate: rateFields };
  }
  bolusFields = Array.from(grid.querySelectorAll('input[data-field="bolusMg"]'));
  rateFields = Array.from(grid.querySelectorAll('input[data-field="perfRate"]'));
  return { bolus: bolusFields, rate: rateFields };
}

// Write a field's text unless it already shows exactly that.
function writeText(field, text) {
  if (field.value !== text) field.value = text;
}

// A rate field's name: its time and the unit, and whether the rate it shows is carried.
function rateLabel(time, unitText, carried) {
  const name = t('timeline.rate_at', { time, unit: unitText });
  return carried ? `${name}, ${t('timeline.rate_carried')}` : name;
}

// A field whose text is not a dose (not wholly a number of 0 or more) is marked invalid, in the
// error colour, with a message under it that is also its description; it counts as no entry.
function markRefused(field, message, refused) {
  const was = field.getAttribute('aria-invalid') === 'true';
  if (refused && message) {
    const text = t('timeline.not_a_dose');
    if (message.textContent !== text) message.textContent = text;
  }
  if (refused === was) return;
  if (refused) field.setAttribute('aria-invalid', 'true');
  else field.removeAttribute('aria-invalid');
  if (!message) return;
  message.hidden = !refused;
  const others = (field.getAttribute('aria-describedby') ?? '').split(' ').filter((id) => id && id !== message.id);
  const ids = refused ? [message.id, ...others] : others;
  if (ids.length > 0) field.setAttribute('aria-describedby', ids.join(' '));
  else field.removeAttribute('aria-describedby');
}

function errorOf(field) {
  return errorMessages.get(field);
}

// What a field holds that is no dose: the text typed, kept by the state, or a negative figure
// (an opened plan may hold one). Undefined when it holds a dose or nothing.
function refusedText(entry, name) {
  const typed = entry.invalidText?.[name];
  if (typed !== undefined) return typed;
  const value = entry[name];
  return typeof value === 'number' && value < 0 ? formatNumber(value) : undefined;
}

// The fields from index `from` to `to` (inclusive) follow the entries and the update's events.
function restyleFields(fields, events, infusionUnit, from, to) {
  const inputs = state.timelineInputs;
  const focused = document.activeElement;
  const { bolus, rate } = fields;
  const unitText = t(`units.${infusionUnit}`);
  const last = Math.min(to, rate.length - 1);
  for (let i = Math.max(0, from); i <= last; i++) {
    const field = rate[i];
    const entry = inputs[i];
    const event = events[i];
    if (!entry || !event) continue;
    const look = event.isExplicit ? RATE_EXPLICIT_CLASS : RATE_CARRIED_CLASS;
    // The look follows the state even while the field is being typed into.
    if (field.className !== look) field.className = look;
    // Rewritten only when the unit or the look changed: a keystroke restyles up to 501 fields.
    const carried = !event.isExplicit && event.infusionRate > 0;
    const labelKey = `${unitText}|${carried}`;
    if (field.dataset.labelFor !== labelKey) {
      field.dataset.labelFor = labelKey;
      field.setAttribute('aria-label', rateLabel(entry.time, unitText, carried));
    }
    const refused = refusedText(entry, 'perfRate');
    if (refused !== undefined || field.getAttribute('aria-invalid') === 'true') markRefused(field, errorOf(field), refused !== undefined);
    if (field !== focused) writeText(field, refused ?? rateFieldText(entry, event));
  }
  for (let i = Math.max(0, from); i <= Math.min(to, bolus.length - 1); i++) {
    const field = bolus[i];
    const entry = inputs[i];
    if (!entry) continue;
    const refused = refusedText(entry, 'bolusMg');
    if (refused !== undefined || field.getAttribute('aria-invalid') === 'true') markRefused(field, errorOf(field), refused !== undefined);
    if (field !== focused) writeText(field, refused ?? bolusFieldText(entry));
  }
}

// While a grid field is typed in, its own cell follows at once (the field takes the explicit or
// the carried look with the keystroke) and every other cell in the frame after, the frame in
// which the chart, the table and the readouts follow too. A rate typed at 0 min carries into up
// to 500 fields, and in Chromium every field written, on screen or not, adds work of the engine's
// own before the keystroke's frame: writing even the 40 cells beside the focus delayed it by a third.
let waitingRestyle = null;
const farRestyle = frameTask(() => {
  const waiting = waitingRestyle;
  waitingRestyle = null;
  const grid = gridContainer();
  if (waiting && grid) restyleFields(currentFields(grid), waiting.events, waiting.infusionUnit, 0, Infinity);
});

export function gridRestylePending() {
  return farRestyle.pending();
}

// `events`: the timeline events of the update that restyles, one per entry; `infusionUnit`: the
// unit it computed with, which the rate fields' names give.
export function updateTimelineGridStyles(events, infusionUnit) {
  const grid = gridContainer();
  if (!grid || !Array.isArray(events)) return;
  const fields = currentFields(grid);
  const focused = document.activeElement;
  const typedIn = isGridField(focused) && grid.contains(focused) ? Number(focused.dataset.idx) : null;
  if (typedIn === null) {
    farRestyle.cancel();
    waitingRestyle = null;
    restyleFields(fields, events, infusionUnit, 0, Infinity);
    return;
  }
  restyleFields(fields, events, infusionUnit, typedIn, typedIn);
  waitingRestyle = { events, infusionUnit };
  farRestyle.schedule();
}

export function clearTimelineGridFields() {
  const grid = gridContainer();
  if (!grid) return;
  const { bolus, rate } = currentFields(grid);
  for (const field of bolus) field.value = '';
  for (const field of rate) field.value = '';
}

let handlerAttached = false;

function isGridField(node) {
  const data = node?.dataset;
  return Boolean(data) && data.idx !== undefined && data.idx !== '' && (data.field === 'bolusMg' || data.field === 'perfRate');
}

// The field the grid's own last move reached, while nothing else has happened in it.
let arrivedField = null;

function onGridInput(event) {
  const field = event.target;
  if (!field || !field.dataset) return;
  const idx = field.dataset.idx;
  const name = field.dataset.field;
  if (idx === undefined || idx === '' || !name) return;
  arrivedField = null;
  selectedOnFocus = null;
  setTimelineEntry(Number(idx), name, field.value);
  if (name === 'perfRate' && field.value.trim() !== '') rateTyped();
}

function forgetArrival() {
  arrivedField = null;
}

// The field reached gets its whole text selected, as a spreadsheet's cell is: typing replaces it.
function moveFocusTo(field) {
  field.focus();
  field.select();
  arrivedField = field;
}

function fieldEdges(field) {
  return caretEdges({
    selectionStart: field.selectionStart,
    selectionEnd: field.selectionEnd,
    length: field.value.length,
    arrived: field === arrivedField,
  });
}

function onGridKeydown(event) {
  const field = event.target;
  const grid = gridContainer();
  if (!grid || !isGridField(field)) return;
  const { bolus, rate } = currentFields(grid);
  const index = Number(field.dataset.idx);
  const name = field.dataset.field;
  const move = gridKeyMove(event, { index, field: name, count: rate.length, ...fieldEdges(field) });
  if (!move) {
    arrivedField = null;
    return;
  }
  // Also for Up and Down, which would send the caret to an edge of the text: in the grid they
  // move between bolus and rate, as a spreadsheet user expects.
  event.preventDefault();
  const target = move.to ? (move.to.field === 'bolusMg' ? bolus : rate)[move.to.index] : null;
  if (target) moveFocusTo(target);
  // Enter commits with an update as typing does; run once the focus has moved, it also shows
  // the field just left in its written form.
  if (move.commit) confirmTimelineEntry(index, name, field.value);
}

// A paste the field does not take itself fills the field and the following time points of the
// same kind, as one edit. It is an edit of the grid, not typing in one field, so it is made
// with no field focused: what was typed before it is one step of the undo history, the paste
// one more, and every field it filled shows its value. The focus then comes back.
function onGridPaste(event) {
  const field = event.target;
  if (!isGridField(field)) return;
  const text = event.clipboardData?.getData('text/plain') ?? '';
  if (fieldTakesPaste(text)) return;
  const pieces = pastedPieces(text);
  if (pieces.length === 0) return;
  event.preventDefault();
  const outcome = pasteWrites(pieces, {
    startIndex: Number(field.dataset.idx),
    field: field.dataset.field,
    timelineInputs: state.timelineInputs,
  });
  if (outcome.writes.length > 0) {
    field.blur();
    applyTimelineWrites(outcome.writes);
    if (field.isConnected) moveFocusTo(field);
  }
  const reportKey = pasteReportKey(outcome);
  if (reportKey) showPlanMessage(reportKey, true);
}

// A rate field that shows a carried rate holds no text of the user's: when it takes the focus,
// by click or by key, its whole text is selected, so that typing replaces the carried figure
// (a "0" typed to stop a carried 0.3 would otherwise make 0.03 or 0.30 of it). A typed rate
// is edited as usual.
export function showsCarriedRate(field, inputs = state.timelineInputs) {
  if (field?.dataset?.field !== 'perfRate' || field.value === '') return false;
  const entry = inputs[Number(field.dataset.idx)];
  return Boolean(entry) && entry.perfRate === '' && entry.invalidText?.perfRate === undefined;
}

// The field whose whole text a focus selected, until the mouse button that focused it is up:
// the engine's own mouseup would put a caret at the click and undo the selection.
let selectedOnFocus = null;

function onGridFocusIn(event) {
  const field = event.target;
  selectedOnFocus = null;
  if (!isGridField(field) || !showsCarriedRate(field)) return;
  field.select();
  selectedOnFocus = field;
}

function onGridMouseUp(event) {
  const field = selectedOnFocus;
  selectedOnFocus = null;
  if (!field || event.target !== field || document.activeElement !== field) return;
  event.preventDefault();
  if (showsCarriedRate(field)) field.select();
}

export function attachTimelineGridHandler() {
  const grid = gridContainer();
  if (!grid || handlerAttached) return;
  grid.addEventListener('input', onGridInput);
  grid.addEventListener('pointerdown', forgetArrival);
  grid.addEventListener('focusin', onGridFocusIn);
  grid.addEventListener('mouseup', onGridMouseUp);
  grid.addEventListener('focusout', forgetArrival);
  grid.addEventListener('focusout', rateFieldLeft);
  grid.addEventListener('keydown', onGridKeydown);
  grid.addEventListener('paste', onGridPaste);
  handlerAttached = true;
}
