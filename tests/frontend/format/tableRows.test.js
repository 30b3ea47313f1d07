import { test } from 'node:test';
import assert from 'node:assert/strict';

import { tableRows } from '../../../frontend/scripts/format/tableRows.js';
import { processTimelineEvents } from '../../../frontend/scripts/engine/pkCore.js';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';

const points = (...cps) => cps.map((cp, i) => ({ time: 5 * i, cp }));

test('a row per time point: time, bolus, rate in force and the three concentrations', () => {
  const inputs = buildTimelineInputs(5, 3);
  inputs[0].bolusMg = 35;
  inputs[1].perfRate = 0.3;
  inputs[2].bolusMg = -5;
  inputs[3].perfRate = 0;
  const rows = tableRows({
    timeline: processTimelineEvents(inputs),
    domino: points(4209, 416, 273, 187),
    clements: points(294, 254, 221, 193),
    kamp: points(1556, 584, 285, 185),
  });
  assert.deepEqual(rows, [
    ['0 min', '35', '0', '4209', '294', '1556'],
    ['5 min', '-', '0.3', '416', '254', '584'],
    ['10 min', '-5', '0.3', '273', '221', '285'],
    ['15 min', '-', '0', '187', '193', '185'],
  ]);
});

test('a model switched off reads "-", a point out of range "OVER", a zero "0"', () => {
  const timeline = processTimelineEvents(buildTimelineInputs(5, 2));
  const rows = tableRows({ timeline, domino: points(null, 0, 12), kamp: points(0, null, null) });
  assert.deepEqual(
    rows.map((row) => row.slice(3)),
    [
      ['OVER', '-', '0'],
      ['0', '-', 'OVER'],
      ['12', '-', 'OVER'],
    ],
  );
});

test('the engine\'s whole numbers are shown as they are, the largest exact ones included', () => {
  const timeline = processTimelineEvents(buildTimelineInputs(5, 1));
  const rows = tableRows({ timeline, domino: points(Number.MAX_SAFE_INTEGER, 4503599627370497) });
  assert.deepEqual(rows.map((row) => row[3]), ['9007199254740991', '4503599627370497']);
});

test('a short series, or no results at all, gives no wrong text', () => {
  const timeline = processTimelineEvents(buildTimelineInputs(5, 1));
  assert.deepEqual(tableRows({ timeline, clements: points(7) }).map((row) => row[4]), ['7', '-']);
  assert.deepEqual(tableRows(null), []);
  assert.deepEqual(tableRows({}), []);
});
