// Changing the infusion unit while rates are typed asks first: convert them, keep the numbers, or
// cancel (the selector goes back). A modal dialog worked from the keyboard; a change is one undo
// step. With no typed rate, no question.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, rateField } from './support/perFile.js';

const ENGLISH = Object.freeze({ dosiris_lang: 'en', dosiris_theme: 'dark' });
const page = sessionPerFile({ openEach: ENGLISH });

const questionShown = () => page.isShown('modalUnitQuestion');

// The unit, the rates the state holds at 0 and 5 min, and Kamp's concentration at 60 min.
async function plan() {
  await page.viewsSettled();
  return page.withModule('scripts/state/simulationState.js', (m) => ({
    unit: document.getElementById('infusionUnitSelect').value,
    rates: [m.state.timelineInputs[0].perfRate, m.state.timelineInputs[1].perfRate],
    kampAt60: m.state.currentSimulationData.kamp[12].cp,
    field: document.getElementById('rate_1').value,
  }));
}

// The selector's choice as the engine reports it ("input", then "change"), with the focus left
// on the selector: the harness's own pick blurs whatever has the focus after it, which would
// hide where the dialog puts the focus.
async function openQuestion(unit) {
  await page.driver.executeScript((value) => {
    const select = document.getElementById('infusionUnitSelect');
    select.focus();
    select.value = value;
    select.dispatchEvent(new Event('input', { bubbles: true }));
    select.dispatchEvent(new Event('change', { bubbles: true }));
  }, unit);
  await page.waitFor(questionShown, 'the unit question');
}

async function undo() {
  await page.click('btnUndo');
}

test('with no typed rate, the unit changes at once', async () => {
  await page.select('infusionUnitSelect', 'mcg_kg_min');
  await page.viewsSettled();
  assert.equal(await questionShown(), false);
  assert.equal((await plan()).unit, 'mcg_kg_min');
});

test('Cancel, Keep the numbers and Convert, from the keyboard, each one undo step', async () => {
  await page.select('infusionUnitSelect', 'mcg_kg_min');
  await page.typeKeys(rateField(1), '6.25');
  await page.click('btnEsk');
  const typed = await plan();
  assert.deepEqual([typed.unit, typed.rates], ['mcg_kg_min', ['', 6.25]]);

  // The question: its texts, the focus inside on Cancel, the dialog named.
  await openQuestion('mg_kg_h');
  const dialog = await page.driver.executeScript(() => {
    const box = document.getElementById('modalUnitQuestion').firstElementChild;
    return {
      role: box.getAttribute('role'),
      modal: box.getAttribute('aria-modal'),
      name: document.getElementById(box.getAttribute('aria-labelledby'))?.textContent,
      text: document.getElementById('unitQuestionText').textContent,
      buttons: ['btnUnitConvert', 'btnUnitKeep', 'btnUnitCancel'].map((id) => document.getElementById(id).textContent),
      focused: document.activeElement?.id,
    };
  });
  assert.deepEqual(dialog, {
    role: 'dialog',
    modal: 'true',
    name: 'Change the infusion unit',
    text: 'Rates are typed in µg / kg / min. What should they become in mg / kg / h?',
    buttons: ['Convert the rates (6.25 µg / kg / min → 0.375 mg / kg / h)', 'Keep the numbers', 'Cancel'],
    focused: 'btnUnitCancel',
  });
  await page.session.screenshot('unit-question');
  // Tab stays inside the dialog.
  const walked = [];
  for (let i = 0; i < 4; i++) {
    await page.pressFocused('Tab');
    walked.push(await page.driver.executeScript(() => document.activeElement?.id));
  }
  assert.deepEqual(walked, ['btnUnitKeep', 'btnUnitConvert', 'btnUnitCancel', 'btnUnitKeep']);

  // Escape cancels: the selector goes back and nothing changes.
  await page.pressFocused('Escape');
  await page.waitFor(async () => !(await questionShown()), 'the question to close');
  assert.deepEqual(await plan(), typed);
  assert.equal(await page.driver.executeScript(() => document.activeElement?.id), 'infusionUnitSelect', 'the focus back on the selector');

  // Keep the numbers: 6.25 now read as mg/kg/h, concentrations far higher.
  await openQuestion('mg_kg_h');
  await page.pressFocused('Tab');
  await page.pressFocused('Enter');
  await page.waitFor(async () => !(await questionShown()), 'the question to close');
  const kept = await plan();
  assert.deepEqual([kept.unit, kept.rates], ['mg_kg_h', ['', 6.25]]);
  assert.ok(kept.kampAt60 > typed.kampAt60 * 10, `${kept.kampAt60} against ${typed.kampAt60}`);
  await undo();
  await page.waitFor(async () => (await plan()).unit === 'mcg_kg_min', 'one undo to take the change back');
  assert.deepEqual(await plan(), typed);

  // Convert: 0.375 mg/kg/h, the same concentrations; one undo takes unit and rates back together.
  await openQuestion('mg_kg_h');
  await page.pressFocused('Tab', { shift: true });
  assert.equal(await page.driver.executeScript(() => document.activeElement?.id), 'btnUnitConvert');
  await page.pressFocused('Enter');
  await page.waitFor(async () => !(await questionShown()), 'the question to close');
  const converted = await plan();
  assert.deepEqual([converted.unit, converted.rates, converted.field], ['mg_kg_h', ['', 0.375], '0.375']);
  assert.equal(converted.kampAt60, typed.kampAt60);
  await undo();
  await page.waitFor(async () => (await plan()).unit === 'mcg_kg_min', 'one undo to take the conversion back');
  assert.deepEqual(await plan(), typed);
});
