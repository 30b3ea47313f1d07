// The control table in the running app: one row per time point with the time, the bolus, the
// rate in force and the three concentrations.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withColourProbe } from '../support/colour.js';
import { sessionPerFile, FRENCH_DARK, bolusField, rateField } from './support/perFile.js';

const page = sessionPerFile({ openEach: FRENCH_DARK });

async function readRows() {
  await page.viewsSettled();
  return page.driver.executeScript(() =>
    [...document.getElementById('dataTableBody').rows].map((row) => [...row.cells].map((cell) => cell.textContent)),
  );
}

const minutes = (i) => `${i * 5} min`;

test('nothing typed: 61 rows from 0 to 300 min reading -, 0, 0, 0, 0', async () => {
  const rows = await readRows();
  assert.deepEqual(rows, Array.from({ length: 61 }, (_, i) => [minutes(i), '-', '0', '0', '0', '0']));
});

test('rows follow the entries', async () => {
  // [what, entries as [field, text], expected rows by position ([position, cells]), then a check of the rest]
  const cases = [
    {
      what: 'a 35 mg bolus at 0 min',
      entries: [[bolusField(0), '35']],
      rows: [[0, ['0 min', '35', '0', '4209', '294', '1556']], [1, ['5 min', '-', '0', '416', '254', '584']]],
      rest: (row) => row[1] === '-',
    },
    {
      what: '0.3 typed at 10 min only',
      entries: [[rateField(2), '0.3']],
      rows: [
        [0, ['0 min', '-', '0', '0', '0', '0']],
        [1, ['5 min', '-', '0', '0', '0', '0']],
        [2, ['10 min', '-', '0.3', '52', '14', '49']],
        [3, ['15 min', '-', '0.3', '69', '26', '69']],
      ],
      rest: (row) => row[2] === '0.3',
    },
    {
      what: '0.3 at 0 min and an explicit 0 at 15 min',
      entries: [[rateField(0), '0.3'], [rateField(3), '0']],
      rows: [
        [0, ['0 min', '-', '0.3', '0', '0', '0']],
        [1, ['5 min', '-', '0.3', '52', '14', '49']],
        [2, ['10 min', '-', '0.3', '69', '26', '69']],
        [3, ['15 min', '-', '0', '28', '22', '32']],
      ],
      rest: (row) => row[2] === '0',
    },
    {
      // The fields keep them, marked; the table shows no dose for them.
      what: 'negative entries and text that is not wholly a number are no doses',
      entries: [[bolusField(1), '-5'], [rateField(2), '-2'], [bolusField(3), '1e3'], [bolusField(4), '12 mg']],
      rows: [
        [0, ['0 min', '-', '0', '0', '0', '0']],
        [1, ['5 min', '-', '0', '0', '0', '0']],
        [2, ['10 min', '-', '0', '0', '0', '0']],
        [3, ['15 min', '-', '0', '0', '0', '0']],
        [4, ['20 min', '-', '0', '0', '0', '0']],
      ],
      rest: (row) => row[1] === '-' && row[2] === '0' && row.slice(3).every((c) => c === '0'),
    },
    {
      what: 'a bolus typed as 1.50 shows in its shortest form',
      entries: [[bolusField(0), '1.50']],
      rows: [[0, ['0 min', '1.5', '0', '180', '13', '67']]],
      rest: (row) => row[1] === '-',
    },
    {
      // Whole numbers between 2^52 and 2^53 are still exact and must be shown unchanged.
      what: 'concentrations beyond 2^52 keep every digit',
      entries: [[bolusField(0), '42000000000140']],
      rows: [[0, ['0 min', '42000000000140', '0', '5051100000016837', '352800000001176', '1867200000006224']]],
      rest: (row) => row[1] === '-',
    },
    {
      what: 'a concentration out of range reads OVER',
      entries: [[bolusField(59), `1${'0'.repeat(300)}`]],
      rows: [[58, ['290 min', '-', '0', '0', '0', '0']], [59, ['295 min', '1e+300', '0', 'OVER', 'OVER', 'OVER']]],
      rest: (row) => row.slice(3).every((c) => c === 'OVER'),
    },
  ];
  for (const { what, entries, rows: expected, rest } of cases) {
    await page.open();
    for (const [field, text] of entries) await page.type(field, text);
    const rows = await readRows();
    assert.equal(rows.length, 61, what);
    for (const [position, cells] of expected) assert.deepEqual(rows[position], cells, `${what}: row ${position}`);
    const last = expected.at(-1)[0];
    rows.slice(last + 1).forEach((row, k) => assert.ok(rest(row), `${what}: row ${last + 1 + k} reads ${row}`));
  }
});

test('a model switched off reads "-" in its column; one switched on at 0 reads 0', async () => {
  await page.type(bolusField(0), '35');
  await page.click('chkClements');
  let rows = await readRows();
  assert.deepEqual(rows[0], ['0 min', '35', '0', '4209', '-', '1556']);
  assert.ok(rows.every((row) => row[4] === '-'));
  await page.click('chkDomino');
  await page.click('chkKamp');
  rows = await readRows();
  assert.ok(rows.every((row) => row[3] === '-' && row[4] === '-' && row[5] === '-'));
  await page.click('chkClements');
  await page.type(bolusField(0), '');
  rows = await readRows();
  assert.deepEqual(rows[0], ['0 min', '-', '0', '-', '0', '-']);
});

// Colours through the shared probe, comparable whatever notation the engine reports.
async function rowLooks() {
  await page.viewsSettled();
  return page.driver.executeScript(withColourProbe(`
    const palette = {
      alt1: rgbaOf('var(--row-alt-1)'),
      alt2: rgbaOf('var(--row-alt-2)'),
      text2: rgbaOf('var(--text-2)'),
      cyan: rgbaOf('oklch(86.5% 0.127 207.078)'),
      emerald: rgbaOf('oklch(84.5% 0.143 164.978)'),
      purple: rgbaOf('oklch(82.7% 0.119 306.383)'),
    };
    const rows = [...document.getElementById('dataTableBody').rows].map((row) => ({
      background: shownRgba(row, 'background-color'),
      cells: [...row.cells].map((cell) => [shownRgba(cell, 'color'), getComputedStyle(cell).fontWeight]),
    }));
    return { palette, rows };`));
}

test('rows alternate their backgrounds from row-alt-1; model columns are bold in light colours', async () => {
  await page.click('#tableSection > summary');
  for (const count of ['60', '1']) {
    await page.type('timespanInput', count, { confirm: true });
    const { palette, rows } = await rowLooks();
    assert.equal(rows.length, Number(count) + 1);
    rows.forEach((row, i) => {
      assert.deepEqual(row.background, i % 2 === 0 ? palette.alt1 : palette.alt2, `row ${i}`);
      assert.deepEqual(row.cells, [
        [palette.text2, '700'],
        [palette.text2, '400'],
        [palette.text2, '400'],
        [palette.cyan, '700'],
        [palette.emerald, '700'],
        [palette.purple, '700'],
      ], `row ${i}`);
    });
  }
});

test('the rows are refreshed while the section is closed and do not change when it opens', async () => {
  assert.equal(await page.driver.executeScript("return document.getElementById('tableSection').open"), false);
  await page.type(bolusField(0), '35');
  const closed = await readRows();
  assert.deepEqual(closed[0], ['0 min', '35', '0', '4209', '294', '1556']);
  await page.click('#tableSection > summary');
  assert.deepEqual(await readRows(), closed);
});
