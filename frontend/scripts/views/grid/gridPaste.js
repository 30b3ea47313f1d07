// Text pasted into a grid field, read as a spreadsheet's cells: which value goes to which time
// point, and what was left out. A row or a column copied from a spreadsheet arrives as cells
// separated by tabs or line breaks; a list typed by hand, by spaces.
import { readWholeDecimal } from '../../engine/pkCore.js';

// A number as a whole piece, with a decimal point: what a field takes as typed.
const WHOLE_DECIMAL = /^(?:\d+\.?\d*|\.\d+)$/;

export const PIECE_KINDS = Object.freeze({ NUMBER: 'number', EMPTY: 'empty', NOT_NUMBER: 'notNumber' });

// The dose a pasted piece stands for, or null. As when a value is typed, the whole piece must
// be a number of 0 or more with at most one decimal comma or point ("0,3" from a French
// spreadsheet), so that "12mg", "1,234.5", "1e3" or "-5" is reported rather than read as a
// dose. A value that does not fit a double is refused like text.
export function pastedNumber(piece) {
  const value = readWholeDecimal(String(piece ?? ''));
  return value !== null && value >= 0 ? value : null;
}

// The pieces of a pasted text, in order: [{ kind, text, value }] (value only for a number).
// Each tab or line break (LF, CRLF or CR) ends a cell, so an empty cell between two others keeps
// the later values at the time points they were copied for; runs of spaces separate values
// within a cell of numbers only (a list typed by hand). A cell with any other word in it ("12
// mg") is one piece that is not a number, so that it never pushes the values after it to later
// time points. Separators at the very end (a copied row or column ends with a line break) and
// spaces at the start stand for nothing.
export function pastedPieces(text) {
  const body = String(text ?? '')
    .replace(/\r\n?/g, '\n')
    .replace(/[ \t\n]+$/, '')
    .replace(/^ +/, '');
  if (body === '') return [];
  return body.split(/[\t\n]/).flatMap((cell) => {
    const words = cell.split(/ +/).filter((word) => word !== '');
    if (words.length === 0) return [{ kind: PIECE_KINDS.EMPTY, text: '' }];
    const values = words.map(pastedNumber);
    if (values.includes(null)) return [{ kind: PIECE_KINDS.NOT_NUMBER, text: words.join(' ') }];
    return words.map((word, i) => ({ kind: PIECE_KINDS.NUMBER, text: word, value: values[i] }));
  });
}

// A paste the field takes itself: one number just as the field would read it, which lands at
// the caret as it always has. Everything else (several pieces, a decimal comma, a line break,
// text that is not a number) is filled in by the grid.
export function fieldTakesPaste(text) {
  return WHOLE_DECIMAL.test(String(text ?? '')) && pastedNumber(text) !== null;
}

// The writes a paste makes into `timelineInputs` from the point at `startIndex`, one time point
// per piece, for one field ('bolusMg' or 'perfRate'). A number is written as it is; an empty
// cell empties its point (no bolus, no rate typed there); a piece that is not a number is left
// out and its point keeps what it held. Pieces past the last time point are left out.
// Returns { writes: [{ index, time, field, value }], notNumbers: [text], pastEnd: count }.
export function pasteWrites(pieces, { startIndex, field, timelineInputs }) {
  const writes = [];
  const notNumbers = [];
  let pastEnd = 0;
  pieces.forEach((piece, offset) => {
    const index = startIndex + offset;
    const entry = timelineInputs[index];
    if (!entry) {
      if (piece.kind !== PIECE_KINDS.EMPTY) pastEnd += 1;
      return;
    }
    if (piece.kind === PIECE_KINDS.NOT_NUMBER) {
      notNumbers.push(piece.text);
      return;
    }
    const empty = field === 'bolusMg' ? 0 : '';
    writes.push({ index, time: entry.time, field, value: piece.kind === PIECE_KINDS.NUMBER ? piece.value : empty });
  });
  return { writes, notNumbers, pastEnd };
}

// The catalogue key of the message that says what a paste left out, or null when it left
// nothing out.
export function pasteReportKey({ notNumbers, pastEnd }) {
  if (notNumbers.length > 0 && pastEnd > 0) return 'timeline.paste_not_number_past_end';
  if (notNumbers.length > 0) return 'timeline.paste_not_number';
  if (pastEnd > 0) return 'timeline.paste_past_end';
  return null;
}
