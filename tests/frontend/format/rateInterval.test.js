// The interval each rate field doses: the one that ends at its time point.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rateIntervalText } from '../../../frontend/scripts/format/rateInterval.js';

test('a rate names the interval that ends at its point; the first point only by carrying', () => {
  const grid = [0, 5, 10, 15, 20, 25, 30, 35, 40];
  const cases = [
    // [times, index, expected]
    [grid, 8, ['timeline.rate_acts', { from: '35', to: '40' }]],
    [grid, 1, ['timeline.rate_acts', { from: '0', to: '5' }]],
    [grid, 0, ['timeline.rate_acts_first', { from: '0', to: '5', next: '5' }]],
    [[0, 10, 20], 2, ['timeline.rate_acts', { from: '10', to: '20' }]],
    [[0, 300], 0, ['timeline.rate_acts_first', { from: '0', to: '300', next: '300' }]],
    [[0], 0, null],
    [grid, 9, null],
    [grid, -1, null],
    [undefined, 0, null],
  ];
  for (const [times, index, expected] of cases) assert.deepEqual(rateIntervalText(times, index), expected, `${times} #${index}`);
});
