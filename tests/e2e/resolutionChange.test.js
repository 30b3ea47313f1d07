// A new resolution keeps the entries: a longer timeline keeps them all, a new interval keeps those
// still on a time point, and entries that would fall off are named in a question first, whose
// Cancel (focused, so Enter answers it) keeps everything. Driven with real keys and clicks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';

const page = sessionPerFile({ openEach: { dosiris_lang: 'en' } });

// The entries holding something, as time → [bolus, rate], from the state and from the grid's
// fields; the resolution shown and in force.
async function plan() {
  await page.viewsSettled();
  return page.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    import(new URL('scripts/state/simulationState.js', document.baseURI).href).then(({ state }) => {
      const held = {};
      for (const e of state.timelineInputs) if (e.bolusMg !== 0 || e.perfRate !== '') held[e.time] = [e.bolusMg, e.perfRate];
      const fields = {};
      for (const f of document.querySelectorAll('#timelineGrid input')) {
        const time = state.timelineInputs[Number(f.dataset.idx)].time;
        // Bolus fields with text and rate fields holding a rate of their own (not a carried one).
        if (f.dataset.field === 'bolusMg' ? f.value !== '' : f.classList.contains('rate-explicit')) {
          (fields[time] ??= {})[f.dataset.field] = f.value;
        }
      }
      done({
        held,
        fields,
        points: state.timelineInputs.length,
        shown: [document.getElementById('timerInput').value, document.getElementById('timespanInput').value],
        inForce: [state.timerMin, state.timespanCount],
        peak: Math.max(...state.currentSimulationData.domino.map((p) => p.cp)),
      });
    });`);
}

async function question() {
  return page.driver.executeScript(`
    const overlay = document.getElementById('modalConfirm');
    if (overlay.classList.contains('hidden')) return null;
    const box = overlay.firstElementChild;
    return {
      role: box.getAttribute('role'),
      modal: box.getAttribute('aria-modal'),
      name: document.getElementById(box.getAttribute('aria-labelledby'))?.textContent,
      message: document.getElementById('confirmMessage').textContent,
      buttons: [...overlay.querySelectorAll('button')].map((b) => b.textContent),
      focused: document.activeElement?.id,
    };`);
}

const waitForQuestion = () => page.waitFor(async () => (await question())?.focused === 'btnConfirmCancel', 'the question, Cancel focused');
const waitForNoQuestion = () => page.waitFor(async () => (await question()) === null, 'the question to close');

// A 35 mg bolus at 0 min and 0.3 mg/kg/h from 10 min, typed with real keys.
async function typeBolusAndRate() {
  await page.typeKeys(bolusField(0), '35');
  await page.typeKeys(rateField(2), '0.3');
  await page.click('patientName');
}

const BOLUS_AND_RATE = { 0: [35, ''], 10: [0, 0.3] };

test('a count raised from 60 to 72 keeps a bolus and a rate; so do one ArrowUp and a 10-minute interval', async () => {
  await typeBolusAndRate();
  const before = await plan();
  assert.deepEqual(before.held, BOLUS_AND_RATE);
  assert.ok(before.peak > 0);

  await page.type('timespanInput', '72', { confirm: true });
  let after = await plan();
  assert.equal(await question(), null, 'a longer timeline asks nothing');
  assert.deepEqual([after.held, after.points, after.shown, after.inForce], [BOLUS_AND_RATE, 73, ['5', '72'], [5, 72]]);
  assert.deepEqual(after.fields, { 0: { bolusMg: '35' }, 10: { perfRate: '0.3' } });
  assert.equal(after.peak, before.peak, 'the same curve, longer');

  await page.press('timespanInput', 'ArrowUp');
  await page.waitFor(async () => (await plan()).inForce[1] === 73, 'one ArrowUp to apply');
  after = await plan();
  assert.deepEqual([after.held, after.points, after.shown], [BOLUS_AND_RATE, 74, ['5', '73']]);

  await page.type('timerInput', '10', { confirm: true });
  after = await plan();
  assert.equal(await question(), null, 'every entry is still on a time point');
  assert.deepEqual([after.held, after.points, after.shown], [BOLUS_AND_RATE, 74, ['10', '73']]);
  assert.deepEqual(after.fields, { 0: { bolusMg: '35' }, 10: { perfRate: '0.3' } });
});

test('a shorter timeline asks first: Cancel, Enter and Escape keep everything; the change then drops and is one undo step', async () => {
  await typeBolusAndRate();
  await page.typeKeys(rateField(60), '1.5');
  await page.typeKeys(bolusField(50), '10');
  await page.click('patientName');
  const before = await plan();
  const held = { ...BOLUS_AND_RATE, 250: [10, ''], 300: [0, 1.5] };
  assert.deepEqual(before.held, held);

  await page.type('timespanInput', '30', { confirm: true });
  await waitForQuestion();
  assert.deepEqual(await question(), {
    role: 'dialog',
    modal: 'true',
    name: 'Drop entries?',
    message: '2 entries are not on the new time grid and would be dropped.',
    buttons: ['Cancel', 'Change and drop them'],
    focused: 'btnConfirmCancel',
  });
  await page.click('btnConfirmCancel');
  await waitForNoQuestion();
  assert.deepEqual(await plan(), before, 'Cancel keeps the entries and puts 60 back in the field');

  // The keyboard alone: Enter on the focused Cancel, then Escape.
  for (const key of ['Enter', 'Escape']) {
    await page.type('timespanInput', '30', { confirm: true });
    await waitForQuestion();
    await page.pressFocused(key);
    await waitForNoQuestion();
    assert.deepEqual(await plan(), before, key);
  }

  // An interval whose points miss 10, 250 and 300 min names three.
  await page.type('timerInput', '3', { confirm: true });
  await waitForQuestion();
  assert.equal((await question()).message, '3 entries are not on the new time grid and would be dropped.');
  await page.click('btnConfirmCancel');
  await waitForNoQuestion();
  assert.deepEqual(await plan(), before);

  await page.type('timespanInput', '55', { confirm: true });
  await waitForQuestion();
  assert.equal((await question()).message, '1 entry is not on the new time grid and would be dropped.');
  await page.click('btnConfirmAccept');
  await waitForNoQuestion();
  const dropped = await plan();
  assert.deepEqual([dropped.held, dropped.shown, dropped.points], [{ ...BOLUS_AND_RATE, 250: [10, ''] }, ['5', '55'], 56]);

  await page.click('btnUndo');
  assert.deepEqual(await plan(), before, 'one undo brings the timeline and the dropped entry back');
});
