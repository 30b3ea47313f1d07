// Pasted text read as spreadsheet cells: the pieces, which paste the field keeps for itself, the
// writes into the time points and the message that says what was left out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { fieldTakesPaste, pasteReportKey, pasteWrites, pastedNumber, pastedPieces } from '../../../../frontend/scripts/views/grid/gridPaste.js';
import { buildTimelineInputs } from '../../../../frontend/scripts/state/simulationState.js';

// Pieces in short: a number as itself, an empty cell as null, text that is not a number as ['text'].
function shortPieces(text) {
  return pastedPieces(text).map((piece) => {
    if (piece.kind === 'number') return piece.value;
    if (piece.kind === 'empty') return null;
    return [piece.text];
  });
}

test('pieces of pasted text', () => {
  const cases = [
    ['a row copied from a spreadsheet', '0.3\t0.2\t0.1', [0.3, 0.2, 0.1]],
    ['a column with CRLF line ends, ending with one', '0.3\r\n0.2\r\n0.1\r\n', [0.3, 0.2, 0.1]],
    ['a column with LF line ends', '0.3\n0.2\n0.1\n', [0.3, 0.2, 0.1]],
    ['CR line ends', '0.3\r0.2', [0.3, 0.2]],
    ['spaces, several counting as one, with spaces around', '  0.3 0.2   0.1 ', [0.3, 0.2, 0.1]],
    ['spaces padding the cells of a row', '0.3 \t 0.2', [0.3, 0.2]],
    ['a row and its line break, with tabs at the end', '0.3\t0.2\t\t\r\n', [0.3, 0.2]],
    ['a decimal comma, as from a French spreadsheet', '0,3\t0,25\t12', [0.3, 0.25, 12]],
    ['an empty cell between two values keeps its place', '0.3\t\t0.1', [0.3, null, 0.1]],
    ['a blank line in a column', '0.3\n\n0.1', [0.3, null, 0.1]],
    ['an empty first cell keeps its place', '\t0.2\n', [null, 0.2]],
    ['a cell of spaces only is empty', '1\t  \t2', [1, null, 2]],
    ['a block of rows, read row by row', '1\t2\r\n3\t4\r\n', [1, 2, 3, 4]],
    ['a plus sign and bare fractions', '+1.5 .5 5.', [1.5, 0.5, 5]],
    ['negative figures and exponents are no doses', '-2\t1e2\t-0.5E-1\t0.1', [['-2'], ['1e2'], ['-0.5E-1'], 0.1]],
    ['text that is not a number is kept as such', 'abc\t0.2\t12mg', [['abc'], 0.2, ['12mg']]],
    // A number and its unit are one refused cell: split in two, every later value would land
    // one time point late.
    ['a value with its unit is one cell, refused whole', '12 mg\t5\t0,3 mg/kg/h\t6', [['12 mg'], 5, ['0,3 mg/kg/h'], 6]],
    ['a list typed by hand with a word in it is refused whole', '0.3 n/a 0.1', [['0.3 n/a 0.1']]],
    ['numbers the fields would not read in full', '1,234.5\t1,5,6\t--1\t-\t.\te5\t0x1F', [['1,234.5'], ['1,5,6'], ['--1'], ['-'], ['.'], ['e5'], ['0x1F']]],
    ['a value that does not fit a double', `1e999\t1${'0'.repeat(400)}\t0.1`, [['1e999'], [`1${'0'.repeat(400)}`], 0.1]],
    ['a French thousands separator (no-break space) is no separator', '1\u00a0000,5\t2', [['1\u00a0000,5'], 2]],
    ['nothing but separators', '\r\n\t  \n', []],
    ['nothing', '', []],
  ];
  for (const [what, text, expected] of cases) assert.deepEqual(shortPieces(text), expected, what);
});

test('a number piece reads as a field would, in full', () => {
  const cases = [
    ['0.3', 0.3],
    [' 0,3 ', 0.3],
    ['+2', 2],
    ['-0.5', null],
    ['1e3', null],
    ['12 mg', null],
    ['12abc', null],
    ['1e999', null],
    ['', null],
  ];
  for (const [text, expected] of cases) assert.equal(pastedNumber(text), expected, JSON.stringify(text));
});

test('the field keeps for itself only a paste of one number it reads as it stands', () => {
  const cases = [
    ['0.3', true],
    ['-5', false],
    ['1e3', false],
    ['.5', true],
    ['0,3', false],
    ['0.3\n', false],
    [' 0.3', false],
    ['0.3\t0.2', false],
    ['abc', false],
    ['1e999', false],
    ['', false],
  ];
  for (const [text, expected] of cases) assert.equal(fieldTakesPaste(text), expected, JSON.stringify(text));
});

// A grid of 5 time points: 0 to 20 min.
const inputs = () => buildTimelineInputs(5, 4);

test('a paste writes its values from the field pasted into on, one time point each', () => {
  const cases = [
    {
      what: 'three rates pasted at 10 min',
      text: '0.3\t0.2\t0.1',
      at: [2, 'perfRate'],
      writes: [[10, 0.3], [15, 0.2], [20, 0.1]],
      notNumbers: [],
      pastEnd: 0,
    },
    {
      what: 'more values than time points left: filled to the last, the rest counted',
      text: '1 2 3 4',
      at: [3, 'bolusMg'],
      writes: [[15, 1], [20, 2]],
      notNumbers: [],
      pastEnd: 2,
    },
    {
      what: 'an empty cell empties a rate: nothing typed there',
      text: '0.3\t\t0.1',
      at: [0, 'perfRate'],
      writes: [[0, 0.3], [5, ''], [10, 0.1]],
      notNumbers: [],
      pastEnd: 0,
    },
    {
      what: 'an empty cell empties a bolus: 0 mg',
      text: '\t35',
      at: [0, 'bolusMg'],
      writes: [[0, 0], [5, 35]],
      notNumbers: [],
      pastEnd: 0,
    },
    {
      what: 'text that is not a number is left out and its time point left alone',
      text: '0.3\tn/a\t0.1',
      at: [1, 'perfRate'],
      writes: [[5, 0.3], [15, 0.1]],
      notNumbers: ['n/a'],
      pastEnd: 0,
    },
    {
      what: 'negative values are no doses: left out, as typing refuses them',
      text: '-2\t-0.5\t1',
      at: [0, 'perfRate'],
      writes: [[10, 1]],
      notNumbers: ['-2', '-0.5'],
      pastEnd: 0,
    },
    {
      what: 'past the end, text and numbers count alike and empty cells not at all',
      text: '1\t\tx\t\t2',
      at: [4, 'bolusMg'],
      writes: [[20, 1]],
      notNumbers: [],
      pastEnd: 2,
    },
  ];
  for (const { what, text, at: [startIndex, field], writes, notNumbers, pastEnd } of cases) {
    const timelineInputs = inputs();
    const outcome = pasteWrites(pastedPieces(text), { startIndex, field, timelineInputs });
    assert.deepEqual(outcome.writes.map((w) => [w.time, w.value]), writes, what);
    for (const write of outcome.writes) {
      assert.equal(write.field, field, what);
      assert.equal(timelineInputs[write.index].time, write.time, what);
    }
    assert.deepEqual(outcome.notNumbers, notNumbers, what);
    assert.equal(outcome.pastEnd, pastEnd, what);
    assert.deepEqual(timelineInputs, inputs(), `${what}: the entries are only read`);
  }
});

test('the message names what was left out', () => {
  const cases = [
    [{ notNumbers: [], pastEnd: 0 }, null],
    [{ notNumbers: ['abc'], pastEnd: 0 }, 'timeline.paste_not_number'],
    [{ notNumbers: [], pastEnd: 3 }, 'timeline.paste_past_end'],
    [{ notNumbers: ['abc'], pastEnd: 1 }, 'timeline.paste_not_number_past_end'],
  ];
  for (const [outcome, key] of cases) assert.equal(pasteReportKey(outcome), key, JSON.stringify(outcome));
  for (const lang of ['fr', 'en', 'cn']) {
    const catalogue = JSON.parse(readFileSync(new URL(`../../../../frontend/locales/${lang}.json`, import.meta.url), 'utf8'));
    for (const [, key] of cases.slice(1)) {
      const [section, name] = key.split('.');
      assert.equal(typeof catalogue[section][name], 'string', `${lang} ${key}`);
    }
  }
});
