// The values each model card derives from the coefficients, checked against a numerical
// integration of the bolus curve rather than against the same closed form.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PK_MODELS } from '../../../frontend/scripts/engine/pkCore.js';
import {
  MODEL_SOURCES,
  centralVolumeLPerKg,
  clearanceMlPerKgMin,
  formatDerived,
  modelCoefficients,
} from '../../../frontend/scripts/engine/modelSources.js';

// Bolus curve in ng/mL after refDose mg/kg, from the table's fields directly.
function bolusCurve(model) {
  return (t) =>
    model.A * Math.exp(-model.alpha * t) +
    model.B * Math.exp(-model.beta * t) +
    (model.gamma !== 0 ? model.C * Math.exp(-model.gamma * t) : 0);
}

// Area under the curve by Simpson's rule on a log-spaced grid out to where it is negligible.
function numericalAuc(model) {
  const curve = bolusCurve(model);
  const slowest = Math.min(model.alpha, model.beta, model.gamma || Infinity);
  const end = 60 / slowest;
  const steps = 200000;
  const h = end / steps;
  let sum = curve(0) + curve(end);
  for (let i = 1; i < steps; i++) sum += curve(i * h) * (i % 2 ? 4 : 2);
  return (sum * h) / 3;
}

test('central volume is the dose over the concentration just after the bolus', () => {
  for (const model of Object.values(PK_MODELS)) {
    const doseNgPerKg = model.refDose * 1e6;
    const expectedLPerKg = doseNgPerKg / bolusCurve(model)(0) / 1000;
    assert.ok(Math.abs(centralVolumeLPerKg(model) - expectedLPerKg) < 1e-12, model.name);
  }
  // By hand: Kamp 0.5 mg/kg gives 1556 ng/mL, so 500,000 ng/kg / 1556 ng/mL = 321 mL/kg.
  assert.equal(formatDerived(centralVolumeLPerKg(PK_MODELS.KAMP)), '0.321');
  assert.equal(formatDerived(centralVolumeLPerKg(PK_MODELS.DOMINO)), '0.119');
  assert.equal(formatDerived(centralVolumeLPerKg(PK_MODELS.CLEMENTS)), '1.70');
});

test('clearance is the dose over the whole area under the bolus curve', () => {
  for (const model of Object.values(PK_MODELS)) {
    const expected = (model.refDose * 1e6) / numericalAuc(model);
    const relative = Math.abs(clearanceMlPerKgMin(model) - expected) / expected;
    assert.ok(relative < 1e-6, `${model.name}: ${clearanceMlPerKgMin(model)} vs ${expected}`);
  }
  assert.equal(formatDerived(clearanceMlPerKgMin(PK_MODELS.KAMP)), '19.0');
  assert.equal(formatDerived(clearanceMlPerKgMin(PK_MODELS.DOMINO)), '22.9');
  assert.equal(formatDerived(clearanceMlPerKgMin(PK_MODELS.CLEMENTS)), '19.2');
});

test('a model without a third exponential leaves its C out of both values, whatever C holds', () => {
  const twoTerm = { ...PK_MODELS.CLEMENTS, C: 500, gamma: 0 };
  assert.equal(centralVolumeLPerKg(twoTerm), centralVolumeLPerKg(PK_MODELS.CLEMENTS));
  assert.equal(clearanceMlPerKgMin(twoTerm), clearanceMlPerKgMin(PK_MODELS.CLEMENTS));
  assert.deepEqual(modelCoefficients(twoTerm).map((row) => row.symbol), ['D', 'A', 'α', 'B', 'β']);
  assert.deepEqual(modelCoefficients(PK_MODELS.KAMP).map((row) => row.value), [0.5, 1332, 0.24658, 155, 0.03845, 69, 0.00409]);
});

test('a model that gives no concentration has no derived values, never Infinity', () => {
  const empty = { ...PK_MODELS.KAMP, A: 0, B: 0, C: 0 };
  assert.equal(centralVolumeLPerKg(empty), null);
  assert.equal(clearanceMlPerKgMin(empty), null);
  assert.equal(formatDerived(null), '');
  assert.equal(centralVolumeLPerKg({ ...PK_MODELS.KAMP, refDose: 0 }), null);
});

test('every switchable model has a card whose reference names its year', () => {
  assert.deepEqual(Object.keys(MODEL_SOURCES), ['domino', 'clements', 'kamp']);
  for (const [key, source] of Object.entries(MODEL_SOURCES)) {
    const year = source.model.name.match(/\d{4}/)[0];
    assert.ok(source.reference.includes(year), key);
    assert.match(source.populationKey, /^sources\.[a-z_]+$/);
  }
});
