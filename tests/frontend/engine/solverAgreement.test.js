// The recursive solver against the textbook superposition of its model: every bolus adds its
// own multi-exponential decay, and every interval of constant infusion adds the response of
// that rate switched on at the start of the interval and off at its end. The two are
// computed in unrelated ways, so agreement checks the recursion, the rate propagation (each
// interval is dosed at its end point's rate) and the unit conversions at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc, { runs } from '../../support/properties.js';

import { PK_MODELS, simulateUnrounded } from '../../../frontend/scripts/engine/pkCore.js';
import { exponentialTerms, perKgPerMin } from '../support/concentrationReference.js';

function closedForm(model, weightKg, points, unit) {
  const times = points.map((p) => p.time);
  if (!(weightKg > 0)) return times.map(() => 0);
  const terms = exponentialTerms(model);

  // The rate in force at each point: the last one typed at or before it.
  const rates = [];
  let current = 0;
  for (const p of points) {
    if (p.typedRate !== undefined) current = p.typedRate;
    rates.push(current);
  }

  return times.map((t, j) => {
    let cp = 0;
    for (let i = 0; i <= j; i++) {
      const dose = points[i].bolus;
      if (dose > 0) {
        const scale = dose / weightKg / model.refDose;
        for (const [amp, k] of terms) cp += scale * amp * Math.exp(-k * (t - times[i]));
      }
    }
    // Interval (t[i-1], t[i]] runs at the rate in force at t[i].
    for (let i = 1; i <= j; i++) {
      const r = perKgPerMin(rates[i], unit, weightKg) / model.refDose;
      if (r === 0) continue;
      const length = times[i] - times[i - 1];
      for (const [amp, k] of terms) {
        cp += (amp / k) * r * (1 - Math.exp(-k * length)) * Math.exp(-k * (t - times[i]));
      }
    }
    return cp;
  });
}

// One time point: a bolus (mostly none) and a rate that is mostly not typed, so that typed
// rates carry; typed rates include explicit stops, negatives and texts.
const pointArb = fc.record({
  bolus: fc.oneof(
    { weight: 6, arbitrary: fc.constant(0) },
    { weight: 2, arbitrary: fc.double({ min: 0, max: 2000, noNaN: true }) },
    { weight: 1, arbitrary: fc.double({ min: -500, max: 0, noNaN: true }) },
  ),
  rate: fc.oneof(
    { weight: 12, arbitrary: fc.constant(null) },
    { weight: 3, arbitrary: fc.double({ min: 0, max: 500, noNaN: true }) },
    { weight: 1, arbitrary: fc.constant(0) },
    { weight: 1, arbitrary: fc.double({ min: -100, max: 0, noNaN: true }) },
  ),
  asText: fc.boolean(),
  junkRate: fc.boolean(),
});

const regimenArb = fc.record({
  modelKey: fc.constantFrom('DOMINO', 'CLEMENTS', 'KAMP'),
  interval: fc.integer({ min: 1, max: 60 }),
  unit: fc.constantFrom('mg_kg_h', 'mcg_kg_min', 'mg_h', 'mg/h?'),
  weightKg: fc.oneof(
    { weight: 8, arbitrary: fc.double({ min: 0.5, max: 350, noNaN: true }) },
    { weight: 1, arbitrary: fc.constantFrom(0, -5, 1e-3, 70) },
  ),
  points: fc.array(pointArb, { minLength: 1, maxLength: 501, size: 'max' }),
});

// Builds both the solver's inputs and the plain figures the closed form reads.
function materialise({ interval, points }) {
  const inputs = [];
  const plain = [];
  points.forEach((p, i) => {
    const time = i * interval;
    let perfRate = '';
    let typedRate;
    if (p.rate !== null) {
      // A typed text without a number is an explicit stop.
      if (p.junkRate && p.asText) {
        perfRate = 'stop';
        typedRate = 0;
      } else {
        perfRate = p.asText ? String(p.rate) : p.rate;
        typedRate = p.rate;
      }
    }
    inputs.push({ time, bolusMg: p.asText ? String(p.bolus) : p.bolus, perfRate });
    plain.push({ time, bolus: p.bolus, typedRate });
  });
  return { inputs, plain };
}

const close = (a, b) => Math.abs(a - b) <= 1e-9 * Math.max(Math.abs(a), Math.abs(b)) + 1e-9;

test('the recursive solver agrees with the closed-form superposition before rounding', () => {
  fc.assert(
    fc.property(regimenArb, (regimen) => {
      const model = PK_MODELS[regimen.modelKey];
      const { inputs, plain } = materialise(regimen);
      const solved = simulateUnrounded({
        model,
        weightKg: regimen.weightKg,
        timelineInputs: inputs,
        infusionUnit: regimen.unit,
      });
      const expected = closedForm(model, regimen.weightKg, plain, regimen.unit);
      assert.equal(solved.length, expected.length);
      solved.forEach(({ time, sum }, i) => {
        assert.equal(time, plain[i].time);
        assert.ok(close(sum, expected[i]), `at ${time} min: solver ${sum}, closed form ${expected[i]}`);
      });
    }),
    { numRuns: runs(150) },
  );
});
