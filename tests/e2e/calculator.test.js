// The dose calculator dialog in the running app: opening with the main weight, the conversions
// as the user types, and what closes it and what does not.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile } from './support/perFile.js';
import { TYPED_CONVERSIONS } from '../fixtures/calculatorConversions.js';

const page = sessionPerFile({ openFirst: true });

async function opacity() {
  return Number(await page.computedStyle('modalCalc', 'opacity'));
}

const click = (target) => page.click(target);
const type = (field, text) => page.type(field, text);

async function openWithMainWeight(weight) {
  await type('patientWeight', weight);
  await openDialog();
}

async function openDialog() {
  await click('btnOpenCalc');
  await page.waitFor(async () => (await opacity()) === 1, 'the dialog to fade in', 3000);
}

async function waitClosed() {
  await page.waitFor(async () => !(await page.isShown('modalCalc')), 'the dialog to close', 3000);
}

// A close would start at once with the fade; two painted frames later nothing has started.
async function assertStaysOpen(after) {
  assert.ok(await page.nextFrames(2), 'the page draws');
  assert.ok(await page.isShown('modalCalc'), `still shown after ${after}`);
  assert.equal(await page.hasClass('modalCalc', 'opacity-0'), false, `no fade after ${after}`);
  assert.equal(await opacity(), 1);
}

async function closeDialog() {
  await click('btnCloseCalc');
  await waitClosed();
}

describe('conversions as the user types', () => {
  for (const [field, typed, weight, partner, expected] of TYPED_CONVERSIONS) {
    test(`main weight ${weight}: ${typed} in ${field} gives ${expected} in ${partner}`, async () => {
      await openWithMainWeight(weight);
      assert.equal(await page.value('calcWeight'), weight);
      await type(field, typed);
      assert.equal(await page.value(partner), expected);
      assert.equal(await page.value(field), typed, 'the typed field is never rewritten');
      await closeDialog();
    });
  }
});

test('emptying a field empties its partner, in both pairs and both directions', async () => {
  await openWithMainWeight('70');
  const pairs = [
    ['calcMg', '35', 'calcMgKg'],
    ['calcMgKg', '0.5', 'calcMg'],
    ['calcMgKgH', '0.3', 'calcUgKgMin'],
    ['calcUgKgMin', '5', 'calcMgKgH'],
  ];
  for (const [field, typed, partner] of pairs) {
    await type(field, typed);
    assert.notEqual(await page.value(partner), '');
    await type(field, '');
    assert.equal(await page.value(partner), '', `${partner} after emptying ${field}`);
  }
  await closeDialog();
});

test('an empty main weight opens with 70, and an emptied dialog weight computes with 70', async () => {
  await openWithMainWeight('');
  assert.equal(await page.value('calcWeight'), '70');
  await type('calcWeight', '');
  await type('calcMg', '35');
  assert.equal(await page.value('calcMgKg'), '0.50');
  await closeDialog();
});

test('a weight edit recomputes nothing until a bolus field is edited', async () => {
  await openWithMainWeight('70');
  await type('calcMg', '35');
  await type('calcWeight', '50');
  assert.equal(await page.value('calcMgKg'), '0.50');
  await type('calcMg', '35');
  assert.equal(await page.value('calcMgKg'), '0.70');
  await closeDialog();
});

test('reopening shows the new main weight while the dose fields keep their values', async () => {
  await openWithMainWeight('70');
  await type('calcMg', '35');
  await type('calcMgKgH', '0.3');
  await closeDialog();

  await openWithMainWeight('50');
  assert.equal(await page.value('calcWeight'), '50');
  assert.equal(await page.value('calcMg'), '35');
  assert.equal(await page.value('calcMgKg'), '0.50');
  assert.equal(await page.value('calcMgKgH'), '0.3');
  assert.equal(await page.value('calcUgKgMin'), '5.0');
  await closeDialog();
  assert.equal(await page.value('patientWeight'), '50', 'nothing of the dialog reaches the main window');
});

test('clicks inside the box and the Escape key never close it; a click on the dimmed area does', async () => {
  await openDialog();
  const insideTargets = [
    'label[for="calcMg"]',
    'calcMgKg',
    'calcWeight',
    '[data-i18n="calculator.bolus_header"]',
    '#modalCalc > div',
  ];
  for (const target of insideTargets) {
    await click(target);
    await assertStaysOpen(`a click on ${target}`);
  }
  // A click on a label focuses its field.
  await click('label[for="calcMg"]');
  assert.equal(await page.driver.executeScript('return document.activeElement.id'), 'calcMg');

  await page.pressEscape('calcMg');
  await assertStaysOpen('Escape');

  // The dimmed area over the patient name field: the click closes the dialog and reaches
  // nothing beneath it.
  const box = await page.rect('#modalCalc > div');
  const nameField = await page.rect('patientName');
  const x = nameField.x + nameField.width / 2;
  const y = nameField.y + nameField.height / 2;
  assert.ok(x < box.x || y < box.y || y > box.y + box.height, 'the name field lies outside the box');
  await page.clickAt(x, y);
  await waitClosed();
  assert.notEqual(await page.driver.executeScript('return document.activeElement.id'), 'patientName');
});

test('a hidden dialog takes no input', async () => {
  assert.ok(!(await page.isShown('modalCalc')));
  const hit = await page.driver.executeScript(
    'const e = document.elementFromPoint(innerWidth / 2, innerHeight / 2); return Boolean(e && e.closest("#modalCalc"))',
  );
  assert.equal(hit, false);
  await assert.rejects(type('calcMg', '1'));
});

test('the dialog fades in and out over 0.2 s', async () => {
  assert.equal(await page.computedStyle('modalCalc', 'transition-duration'), '0.2s');
  assert.equal(await page.computedStyle('modalCalc', 'transition-property'), 'opacity');
  await openDialog();
  // Read in the page itself, right after the click: a WebDriver round trip can outlast 0.2 s.
  const states = await page.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const modal = document.getElementById('modalCalc');
    const look = () => ({ fading: modal.classList.contains('opacity-0'), drawn: getComputedStyle(modal).display !== 'none' });
    document.getElementById('btnCloseCalc').click();
    const atClick = look();
    const watchdog = setTimeout(() => done([atClick, look()]), 3000);
    const poll = () => (look().drawn ? requestAnimationFrame(poll) : (clearTimeout(watchdog), done([atClick, look()])));
    requestAnimationFrame(poll);`);
  assert.deepEqual(states, [{ fading: true, drawn: true }, { fading: true, drawn: false }]);
  await waitClosed();
  assert.deepEqual(await page.session.consoleErrors(), []);
});
