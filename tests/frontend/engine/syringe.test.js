import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import {
  DEFAULT_SYRINGE_ML,
  SYRINGE_CONCENTRATIONS,
  SYRINGE_DECIMALS,
  bolusVolumeMl,
  rateMgPerHour,
  pumpRateMlPerHour,
  syringeDurationMin,
  hoursAndMinutes,
  dilution,
} from '../../../frontend/scripts/engine/syringe.js';
import { formatFixed } from '../../../frontend/scripts/format/figureFormat.js';

describe('worked examples', () => {
  test('70 kg at 0.15 mg/kg/h with 1 mg/mL runs at 10.5 mL/h and 50 mL lasts 4 h 46 min', () => {
    const rate = pumpRateMlPerHour(0.15, 'mg_kg_h', 70, 1);
    assert.equal(rate, 10.5);
    assert.equal(formatFixed(rate, SYRINGE_DECIMALS.rateMlH), '10.50');
    const minutes = syringeDurationMin(rate);
    assert.ok(Math.abs(minutes - 285.714285714) < 1e-6);
    assert.deepEqual(hoursAndMinutes(minutes), { hours: 4, minutes: 46 });
  });

  test('1 mg/mL in 50 mL from a 25 mg/mL stock is 2 mL of stock and 48 mL of diluent', () => {
    assert.deepEqual(dilution(1, 50, 25), { stockMl: 2, diluentMl: 48 });
  });
});

test('the same infusion gives the same pump rate in every unit', () => {
  // 0.15 mg/kg/h at 70 kg is 10.5 mg/h, 2.5 µg/kg/min; at 10 mg/mL that is 1.05 mL/h.
  for (const [rate, unit] of [
    [0.15, 'mg_kg_h'],
    [2.5, 'mcg_kg_min'],
    [10.5, 'mg_h'],
    [0.15, 'unknown code'],
  ]) {
    assert.equal(formatFixed(pumpRateMlPerHour(rate, unit, 70, 10), 2), '1.05', unit);
  }
  // mg/h does not depend on the weight, so it needs none.
  assert.equal(rateMgPerHour(21, 'mg_h', 0), 21);
});

test('bolus volumes', () => {
  assert.equal(bolusVolumeMl(35, 50), 0.7);
  assert.equal(formatFixed(bolusVolumeMl(3.37, 10), SYRINGE_DECIMALS.bolusMl), '0.34');
  assert.equal(bolusVolumeMl('35 mg', '10'), 3.5);
  assert.equal(bolusVolumeMl(0, 10), 0);
});

test('a missing, zero or negative input gives no figure, never Infinity or NaN', () => {
  const noFigure = [
    ['bolus, empty concentration', bolusVolumeMl(35, '')],
    ['bolus, zero concentration', bolusVolumeMl(35, 0)],
    ['bolus, negative concentration', bolusVolumeMl(35, -10)],
    ['bolus, text concentration', bolusVolumeMl(35, 'abc')],
    ['bolus, null concentration', bolusVolumeMl(35, null)],
    ['bolus, negative dose', bolusVolumeMl(-5, 10)],
    ['bolus, overflowing quotient', bolusVolumeMl(1e308, 1e-300)],
    ['pump, zero concentration', pumpRateMlPerHour(0.15, 'mg_kg_h', 70, 0)],
    ['pump, empty concentration', pumpRateMlPerHour(0.15, 'mg_kg_h', 70, '')],
    ['pump, negative rate', pumpRateMlPerHour(-0.15, 'mg_kg_h', 70, 1)],
    ['pump, per-kg rate without weight', pumpRateMlPerHour(0.15, 'mg_kg_h', 0, 1)],
    ['pump, per-kg rate at a negative weight', pumpRateMlPerHour(2.5, 'mcg_kg_min', -70, 1)],
    ['syringe, no flow', syringeDurationMin(0)],
    ['syringe, no rate', syringeDurationMin(null)],
    ['syringe, zero volume', syringeDurationMin(10.5, 0)],
    ['syringe, empty volume', syringeDurationMin(10.5, '')],
    ['dilution, zero stock', dilution(1, 50, 0)],
    ['dilution, empty wanted', dilution('', 50, 25)],
    ['dilution, zero volume', dilution(1, 0, 25)],
    ['dilution, stronger than the stock', dilution(30, 50, 25)],
    ['hours of nothing', hoursAndMinutes(null)],
    ['hours of Infinity', hoursAndMinutes(Infinity)],
  ];
  for (const [label, value] of noFigure) assert.equal(value, null, label);
  assert.equal(pumpRateMlPerHour(0, 'mg_kg_h', 70, 1), 0);
});

test('the syringe volume defaults to 50 mL and hours carry at 60 minutes', () => {
  assert.equal(DEFAULT_SYRINGE_ML, 50);
  assert.equal(syringeDurationMin(10), 300);
  assert.equal(syringeDurationMin(10, '20'), 120);
  assert.deepEqual(hoursAndMinutes(119.6), { hours: 2, minutes: 0 });
  assert.deepEqual(hoursAndMinutes(59.4), { hours: 0, minutes: 59 });
});

test('a dilution at the stock strength is all stock', () => {
  assert.deepEqual(dilution(25, 50, 25), { stockMl: 50, diluentMl: 0 });
  assert.deepEqual(dilution(2, 20, 50), { stockMl: 0.8, diluentMl: 19.2 });
});

test('the quick choices are the marketed strengths and the usual dilutions, and cannot be changed', () => {
  assert.deepEqual(
    SYRINGE_CONCENTRATIONS.map(({ form, mgPerMl }) => [form, mgPerMl]),
    [
      ['RACEMIQUE', 10],
      ['RACEMIQUE', 50],
      ['ESKETAMINE', 5],
      ['ESKETAMINE', 25],
      [null, 1],
      [null, 2],
    ],
  );
  assert.ok(Object.isFrozen(SYRINGE_CONCENTRATIONS));
  assert.ok(SYRINGE_CONCENTRATIONS.every(Object.isFrozen));
  assert.equal(new Set(SYRINGE_CONCENTRATIONS.map((c) => c.key)).size, SYRINGE_CONCENTRATIONS.length);
});
