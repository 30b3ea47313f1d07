// The timeline entry grid: one cell per time point with a bolus field and a rate field. The grid
// holds no data; it hands every keystroke to the simulation state and is restyled at the end of
// each update from the entries and the timeline events that update worked out. The field with
// keyboard focus is never rewritten, so the caret and the text being typed stay exactly as the
// user left them.
import { formatNumber } from './pkCore.js';
import { state, setTimelineEntry } from './simulationState.js';
import { t } from './i18n.js';

const GRID_ID = 'timelineGrid';

// The focus glow and the border easing of a cell come from the theme sheet. Cells scrolled out
// of view skip layout and paint ([content-visibility:auto]): a keystroke may rewrite up to 500
// carried rates, and only the few cells on screen then cost a relayout.
const CELL_CLASS =
  'timeline-cell flex min-w-[80px] flex-1 flex-col gap-1.5 rounded-xl border border-[var(--border-soft)] ' +
  'bg-[var(--surface-3)] p-2 text-center text-xs ' +
  '[content-visibility:auto] [contain-intrinsic-size:auto_80px_auto_1px]';
const TIME_CLASS = 'timeline-time border-b border-[var(--border-soft)] pb-1 font-bold text-amber-400';
const CAPTION_CLASS = 'timeline-caption mb-0.5 block text-[10px] text-[var(--text-3)]';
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

// Fields of the current cells, in index order, kept from the last rebuild so a restyle does not
// query the document on every keystroke.
let bolusFields = [];
let rateFields = [];

function gridContainer() {
  return typeof document === 'undefined' ? null : document.getElementById(GRID_ID);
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

function makeField(index, field, className) {
  const input = document.createElement('input');
  input.type = 'number';
  input.step = 'any';
  input.inputMode = 'decimal';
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

// New cells, all empty with the carried look: every caller runs an update straight after,
// whose restyle fills them from the entries.
export function renderTimelineGrid() {
  const grid = gridContainer();
  if (!grid) return;
  const fragment = document.createDocumentFragment();
  const bolus = [];
  const rate = [];
  state.timelineInputs.forEach((entry, i) => {
    const cell = document.createElement('div');
    cell.className = CELL_CLASS;

    const heading = document.createElement('div');
    heading.className = TIME_CLASS;
    heading.textContent = `${entry.time} min`;

    const bolusField = makeField(i, 'bolusMg', BOLUS_CLASS);
    const rateField = makeField(i, 'perfRate', RATE_CARRIED_CLASS);
    const bolusCaption = makeCaption('timeline.bolus');
    const rateCaption = makeCaption('timeline.perf');
    bolusField.id = `bolus_${i}`;
    rateField.id = `rate_${i}`;
    bolusCaption.htmlFor = bolusField.id;
    rateCaption.htmlFor = rateField.id;

    const bolusBox = document.createElement('div');
    bolusBox.append(bolusCaption, bolusField);
    const rateBox = document.createElement('div');
    rateBox.append(rateCaption, rateField);

    cell.append(heading, bolusBox, rateBox);
    fragment.append(cell);
    bolus.push(bolusField);
    rate.push(rateField);
  });
  grid.replaceChildren(fragment);
  bolusFields = bolus;
  rateFields = rate;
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

// Write a field's text unless it already shows exactly that. A number field holding text that is
// not a number reports an empty value, so such a field is rewritten too.
function writeText(field, text) {
  if (field.value !== text || (field.validity && field.validity.badInput)) field.value = text;
}

// `events`: the timeline events of the update that restyles, one per entry.
export function updateTimelineGridStyles(events) {
  const grid = gridContainer();
  if (!grid || !Array.isArray(events)) return;
  const inputs = state.timelineInputs;
  const focused = document.activeElement;
  const { bolus, rate } = currentFields(grid);

  for (const field of rate) {
    const i = Number(field.dataset.idx);
    const entry = inputs[i];
    const event = events[i];
    if (!entry || !event) continue;
    const look = event.isExplicit ? RATE_EXPLICIT_CLASS : RATE_CARRIED_CLASS;
    // The look follows the state even while the field is being typed into.
    if (field.className !== look) field.className = look;
    if (field !== focused) writeText(field, rateFieldText(entry, event));
  }
  for (const field of bolus) {
    if (field === focused) continue;
    const entry = inputs[Number(field.dataset.idx)];
    if (entry) writeText(field, bolusFieldText(entry));
  }
}

export function clearTimelineGridFields() {
  const grid = gridContainer();
  if (!grid) return;
  const { bolus, rate } = currentFields(grid);
  for (const field of bolus) field.value = '';
  for (const field of rate) field.value = '';
}

let handlerAttached = false;

function onGridInput(event) {
  const field = event.target;
  if (!field || !field.dataset) return;
  const idx = field.dataset.idx;
  const name = field.dataset.field;
  if (idx === undefined || idx === '' || !name) return;
  setTimelineEntry(Number(idx), name, field.value);
}

export function attachTimelineGridHandler() {
  const grid = gridContainer();
  if (!grid || handlerAttached) return;
  grid.addEventListener('input', onGridInput);
  handlerAttached = true;
}
