// The recovery copy's format and its writer: what a restore needs survives the round trip, a copy
// that is not a plan gets the plan file's own reasons, and the writer writes once per burst of
// changes, only while there are changes not saved, retries after a failure and removes the copy
// once the plan is saved again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PLAN_ERRORS, MAX_PLAN_BYTES } from '../../../frontend/scripts/plan/planFile.js';
import { createRecoveryWriter, parseRecovery, recoveryText } from '../../../frontend/scripts/plan/recoveryCopy.js';

const PLAN = {
  format: 'dosiris-plan',
  version: 1,
  patient: { name: 'Bed 4 (Réveil)', weight: '72.5' },
  infusionUnit: 'mg_kg_h',
  mode: 'ESKETAMINE',
  timeline: { interval: 5, count: 60 },
  models: { domino: true, clements: false, kamp: true },
  entries: [{ time: 0, bolusMg: 35 }, { time: 5, perfRate: 0.3 }],
};

test('the copy is the plan file with what a restore needs, read back whole', () => {
  const writtenAt = new Date('2026-12-18T14:32:05.250Z');
  const text = recoveryText(PLAN, { writtenAt, sourceFile: 'bed4.dosiris', savedSinceChange: false });
  const result = parseRecovery(new TextEncoder().encode(text));
  assert.equal(result.ok, true);
  assert.deepEqual(result.plan, PLAN);
  assert.deepEqual(result.details, { writtenAt, sourceFile: 'bed4.dosiris', savedSinceChange: false });
});

test('a missing or odd recovery member never loses the plan', () => {
  const cases = [
    [{ ...PLAN }, { writtenAt: null, sourceFile: null, savedSinceChange: false }],
    [{ ...PLAN, recovery: 'x' }, { writtenAt: null, sourceFile: null, savedSinceChange: false }],
    [{ ...PLAN, recovery: { writtenAt: 'yesterday', sourceFile: 7, savedSinceChange: 'yes' } }, { writtenAt: null, sourceFile: null, savedSinceChange: false }],
    [{ ...PLAN, recovery: { sourceFile: '', savedSinceChange: true } }, { writtenAt: null, sourceFile: null, savedSinceChange: true }],
  ];
  for (const [doc, details] of cases) {
    const result = parseRecovery(JSON.stringify(doc));
    assert.equal(result.ok, true, JSON.stringify(doc.recovery));
    assert.deepEqual(result.details, details, JSON.stringify(doc.recovery));
  }
});

test('a copy that is not a plan is refused with the plan file reasons', () => {
  const whole = JSON.stringify(PLAN);
  const cases = [
    ['not json {', PLAN_ERRORS.NOT_JSON],
    [whole.slice(0, 60), PLAN_ERRORS.NOT_JSON],
    [JSON.stringify({ ...PLAN, format: 'other' }), PLAN_ERRORS.NOT_PLAN],
    [JSON.stringify({ ...PLAN, version: 2 }), PLAN_ERRORS.NEWER_VERSION],
    [JSON.stringify({ ...PLAN, timeline: { interval: 5, count: 501 } }), PLAN_ERRORS.OUT_OF_RANGE],
    [new Uint8Array(MAX_PLAN_BYTES + 1).fill(0x20), PLAN_ERRORS.TOO_LARGE],
    [new Uint8Array([0x7b, 0xff, 0x7d]), PLAN_ERRORS.UNREADABLE],
  ];
  for (const [input, reason] of cases) assert.deepEqual(parseRecovery(input), { ok: false, reason }, reason);
});

// A writer on fake timers and a fake host; `screen` is what the page holds.
function harness({ failWith = null } = {}) {
  const screen = { unsaved: false, key: 'start' };
  const calls = [];
  const timers = new Map();
  let nextTimer = 1;
  let failure = failWith;
  const writer = createRecoveryWriter({
    readCopy: () => ({ unsaved: screen.unsaved, key: screen.key, text: () => `copy of ${screen.key}` }),
    post: async (text) => {
      calls.push(['post', text]);
      return failure ? { ok: false, reason: failure } : { ok: true, reason: '' };
    },
    remove: async () => calls.push(['remove']),
    report: (outcome) => calls.push(['report', outcome.ok]),
    setTimer: (run, ms) => {
      timers.set(nextTimer, { run, ms });
      return nextTimer++;
    },
    clearTimer: (id) => timers.delete(id),
  });
  const fire = async () => {
    const pending = [...timers.entries()];
    timers.clear();
    for (const [, { run }] of pending) run();
    // The fake host answers at once: its writes are done after the pending microtasks.
    await new Promise((resolve) => setImmediate(resolve));
  };
  return { screen, calls, timers, writer, fire, setFailure: (reason) => (failure = reason) };
}

test('a plan never changed writes nothing; a burst of changes is one write within the delay', async () => {
  const h = harness();
  h.writer.changed();
  await h.fire();
  assert.deepEqual(h.calls, [], 'no copy while nothing is unsaved');

  h.screen.unsaved = true;
  h.screen.key = 'bolus 3';
  h.writer.changed();
  h.screen.key = 'bolus 35';
  h.writer.changed();
  assert.equal(h.timers.size, 1, 'one write waits for the burst');
  assert.ok([...h.timers.values()][0].ms < 1000);
  await h.fire();
  assert.deepEqual(h.calls, [['post', 'copy of bolus 35'], ['report', true]]);
  // The same plan again is not written twice.
  h.writer.changed();
  await h.fire();
  assert.equal(h.calls.length, 2);
});

test('a failed write is told and tried again at the next change; a saved plan removes the copy once', async () => {
  const h = harness({ failWith: 'Read-only file system' });
  h.screen.unsaved = true;
  h.screen.key = 'a';
  h.writer.changed();
  await h.fire();
  assert.deepEqual(h.calls, [['post', 'copy of a'], ['report', false]]);
  h.setFailure(null);
  h.writer.changed();
  await h.fire();
  assert.deepEqual(h.calls.slice(2), [['post', 'copy of a'], ['report', true]]);

  h.screen.unsaved = false;
  h.writer.changed();
  await h.fire();
  h.writer.changed();
  await h.fire();
  assert.deepEqual(h.calls.slice(4), [['remove']]);
});

test('flush writes at once and resolves to the outcome', async () => {
  const h = harness({ failWith: 'disk full' });
  h.screen.unsaved = true;
  h.writer.changed();
  assert.deepEqual(await h.writer.flush(), { ok: false, reason: 'disk full' });
  assert.equal(h.timers.size, 0, 'the waiting write is the one done');
});
