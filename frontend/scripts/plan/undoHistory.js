// Undo and redo over whole-plan snapshots (the plan file's text). A step is committed after any
// change that ends outside a field being typed in; a field's edit is committed when focus leaves
// it, so typing from focus to leaving is one step, and the field's own text undo keeps working
// meanwhile.
import { parsePlan, serialisePlan } from './planFile.js';
import { byId } from '../platform/controls.js';

const HISTORY_LIMIT = 200;

// Pure history: { past: [snapshot], current: snapshot, future: [snapshot] }.
export function createHistory(snapshot) {
  return { past: [], current: snapshot, future: [] };
}

export function commitStep(history, snapshot) {
  if (snapshot === history.current) return history;
  return { past: [...history.past, history.current].slice(-HISTORY_LIMIT), current: snapshot, future: [] };
}

export function undoStep(history) {
  if (history.past.length === 0) return history;
  return { past: history.past.slice(0, -1), current: history.past.at(-1), future: [history.current, ...history.future] };
}

export function redoStep(history) {
  if (history.future.length === 0) return history;
  return { past: [...history.past, history.current], current: history.future[0], future: history.future.slice(1) };
}

// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo (Cmd on a Mac keyboard).
export function undoKey(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = String(event.key).toLowerCase();
  if (key === 'z') return event.shiftKey ? 'redo' : 'undo';
  if (key === 'y' && !event.shiftKey) return 'redo';
  return null;
}

// Fields whose typing is one step from focus to leaving.
function isTypedField(element) {
  if (!element || element.tagName !== 'INPUT') return false;
  return Boolean(element.closest('#timelineGrid')) || element.id === 'patientName' || element.id === 'patientWeight';
}

// The window's history, kept here so that its size can be read (the soak's memory probe).
let history = createHistory('');

export function undoDepth() {
  return history.past.length + history.future.length;
}

// readPlan(): the plan on screen; applyPlan(plan): puts one back (one update follows).
export function attachUndoHandlers({ readPlan, applyPlan }) {
  history = createHistory(serialisePlan(readPlan()));
  let applying = false;
  const undoButton = byId('btnUndo');
  const redoButton = byId('btnRedo');

  const showAvailability = () => {
    if (undoButton) undoButton.disabled = history.past.length === 0;
    if (redoButton) redoButton.disabled = history.future.length === 0;
  };
  const commit = () => {
    if (applying) return;
    history = commitStep(history, serialisePlan(readPlan()));
    showAvailability();
  };
  const restore = (next) => {
    if (next === history) return;
    history = next;
    const parsed = parsePlan(history.current);
    applying = true;
    try {
      if (parsed.ok) applyPlan(parsed.plan);
    } finally {
      applying = false;
    }
    showAvailability();
  };
  // Called after every update: a change made while typing in a field waits for the field to be left.
  const afterUpdate = () => {
    if (!isTypedField(document.activeElement)) commit();
  };

  document.addEventListener('focusout', (event) => {
    if (isTypedField(event.target)) commit();
  });
  document.addEventListener('keydown', (event) => {
    const action = undoKey(event);
    if (!action) return;
    const field = document.activeElement;
    // Typed text not yet committed belongs to the field's own undo.
    if (isTypedField(field) && serialisePlan(readPlan()) !== history.current) return;
    event.preventDefault();
    restore(action === 'undo' ? undoStep(history) : redoStep(history));
  });
  undoButton?.addEventListener('click', () => restore(undoStep(history)));
  redoButton?.addEventListener('click', () => restore(redoStep(history)));
  showAvailability();
  return afterUpdate;
}
