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
