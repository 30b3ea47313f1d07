// Whether closing must ask: a plan handed to the web view as a download is saved only once the
// desktop host says the file was written, since its save dialog may still be cancelled.
import { test } from 'node:test';
import assert from 'node:assert/strict';

// A page without controls, with no save dialog of its own: saving falls back to a download.
globalThis.window = new EventTarget();
globalThis.document = {
  getElementById: () => null,
  createElement: () => ({ style: {}, click() {}, parentNode: null }),
  body: { appendChild() {} },
};

const { state } = await import('../../../frontend/scripts/state/simulationState.js');
const session = await import('../../../frontend/scripts/plan/planSession.js');
const { SAVE_OUTCOMES } = await import('../../../frontend/scripts/platform/saveFile.js');

session.attachPlanHandlers();

function typeABolus(mg) {
  state.timelineInputs[0].bolusMg = mg;
}

test('a plan handed over as a download stays unsaved until the host reports it written', async () => {
  session.markPlanSaved();
  typeABolus(35);
  assert.equal(session.hasUnsavedChanges(), true);

  assert.equal(await session.savePlan(), SAVE_OUTCOMES.DOWNLOADED);
  assert.equal(session.hasUnsavedChanges(), true, 'the save dialog may still be cancelled');

  window.dispatchEvent(new Event('dosiris-plan-downloaded'));
  assert.equal(session.hasUnsavedChanges(), false);

  // Only the plan that was handed over counts: a later edit is unsaved again, and a report from
  // the host without a plan waiting changes nothing.
  typeABolus(40);
  window.dispatchEvent(new Event('dosiris-plan-downloaded'));
  assert.equal(session.hasUnsavedChanges(), true);
});

function fileOf(name, text) {
  const bytes = new TextEncoder().encode(text);
  return { name, size: bytes.byteLength, arrayBuffer: async () => bytes.buffer };
}

const usualPlan = {
  format: 'dosiris-plan',
  version: 1,
  patient: { name: '', weight: '' },
  infusionUnit: 'mg_kg_h',
  mode: 'RACEMIQUE',
  timeline: { interval: 10, count: 6 },
  models: { domino: true, clements: true, kamp: true },
  entries: [{ time: 0, perfRate: 0.3 }],
};

test('a plan taken as the reference leaves the plan on screen as it was, and a refused file keeps it', async () => {
  typeABolus(35);
  session.markPlanSaved();
  const entries = structuredClone(state.timelineInputs);

  assert.equal(await session.openReferenceFile(fileOf('usual.dosiris', JSON.stringify(usualPlan))), true);
  assert.deepEqual(
    { label: state.reference.label, mode: state.reference.mode, weightKg: state.reference.weightKg },
    { label: 'usual.dosiris', mode: 'RACEMIQUE', weightKg: 70 },
  );
  assert.equal(state.reference.timelineInputs.length, 7);
  assert.deepEqual(state.timelineInputs, entries);
  assert.equal(session.hasUnsavedChanges(), false, 'a reference is no change to the plan');

  const kept = state.reference;
  for (const refused of [fileOf('notes.txt', 'not a plan'), fileOf('other.dosiris', JSON.stringify({ ...usualPlan, version: 9 }))]) {
    assert.equal(await session.openReferenceFile(refused), false);
    assert.equal(state.reference, kept);
  }
});

test('opening a plan over unsaved changes asks first; no keeps them, yes opens it, a saved plan is not asked about', async () => {
  const asked = [];
  let answer = false;
  session.setReplaceQuestion(async () => {
    asked.push(state.timelineInputs[0].bolusMg);
    return answer;
  });
  const file = fileOf('usual.dosiris', JSON.stringify(usualPlan));

  session.markPlanSaved();
  typeABolus(50);
  assert.equal(await session.openPlanFile(file), false);
  assert.deepEqual(asked, [50]);
  assert.equal(state.timelineInputs[0].bolusMg, 50, 'the unsaved bolus is still there');
  assert.equal(state.timerMin, 5);

  answer = true;
  assert.equal(await session.openPlanBytes(new TextEncoder().encode(JSON.stringify(usualPlan))), true);
  assert.deepEqual(asked, [50, 50]);
  assert.deepEqual([state.timerMin, state.timelineInputs[0].perfRate, state.timelineInputs[0].bolusMg], [10, 0.3, 0]);

  // Opened is saved: the next plan opens without a question.
  assert.equal(await session.openPlanFile(file), true);
  assert.equal(asked.length, 2);
});
