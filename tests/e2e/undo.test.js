// Undo and redo of the plan in the running app: reset, field edits (one step from focus to
// leaving), switches and the resolution; header buttons disabled when there is nothing to do.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';

// The plan on screen as its file text, and the grid's texts.
async function planOnScreen() {
  await page.viewsSettled();
  const plan = await page.withModule('scripts/plan/planSession.js', (m) => JSON.stringify(m.currentPlan()));
  const grid = await page.driver.executeScript("return [...document.querySelectorAll('#timelineGrid input')].map((f) => f.value)");
  return { plan: JSON.parse(plan), grid };
}

async function buttons() {
  return page.driver.executeScript("return ['btnUndo', 'btnRedo'].map((id) => document.getElementById(id).disabled)");
}

// Keys as the page receives them; WebKit's WebDriver sends none, so both engines get the same
// event, dispatched where the focus is.
async function pressKey(key, { shift = false } = {}) {
  await page.driver.executeScript(
    `const target = document.activeElement || document.body;
     target.dispatchEvent(new KeyboardEvent('keydown', { key: arguments[0], ctrlKey: true, shiftKey: arguments[1], bubbles: true, cancelable: true }));`,
    key,
    shift,
  );
}

const page = sessionPerFile({ openEach: { dosiris_lang: 'en' } });

test('nothing to undo at start: both buttons disabled, translated', async () => {
  assert.deepEqual(await buttons(), [true, true]);
  assert.equal(await page.text('[data-i18n="nav.undo"]'), 'Undo');
  assert.equal(await page.text('[data-i18n="nav.redo"]'), 'Redo');
});

test('undo after reset brings every entry back; redo resets again', async () => {
  await page.type(bolusField(0), '35');
  await page.type(rateField(2), '0.3');
  await page.type(bolusField(5), '10');
  await page.click('patientName');
  const entered = await planOnScreen();
  await page.click('btnRaz');
  const reset = await planOnScreen();
  assert.deepEqual(reset.plan.entries, []);
  assert.deepEqual(await buttons(), [false, true]);

  await page.click('btnUndo');
  assert.deepEqual(await planOnScreen(), entered);
  assert.deepEqual(await buttons(), [false, false]);
  await page.click('btnRedo');
  assert.deepEqual(await planOnScreen(), reset);
  await pressKey('z');
  assert.deepEqual(await planOnScreen(), entered, 'Ctrl+Z');
  await pressKey('y');
  assert.deepEqual(await planOnScreen(), reset, 'Ctrl+Y');
  await pressKey('Z', { shift: true });
  assert.deepEqual(await planOnScreen(), reset, 'Ctrl+Shift+Z with nothing left to redo');
});

test('a field typed in from focus to leaving is one step; typed text in a focused field is left to the field', async () => {
  const start = await planOnScreen();
  await page.type(bolusField(1), '125');
  // Still in the field with an uncommitted change: the plan's undo leaves it alone.
  await pressKey('z');
  assert.equal(await page.value(bolusField(1)), '125');
  await page.click('patientName');
  const typed = await planOnScreen();
  assert.equal(typed.plan.entries[0].bolusMg, 125);
  await page.click('btnUndo');
  assert.deepEqual(await planOnScreen(), start, 'the whole number went in one step');
  await page.click('btnRedo');
  assert.deepEqual(await planOnScreen(), typed);
});

test('mode, unit, model switch, weight and resolution are steps of their own', async () => {
  const steps = [await planOnScreen()];
  await page.click('btnRac');
  steps.push(await planOnScreen());
  await page.select('infusionUnitSelect', 'mg_h');
  steps.push(await planOnScreen());
  await page.click('chkKamp');
  steps.push(await planOnScreen());
  await page.type('patientWeight', '82');
  await page.click('patientName');
  steps.push(await planOnScreen());
  await page.type('timespanInput', '12', { confirm: true });
  steps.push(await planOnScreen());
  assert.equal(steps.at(-1).grid.length, 26);
  for (let i = steps.length - 2; i >= 0; i--) {
    await page.click('btnUndo');
    assert.deepEqual(await planOnScreen(), steps[i], `undo to step ${i}`);
  }
  assert.deepEqual(await buttons(), [true, false]);
  assert.equal(await page.value('timespanInput'), '60');
});

test('a fill of the grid through one state operation is one step', async () => {
  const start = await planOnScreen();
  await page.withModule('scripts/state/timelineFill.js', (m) =>
    m.applyTimelineWrites([{ index: 0, field: 'bolusMg', value: 20 }, { index: 1, field: 'perfRate', value: 0.5 }, { index: 4, field: 'perfRate', value: 0.25 }]));
  assert.equal((await planOnScreen()).plan.entries.length, 3);
  await page.click('btnUndo');
  assert.deepEqual(await planOnScreen(), start);
});

test('a paste into a field is one step, apart from what was typed in the field before it', async () => {
  const start = await planOnScreen();
  await page.type(rateField(1), '0.5');
  const typed = await planOnScreen();
  await page.paste(rateField(1), '0.3\t0.2\t0.1');
  const pasted = await planOnScreen();
  assert.deepEqual(pasted.plan.entries, [{ time: 5, perfRate: 0.3 }, { time: 10, perfRate: 0.2 }, { time: 15, perfRate: 0.1 }]);
  // Still in the field: Ctrl+Z takes the paste back, not one field's text.
  await pressKey('z');
  assert.deepEqual(await planOnScreen(), typed);
  await pressKey('z');
  assert.deepEqual(await planOnScreen(), start);
  await pressKey('y');
  await pressKey('y');
  assert.deepEqual(await planOnScreen(), pasted);
});
