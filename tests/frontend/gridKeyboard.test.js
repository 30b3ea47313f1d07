// The grid's keys and the caret it follows in number fields, whose caret no engine reports. The
// caret is checked against a model of a field (its text and selection, as the engines edit
// them): the grid must never take the caret for being at an edge when it is inside the text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';

import {
  ARRIVED_CARET,
  UNKNOWN_CARET,
  caretAfterInput,
  caretAfterKey,
  caretEdges,
  gridKeyMove,
} from '../../frontend/scripts/gridKeyboard.js';

test('where each key moves the focus', () => {
  const from = (index, field, edges = {}) => ({ index, field, count: 61, atStart: false, atEnd: false, ...edges });
  const cases = [
    // [what, key event, from, expected]
    ['Enter: same field, next time point', { key: 'Enter' }, from(2, 'bolusMg'), { to: { index: 3, field: 'bolusMg' }, commit: true }],
    ['Shift+Enter: back one', { key: 'Enter', shiftKey: true }, from(2, 'perfRate'), { to: { index: 1, field: 'perfRate' }, commit: true }],
    ['Enter at the last time point commits and stays', { key: 'Enter' }, from(60, 'perfRate'), { to: null, commit: true }],
    ['Shift+Enter at the first', { key: 'Enter', shiftKey: true }, from(0, 'bolusMg'), { to: null, commit: true }],
    ['Enter that ends a composition', { key: 'Enter', isComposing: true }, from(2, 'bolusMg'), null],
    ['Ctrl+Enter', { key: 'Enter', ctrlKey: true }, from(2, 'bolusMg'), null],
    ['Down: bolus to rate', { key: 'ArrowDown' }, from(4, 'bolusMg'), { to: { index: 4, field: 'perfRate' }, commit: false }],
    ['Down from the rate goes nowhere and steps nothing', { key: 'ArrowDown' }, from(4, 'perfRate'), { to: null, commit: false }],
    ['Up: rate to bolus', { key: 'ArrowUp' }, from(4, 'perfRate'), { to: { index: 4, field: 'bolusMg' }, commit: false }],
    ['Up from the bolus goes nowhere', { key: 'ArrowUp' }, from(4, 'bolusMg'), { to: null, commit: false }],
    ['Shift+Up is the field\'s', { key: 'ArrowUp', shiftKey: true }, from(4, 'perfRate'), null],
    ['Left at the start', { key: 'ArrowLeft' }, from(4, 'perfRate', { atStart: true }), { to: { index: 3, field: 'perfRate' }, commit: false }],
    ['Left inside the text', { key: 'ArrowLeft' }, from(4, 'perfRate', { atEnd: true }), null],
    ['Left at the first time point', { key: 'ArrowLeft' }, from(0, 'perfRate', { atStart: true }), null],
    ['Right at the end', { key: 'ArrowRight' }, from(4, 'bolusMg', { atEnd: true }), { to: { index: 5, field: 'bolusMg' }, commit: false }],
    ['Right inside the text', { key: 'ArrowRight' }, from(4, 'bolusMg', { atStart: true }), null],
    ['Right at the last time point', { key: 'ArrowRight' }, from(60, 'bolusMg', { atEnd: true }), null],
    ['Shift+Right selects', { key: 'ArrowRight', shiftKey: true }, from(4, 'bolusMg', { atEnd: true }), null],
    ['Alt+Right', { key: 'ArrowRight', altKey: true }, from(4, 'bolusMg', { atEnd: true }), null],
    ['a digit', { key: '5' }, from(4, 'bolusMg', { atEnd: true }), null],
  ];
  for (const [what, event, origin, expected] of cases) assert.deepEqual(gridKeyMove(event, origin), expected, what);
});

// ---- a number field as the engines edit it ----

// Text that is not a number: the field reports no value, so its length is hidden.
const hidden = (text) => text !== '' && !/^-?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?$/i.test(text);

function newField(text, start = text.length, end = start) {
  return { text, start, end };
}

const lengthOf = (field) => (hidden(field.text) ? null : field.text.length);

// One action on the field and on the caret the grid follows, as the grid's listeners see it:
// keys first (caretAfterKey), then the text's change (caretAfterInput, only when the text changed).
function act(state, action) {
  const { field } = state;
  const len = field.text.length;
  const replace = (from, to, inserted) => {
    field.text = field.text.slice(0, from) + inserted + field.text.slice(to);
    field.start = field.end = from + inserted.length;
  };
  // Typing always raises "input" (typing "0" over a selected "0" too); a deletion only when
  // something was deleted.
  const edit = (inputType, change) => {
    const before = { ...field };
    change();
    if (field.text === before.text && field.start === before.start && field.end === before.end) return;
    state.caret = caretAfterInput(state.caret, { inputType, oldLength: state.seenLength, newLength: lengthOf(field) });
    state.seenLength = lengthOf(field);
  };
  const press = (event, move) => {
    state.caret = caretAfterKey(state.caret, event, lengthOf(field));
    move();
  };
  switch (action.type) {
    case 'char':
      edit('insertText', () => replace(field.start, field.end, action.char));
      break;
    case 'backspace':
      edit('deleteContentBackward', () => {
        if (field.start < field.end) replace(field.start, field.end, '');
        else if (field.start > 0) replace(field.start - 1, field.start, '');
      });
      break;
    case 'delete':
      edit('deleteContentForward', () => {
        if (field.start < field.end) replace(field.start, field.end, '');
        else if (field.start < len) replace(field.start, field.start + 1, '');
      });
      break;
    case 'key':
      press({ key: action.key, shiftKey: action.shift }, () => {
        const collapsed = field.start === field.end;
        if (action.shift) {
          if (action.key === 'ArrowLeft') field.start = Math.max(0, field.start - 1);
          if (action.key === 'ArrowRight') field.end = Math.min(len, field.end + 1);
          if (action.key === 'Home') field.start = 0;
          if (action.key === 'End') field.end = len;
          return;
        }
        let at;
        if (action.key === 'Home') at = 0;
        else if (action.key === 'End') at = len;
        else if (action.key === 'ArrowLeft') at = collapsed ? Math.max(0, field.start - 1) : field.start;
        else at = collapsed ? Math.min(len, field.end + 1) : field.end;
        field.start = field.end = at;
      });
      break;
    case 'selectAll':
      press({ key: 'a', ctrlKey: true }, () => {
        field.start = 0;
        field.end = len;
      });
      break;
    case 'click': {
      // Places the caret, or selects a range when dragged.
      state.caret = UNKNOWN_CARET;
      const [a, b] = [action.from, action.to].map((p) => Math.min(len, p));
      field.start = Math.min(a, b);
      field.end = Math.max(a, b);
      break;
    }
    case 'script':
      // A script sets the text (the caret goes to the end) and raises "input" with no input type.
      field.text = action.text;
      field.start = field.end = action.text.length;
      state.caret = caretAfterInput(state.caret, { inputType: undefined, oldLength: state.seenLength, newLength: lengthOf(field) });
      state.seenLength = lengthOf(field);
      break;
    default:
      throw new Error(action.type);
  }
}

// A field reached by the grid's own move (whole text selected), or by a click.
function arrive(text) {
  return { field: newField(text, 0, text.length), caret: ARRIVED_CARET, seenLength: lengthOf(newField(text)) };
}
function clickInto(text, at) {
  return { field: newField(text, at), caret: UNKNOWN_CARET, seenLength: lengthOf(newField(text)) };
}

const edges = (state) => caretEdges(state.caret, lengthOf(state.field));
const typed = (text) => [...text].map((char) => ({ type: 'char', char }));
const key = (name, shift = false) => ({ type: 'key', key: name, shift });

test('the caret is known at an edge where the field\'s history shows it', () => {
  const cases = [
    // [what, start, actions, expected { atStart, atEnd }]
    ['reached by a grid move: both edges, as a spreadsheet cell', arrive('0.3'), [], [true, true]],
    ['clicked into: unknown', clickInto('0.3', 3), [], [false, false]],
    ['an empty field is at both edges', clickInto('', 0), [], [true, true]],
    ['typed into an empty field: at the end', clickInto('', 0), typed('0.3'), [false, true]],
    ['typed over the selected text of a reached field', arrive('12'), typed('0.3'), [false, true]],
    ['one step left of the end is inside', clickInto('', 0), [...typed('0.3'), key('ArrowLeft')], [false, false]],
    ['and one step right is the end again', clickInto('', 0), [...typed('0.3'), key('ArrowLeft'), key('ArrowRight')], [false, true]],
    ['Home', clickInto('0.3', 1), [key('Home')], [true, false]],
    ['Home, then right to the end', clickInto('0.3', 1), [key('Home'), key('ArrowRight'), key('ArrowRight'), key('ArrowRight')], [false, true]],
    ['End', clickInto('0.3', 1), [key('End')], [false, true]],
    ['Left on a reached field collapses to the start', arrive('0.3'), [key('ArrowLeft')], [true, false]],
    ['Ctrl+A selects the whole text: Left and Right collapse it first', clickInto('0.3', 1), [{ type: 'selectAll' }], [false, false]],
    ['Ctrl+A then Right: the end', clickInto('0.3', 1), [{ type: 'selectAll' }, key('ArrowRight')], [false, true]],
    ['Shift extends a selection: unknown', clickInto('', 0), [...typed('0.3'), key('ArrowLeft', true)], [false, false]],
    ['until End says where the caret is', clickInto('', 0), [...typed('0.3'), key('ArrowLeft', true), key('End')], [false, true]],
    ['Backspace at the end stays at the end', clickInto('', 0), [...typed('0.35'), { type: 'backspace' }], [false, true]],
    ['Delete at the start stays at the start', clickInto('0.3', 2), [key('Home'), { type: 'delete' }], [true, false]],
    ['text that is not a number (length hidden) typed at the end', clickInto('', 0), typed('1e'), [false, true]],
    ['and one step left, then right, of it', clickInto('', 0), [...typed('1e'), key('ArrowLeft'), key('ArrowRight')], [false, true]],
    ['a click inside the typed text', clickInto('', 0), [...typed('0.3'), { type: 'click', from: 1, to: 1 }], [false, false]],
    ['a text set by a script leaves the caret at the end', clickInto('7', 0), [{ type: 'script', text: '0.3' }], [false, true]],
  ];
  for (const [what, start, actions, [atStart, atEnd]] of cases) {
    const state = structuredClone(start);
    for (const action of actions) act(state, action);
    assert.deepEqual(edges(state), { atStart, atEnd }, what);
  }
});

const action = fc.oneof(
  fc.record({ type: fc.constant('char'), char: fc.constantFrom(...'0123456789.-e') }),
  fc.record({ type: fc.constantFrom('backspace', 'delete', 'selectAll') }),
  fc.record({ type: fc.constant('key'), key: fc.constantFrom('ArrowLeft', 'ArrowRight', 'Home', 'End'), shift: fc.boolean() }),
  fc.record({ type: fc.constant('click'), from: fc.nat(8), to: fc.nat(8) }),
  fc.record({ type: fc.constant('script'), text: fc.stringMatching(/^[0-9.e-]{0,5}$/) }),
);
const start = fc.oneof(
  fc.stringMatching(/^[0-9.e-]{0,5}$/).map(arrive),
  fc.tuple(fc.stringMatching(/^[0-9.e-]{0,5}$/), fc.nat(6)).map(([text, at]) => clickInto(text, Math.min(at, text.length))),
);

test('whatever the user does, an edge the grid sees is a real one', () => {
  fc.assert(
    fc.property(start, fc.array(action, { maxLength: 30 }), (initial, actions) => {
      const state = structuredClone(initial);
      const check = () => {
        const { text, start: from, end: to } = state.field;
        const whole = from === 0 && to === text.length;
        const { atStart, atEnd } = edges(state);
        if (atStart) assert.ok(text === '' || whole || (from === 0 && to === 0), `at the start: ${JSON.stringify(state)}`);
        if (atEnd) assert.ok(text === '' || whole || (from === text.length && to === text.length), `at the end: ${JSON.stringify(state)}`);
      };
      check();
      for (const step of actions) {
        act(state, step);
        check();
      }
    }),
    { numRuns: 2000 },
  );
});
