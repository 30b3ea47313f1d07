// Moving through the grid from the keyboard as in a spreadsheet. The grid's fields are text
// fields, so the engine reports their caret and selection; a field reached by the grid's own
// moves has its whole text selected and counts as being at both edges, as a spreadsheet's cell.

const BOTH_EDGES = Object.freeze({ atStart: true, atEnd: true });
const NO_EDGE = Object.freeze({ atStart: false, atEnd: false });

// Whether the caret of a field is at the start or the end of its text.
//   selectionStart, selectionEnd: as the field reports them
//   length: the field's text length
//   arrived: the field was reached by a grid move and nothing has happened in it since
// A selection the user made is at no edge: Left and Right collapse it first.
export function caretEdges({ selectionStart, selectionEnd, length, arrived = false }) {
  if (length === 0) return BOTH_EDGES;
  if (!Number.isInteger(selectionStart) || !Number.isInteger(selectionEnd)) return NO_EDGE;
  if (arrived && selectionStart === 0 && selectionEnd === length) return BOTH_EDGES;
  if (selectionStart !== selectionEnd) return NO_EDGE;
  return { atStart: selectionStart === 0, atEnd: selectionEnd === length };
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
