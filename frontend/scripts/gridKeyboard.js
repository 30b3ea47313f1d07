// Moving through the grid from the keyboard as in a spreadsheet, and knowing where the caret of
// a grid field is. The fields are number fields, whose caret no engine reports (selectionStart
// is null for them), so the caret is followed from what moves it: a field reached by the grid's
// own moves has its whole text selected, typing and deleting move it by what they change, the
// arrow keys and Home/End by one step or to an edge. Whenever the caret cannot be known (a click
// placed it, Shift extended a selection) it is unknown until Home, End or new text says where
// it is. A known distance to an edge is never smaller than the real one, so the grid never
// leaves a field while the caret is inside the text; at worst one more press is needed.

// A field's caret:
//   { kind: 'unknown' }
//   { kind: 'all', arrived }  the whole text selected; `arrived` when the grid's move selected it
//   { kind: 'caret', fromStart, fromEnd }  no selection; each distance a count or null (unknown)
export const UNKNOWN_CARET = Object.freeze({ kind: 'unknown' });
export const ARRIVED_CARET = Object.freeze({ kind: 'all', arrived: true });
const WHOLE_TEXT_SELECTED = Object.freeze({ kind: 'all', arrived: false });

function caretAt(fromStart, fromEnd, length) {
  // With the text's length known, either distance gives the other.
  if (length !== null) {
    if (fromStart === null && fromEnd !== null) fromStart = Math.max(0, length - fromEnd);
    if (fromEnd === null && fromStart !== null) fromEnd = Math.max(0, length - fromStart);
  }
  if (fromStart === null && fromEnd === null) return UNKNOWN_CARET;
  return { kind: 'caret', fromStart, fromEnd };
}

// length: the field's text length, 0 for an empty field, null when the engine hides the text
// (a number field holding text that is not a number reports no value). An empty field is at
// both edges; so is a field just reached by a grid move, as a spreadsheet's cell is.
export function caretEdges(caret, length) {
  if (length === 0 || (caret.kind === 'all' && caret.arrived)) return { atStart: true, atEnd: true };
  if (caret.kind !== 'caret') return { atStart: false, atEnd: false };
  return { atStart: caret.fromStart === 0, atEnd: caret.fromEnd === 0 };
}

const CARET_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'Home', 'End']);

// The caret after a key the grid left to the field (the field's own action runs). Keys that
// change the text are followed through caretAfterInput.
export function caretAfterKey(caret, { key, shiftKey, ctrlKey, altKey, metaKey }, length) {
  const command = ctrlKey || metaKey;
  if (command && !altKey && !shiftKey && String(key).toLowerCase() === 'a') return WHOLE_TEXT_SELECTED;
  if (!CARET_KEYS.has(key)) return caret;
  if (shiftKey || command || altKey) return UNKNOWN_CARET;
  if (key === 'Home') return caretAt(0, length, length);
  if (key === 'End') return caretAt(length, 0, length);
  // A selection collapses to its edge on the arrow's side.
  if (caret.kind === 'all') return key === 'ArrowLeft' ? caretAt(0, length, length) : caretAt(length, 0, length);
  if (caret.kind !== 'caret') return caret;
  const { fromStart, fromEnd } = caret;
  // Each distance moves by one unless the caret already sits at that side's edge; a distance
  // that grows is capped by the length when it is known.
  const grow = (distance, blocked) => {
    if (distance === null || blocked) return distance;
    return length === null ? distance + 1 : Math.min(length, distance + 1);
  };
  const shrink = (distance) => (distance === null ? null : Math.max(0, distance - 1));
  if (key === 'ArrowLeft') return caretAt(shrink(fromStart), grow(fromEnd, fromStart === 0), length);
  return caretAt(grow(fromStart, fromEnd === 0), shrink(fromEnd), length);
}

// The caret after the field's text changed. inputType as the "input" event gives it (none when a
// script set the text, which puts the caret at the end); oldLength and newLength as for
// caretEdges.
export function caretAfterInput(caret, { inputType, oldLength, newLength }) {
  if (!inputType) return caretAt(null, 0, newLength);
  if (newLength === 0) return caretAt(0, 0, 0);
  const type = String(inputType);
  const inserting = type === 'insertText' || type === 'insertFromPaste';
  const backward = type.startsWith('delete') && type.endsWith('Backward');
  const forward = type.startsWith('delete') && type.endsWith('Forward');
  // Typing over the whole text, or into an empty field, leaves the caret after what was typed.
  if (caret.kind === 'all' || oldLength === 0) {
    return inserting ? caretAt(null, 0, newLength) : UNKNOWN_CARET;
  }
  if (caret.kind !== 'caret') return UNKNOWN_CARET;
  const change = oldLength !== null && newLength !== null ? newLength - oldLength : null;
  const { fromStart, fromEnd } = caret;
  if (inserting) {
    // Text goes in before the caret: the distance to the end stays.
    return caretAt(fromStart === null || change === null ? null : fromStart + change, fromEnd, newLength);
  }
  if (backward) {
    const removed = change === null ? 1 : -change;
    return caretAt(fromStart === null ? null : Math.max(0, fromStart - removed), fromEnd, newLength);
  }
  if (forward) {
    const removed = change === null ? 1 : -change;
    return caretAt(fromStart, fromEnd === null ? null : Math.max(0, fromEnd - removed), newLength);
  }
  return UNKNOWN_CARET;
}

// Where a key takes the focus from a field of the grid, as in a spreadsheet:
//   Enter / Shift+Enter  the same field at the next / previous time point, after committing
//   ArrowDown / ArrowUp  the rate / the bolus of the same time point
//   ArrowRight / ArrowLeft  the same field at the next / previous time point, only with the
//                           caret at that edge of the text
// from: { index, field, count, atStart, atEnd }, count being the number of time points.
// Returns null for a key left to the field, else { to: { index, field } or null when there is
// nowhere to go, commit: whether the field's text is committed first }.
export function gridKeyMove({ key, shiftKey, ctrlKey, altKey, metaKey, isComposing }, { index, field, count, atStart, atEnd }) {
  // Enter that ends an input method's composition belongs to the input method.
  if (isComposing || ctrlKey || altKey || metaKey) return null;
  const at = (next) => (next >= 0 && next < count ? { index: next, field } : null);
  if (key === 'Enter') return { to: at(shiftKey ? index - 1 : index + 1), commit: true };
  if (shiftKey) return null;
  if (key === 'ArrowUp') return { to: field === 'perfRate' ? { index, field: 'bolusMg' } : null, commit: false };
  if (key === 'ArrowDown') return { to: field === 'bolusMg' ? { index, field: 'perfRate' } : null, commit: false };
  if (key === 'ArrowLeft' && atStart && index > 0) return { to: at(index - 1), commit: false };
  if (key === 'ArrowRight' && atEnd && index < count - 1) return { to: at(index + 1), commit: false };
  return null;
}
