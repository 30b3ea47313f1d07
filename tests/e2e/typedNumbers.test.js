// What is typed is what is computed: a weight, bolus or rate whose text is not wholly a number is
// marked in its field, in the current language, and never counts as one; a pasted cell with a
// unit is refused whole and shifts nothing. Real key presses in both engines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';

const ENGLISH = Object.freeze({ dosiris_lang: 'en', dosiris_theme: 'dark' });
const page = sessionPerFile({ openEach: ENGLISH });

// The weight field's marks and note, and the first Domino concentration the page computed.
async function weightState() {
  await page.viewsSettled();
  return page.driver.executeScript(() => {
    const field = document.getElementById('patientWeight');
    const note = document.getElementById('weightNote');
    const describedBy = field.getAttribute('aria-describedby');
    return {
      invalid: field.getAttribute('aria-invalid'),
      note: note.hidden ? null : note.textContent,
      describedByNote: describedBy === 'weightNote',
      colour: getComputedStyle(field).color,
    };
  });
}

async function firstRow() {
  await page.viewsSettled();
  return page.driver.executeScript(() => [...document.getElementById('dataTableBody').rows[0].cells].map((c) => c.textContent));
}

test('a weight that is not a number is marked, says 70 kg is used, and computes with 70 kg', async () => {
  await page.typeKeys(bolusField(0), '35');
  await page.typeKeys('patientWeight', '70');
  const at70 = await firstRow();
  assert.deepEqual(at70.slice(3), ['4209', '294', '1556']);
  const plain = await weightState();
  assert.deepEqual([plain.invalid, plain.note], [null, null]);

  // [typed, marked invalid, note]: "7O" (a letter O) was read as 7 kg, every figure ten times too high.
  const cases = [
    ['7O', 'true', 'Not a weight in kg: 70 kg used.'],
    ['0', 'true', 'Not a weight in kg: 70 kg used.'],
    ['-5', 'true', 'Not a weight in kg: 70 kg used.'],
    ['1e3', 'true', 'Not a weight in kg: 70 kg used.'],
    ['72 kg', 'true', 'Not a weight in kg: 70 kg used.'],
  ];
  for (const [typed, invalid, note] of cases) {
    await page.typeKeys('patientWeight', typed);
    const shown = await weightState();
    assert.deepEqual([shown.invalid, shown.note, shown.describedByNote], [invalid, note, true], typed);
    assert.notEqual(shown.colour, plain.colour, `${typed}: in the error colour`);
    assert.deepEqual(await firstRow(), at70, `${typed} computes with 70 kg`);
    assert.equal(await page.isShown('weightWarning'), false, typed);
  }
  await page.session.screenshot('weight-not-a-number');

  // Cleared: 70 kg is used and said, but nothing typed is wrong.
  await page.typeKeys('patientWeight', '8');
  await page.typeFocused('\b');
  const empty = await weightState();
  assert.deepEqual([empty.invalid, empty.note], [null, 'No weight entered: 70 kg used.']);
  // A decimal comma is a weight.
  await page.typeKeys('patientWeight', '72,5');
  const typed = await weightState();
  assert.deepEqual([typed.invalid, typed.note], [null, null]);
  assert.notDeepEqual(await firstRow(), at70);

  // The note follows the language.
  await page.typeKeys('patientWeight', '7O');
  await page.select('selectLang', 'fr');
  await page.waitFor(async () => (await weightState()).note === 'Pas un poids en kg : 70 kg utilisés.', 'the French note');
});

test('a bolus or rate that is not a dose stays as typed, marked, and doses nothing', async () => {
  const cases = [
    // [field, typed]
    [bolusField(0), '-5'],
    [bolusField(1), '1e3'],
    [bolusField(2), '12mg'],
    [rateField(3), '-1'],
    [rateField(4), '0.3.1'],
  ];
  for (const [field, typed] of cases) await page.typeKeys(field, typed);
  await page.click('btnEsk');
  await page.viewsSettled();
  const fields = await page.driver.executeScript((selectors) => selectors.map((sel) => {
    const field = document.querySelector(sel);
    const message = document.getElementById(`${field.id}_error`);
    return {
      value: field.value,
      invalid: field.getAttribute('aria-invalid'),
      message: message.hidden ? null : message.textContent,
      described: (field.getAttribute('aria-describedby') ?? '').split(' ').includes(message.id),
    };
  }), cases.map(([field]) => field));
  fields.forEach((shown, i) => {
    assert.deepEqual(shown, { value: cases[i][1], invalid: 'true', message: 'Not counted: type a number of 0 or more.', described: true }, cases[i][1]);
  });
  // No dose anywhere: every concentration is 0, and the table shows no bolus or rate.
  const rows = await page.driver.executeScript(() => [...document.getElementById('dataTableBody').rows].slice(0, 6).map((r) => [...r.cells].map((c) => c.textContent)));
  for (const row of rows) assert.deepEqual(row.slice(1), ['-', '0', '0', '0', '0'], row[0]);
  await page.driver.executeScript("document.getElementById('timelineGrid').scrollIntoView({ block: 'center' })");
  await page.session.screenshot('grid-not-a-dose');

  // Typed again as a dose, the mark goes and the dose counts.
  await page.typeKeys(bolusField(0), '5');
  await page.click('btnEsk');
  await page.viewsSettled();
  assert.equal(await page.attribute(bolusField(0), 'aria-invalid'), null);
  assert.notEqual((await firstRow())[3], '0');
});

test('a pasted cell with a unit is refused whole and the later values keep their time points', async () => {
  await page.click(bolusField(0));
  await page.paste(bolusField(0), '12 mg\t5\t7');
  await page.viewsSettled();
  const boluses = await page.driver.executeScript(() => [0, 1, 2, 3].map((i) => document.getElementById(`bolus_${i}`).value));
  assert.deepEqual(boluses, ['', '5', '7', '']);
  const message = await page.driver.executeScript("const m = document.getElementById('planMessage'); return m.hidden ? null : m.textContent");
  assert.equal(message, 'Paste: text that is not a number was left out, and its time points keep their values.');
});
