// What the reach-and-hold dialog reports after a fill.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';
import { needsSyringeHint, targetResultLines, targetRateRows } from '../../../frontend/scripts/views/targetView.js';
import { workedExampleFill } from '../support/targetFill.js';

const fill = workedExampleFill;

test('the worked example: 3.37 mg, then 0.577, 0.514, 0.465 mg/kg/h, with the pump settings', () => {
  const result = fill();
  const rows = targetRateRows(result, { infusionUnit: 'mg_kg_h', weightKg: 70, concText: '1' });
  // Each rate doses the interval that ends at the point it is written to.
  assert.deepEqual(rows.slice(0, 3), [
    { interval: '0–5 min', rate: '0.577', mlPerHour: '40.39 mL/h', status: 'hold' },
    { interval: '5–10 min', rate: '0.514', mlPerHour: '35.98 mL/h', status: 'hold' },
    { interval: '10–15 min', rate: '0.465', mlPerHour: '32.55 mL/h', status: 'hold' },
  ]);
  assert.equal(rows.length, 60);
  assert.equal(rows.at(-1).interval, '295–300 min');
  assert.equal(needsSyringeHint(rows), false);
  for (const concText of ['', '0', '-1', 'abc']) {
    const unset = targetRateRows(result, { infusionUnit: 'mg_kg_h', weightKg: 70, concText });
    assert.equal(unset[0].mlPerHour, '', concText);
    assert.equal(needsSyringeHint(unset), true, concText);
  }
  assert.equal(needsSyringeHint([]), false, 'no list, no hint');

  const lines = targetResultLines(result, { concText: '1' });
  assert.deepEqual(lines[0], { key: 'target.bolus', value: '3.37 mg (0 min) · 3.37 mL' });
  assert.equal(lines[1].key, 'target.lowest');
  assert.match(lines[1].value, /^\d+ ng\/mL \(\d+\.\d min\)$/);
  assert.deepEqual(lines.slice(2), [
    { key: 'target.paused', value: '', valueKey: 'target.none' },
    { key: 'target.capped', value: '', valueKey: 'target.none' },
  ]);
});

test('paused and capped intervals, and a deviation the rounding cannot avoid, are reported', () => {
  const inputs = buildTimelineInputs(5, 60);
  inputs[2].bolusMg = 20;
  const paused = targetResultLines(fill({ timelineInputs: inputs, toTime: 30 }));
  assert.match(paused.find((line) => line.key === 'target.paused').value, /^10-15 min/);

  // 0.577 and 0.514 mg/kg/h are above a cap of 0.5; 0.465 is not.
  const capped = targetResultLines(fill({ maxRate: 0.5, toTime: 20 }));
  assert.equal(capped.find((line) => line.key === 'target.capped').value, '0-5 min, 5-10 min');

  // A high target: three significant digits leave some point more than 1 ng/mL off.
  const high = fill({ targetNgMl: 500 });
  assert.ok(high.largestDeviationNgMl > 1);
  const keys = targetResultLines(high).map((line) => line.key);
  assert.ok(keys.includes('target.deviation') && keys.includes('target.deviation_note'), keys.join());
  assert.ok(!targetResultLines(fill()).some((line) => line.key === 'target.deviation'));

  // Already above the target at the first point: no bolus.
  const above = buildTimelineInputs(5, 60);
  above[0].bolusMg = 100;
  assert.deepEqual(targetResultLines(fill({ timelineInputs: above }))[0], { key: 'target.no_bolus', value: '' });
});
