// The grid's keys: where each one takes the focus, and when the caret counts as being at an
// edge of the field's text (the fields are text fields, whose selection the engine reports).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { caretEdges, gridKeyMove } from '../../../../frontend/scripts/views/grid/gridKeyboard.js';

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

test('the caret is at an edge only where the text really ends', () => {
  const cases = [
    // [what, field, expected [atStart, atEnd]]
    ['an empty field is at both edges', { selectionStart: 0, selectionEnd: 0, length: 0 }, [true, true]],
    ['reached by a grid move, its text selected: both edges, as a spreadsheet cell', { selectionStart: 0, selectionEnd: 3, length: 3, arrived: true }, [true, true]],
    ['the whole text selected by the user: Left and Right collapse it first', { selectionStart: 0, selectionEnd: 3, length: 3 }, [false, false]],
    ['part of the text selected', { selectionStart: 1, selectionEnd: 3, length: 3, arrived: true }, [false, false]],
    ['caret before the text', { selectionStart: 0, selectionEnd: 0, length: 3 }, [true, false]],
    ['caret after the text', { selectionStart: 3, selectionEnd: 3, length: 3 }, [false, true]],
    ['caret inside the text', { selectionStart: 1, selectionEnd: 1, length: 3 }, [false, false]],
    // "." set by a script, Left twice and "0" typed: "0." with the caret after the 0.
    ['"0." with the caret after the 0 is not at the start', { selectionStart: 1, selectionEnd: 1, length: 2 }, [false, false]],
    ['an engine that reports no caret: no edge', { selectionStart: null, selectionEnd: null, length: 3 }, [false, false]],
  ];
  for (const [what, field, [atStart, atEnd]] of cases) assert.deepEqual(caretEdges(field), { atStart, atEnd }, what);
});
