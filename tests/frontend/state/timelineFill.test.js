// A grid fill (reach and hold, a paste) landing in the state as one edit.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PK_MODELS, generateSimulationData } from '../../../frontend/scripts/engine/pkCore.js';
import { buildTimelineInputs, setViews, state } from '../../../frontend/scripts/state/simulationState.js';
import { applyTimelineWrites } from '../../../frontend/scripts/state/timelineFill.js';
import { workedExampleFill } from '../support/targetFill.js';

const fill = workedExampleFill;

test('the fill lands in the state as one edit: every write, then a single update', () => {
  state.timelineInputs = buildTimelineInputs(5, 60);
  let updates = 0;
  setViews({ renderTable: () => (updates += 1) });
  const result = fill();
  assert.equal(applyTimelineWrites(result.writes), result.writes.length);
  assert.equal(updates, 1);
  assert.deepEqual(state.timelineInputs, result.timelineInputs);
  const held = generateSimulationData({ model: PK_MODELS.KAMP, weightKg: 70, timelineInputs: state.timelineInputs });
  assert.deepEqual(held.map((point) => point.cp), Array(61).fill(150));

  // Writes made for another timeline, or holding what no entry can hold, are left out.
  state.timelineInputs = buildTimelineInputs(10, 3);
  const landed = applyTimelineWrites([
    { index: 1, time: 5, field: 'perfRate', value: 1 },
    { index: 1, time: 10, field: 'perfRate', value: Number.NaN },
    { index: 2, time: 20, field: 'bolusMg', value: '3' },
    { index: 9, time: 90, field: 'bolusMg', value: 3 },
    { index: 3, time: 30, field: 'time', value: 0 },
    { index: 3, time: 30, field: 'bolusMg', value: 3 },
  ]);
  assert.equal(landed, 1);
  assert.deepEqual(state.timelineInputs, [
    { time: 0, bolusMg: 0, perfRate: '' },
    { time: 10, bolusMg: 0, perfRate: '' },
    { time: 20, bolusMg: 0, perfRate: '' },
    { time: 30, bolusMg: 3, perfRate: '' },
  ]);
  assert.equal(updates, 2);
  setViews({ renderTable: undefined });
});
