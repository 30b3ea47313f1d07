// How durations and concentrations read on the readouts card and in the calculator.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatConcentration, formatHoursMinutes, formatReadoutMinutes } from '../../../frontend/scripts/format/figureFormat.js';

test('hours and minutes, to the nearest minute', () => {
  const cases = [
    [285.714285714, '4 h 46 min'],
    [59.4, '59 min'],
    [59.6, '1 h 0 min'],
    [0, '0 min'],
    [120, '2 h 0 min'],
    [null, ''],
    [-1, ''],
    [Infinity, ''],
    [Number.NaN, ''],
  ];
  for (const [minutes, expected] of cases) assert.equal(formatHoursMinutes(minutes), expected, String(minutes));
});

test('readout minutes: a tenth of a minute, hours and minutes beside from an hour on', () => {
  const cases = [
    [2.125, '2.1 min'],
    [3.798, '3.8 min'],
    [0, '0.0 min'],
    [59.94, '59.9 min'],
    [59.96, '60.0 min'],
    [60, '60.0 min (1 h 0 min)'],
    [97.37, '97.4 min (1 h 37 min)'],
    [169.46, '169.5 min (2 h 49 min)'],
    [202.627, '202.6 min (3 h 23 min)'],
    [null, ''],
    [-0.5, ''],
    [Infinity, ''],
  ];
  for (const [minutes, expected] of cases) assert.equal(formatReadoutMinutes(minutes), expected, String(minutes));
});

test('concentrations in whole ng/mL, never "-0" nor "NaN"', () => {
  const cases = [
    [1555.6, '1556 ng/mL'],
    [149.5, '150 ng/mL'],
    [-0.2, '0 ng/mL'],
    [null, ''],
    [Number.NaN, ''],
  ];
  for (const [value, expected] of cases) assert.equal(formatConcentration(value), expected, String(value));
});
