import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc, { runs } from '../../support/properties.js';

import { PK_MODELS, simulateUnrounded, sumPartials } from '../../../frontend/scripts/engine/pkCore.js';
import {
  buildConcentrationCurve,
  concentrationAt,
  expSumZeros,
  evaluateTerms,
  freeDecayTimeTo,
  segmentTurningPoints,
  segmentLevelCrossings,
} from '../../../frontend/scripts/engine/concentrationCurve.js';
import { referenceCurve, sampleTimes, gridInputs } from '../support/concentrationReference.js';

const MODEL_KEYS = ['DOMINO', 'CLEMENTS', 'KAMP'];

// Typed entries of every kind the grid can hold: texts, explicit stops, negatives.
const regimenArb = fc.record({
  modelKey: fc.constantFrom(...MODEL_KEYS),
  interval: fc.integer({ min: 1, max: 90 }),
  unit: fc.constantFrom('mg_kg_h', 'mcg_kg_min', 'mg_h', 'other'),
  weightKg: fc.oneof(fc.double({ min: 1, max: 250, noNaN: true }), fc.constantFrom(0, -5, 70)),
  points: fc.array(
    fc.record({
      bolusMg: fc.oneof(fc.constant(0), fc.double({ min: -50, max: 500, noNaN: true }), fc.constant('12,5')),
      perfRate: fc.oneof(
        { weight: 5, arbitrary: fc.constant('') },
        { weight: 2, arbitrary: fc.double({ min: -1, max: 40, noNaN: true }) },
        { weight: 1, arbitrary: fc.constantFrom(0, 'stop', '0.3') },
      ),
    }),
    { minLength: 1, maxLength: 80 },
  ),
});

test('the curve passes through the solver values at every time point, bit for bit', () => {
  fc.assert(
    fc.property(regimenArb, ({ modelKey, interval, unit, weightKg, points }) => {
      const timelineInputs = points.map((p, i) => ({ time: i * interval, ...p }));
      const args = { model: PK_MODELS[modelKey], weightKg, infusionUnit: unit, timelineInputs };
      const curve = buildConcentrationCurve(args);
      const solved = simulateUnrounded(args);
      assert.equal(curve.segments.length, solved.length);
      solved.forEach(({ time, sum }, i) => {
        assert.equal(curve.segments[i].start, time);
        assert.equal(sumPartials(curve.segments[i].partials), sum);
        assert.equal(concentrationAt(curve, time), sum);
      });
    }),
    { numRuns: runs(200) },
  );
});

test('between time points and after the end the curve is the superposition of every dose', () => {
  const cases = [
    {
      modelKey: 'KAMP', weightKg: 70, infusionUnit: 'mg_kg_h',
      inputs: gridInputs(12, 5, { 0: { bolusMg: 35 }, 2: { perfRate: 0.3 }, 7: { perfRate: 0 } }),
    },
    {
      modelKey: 'CLEMENTS', weightKg: 82, infusionUnit: 'mcg_kg_min',
      inputs: gridInputs(6, 30, { 1: { perfRate: 5 }, 3: { bolusMg: 20 } }),
    },
    {
      modelKey: 'DOMINO', weightKg: 53.7, infusionUnit: 'mg_h',
      inputs: gridInputs(9, 7, { 0: { bolusMg: 10, perfRate: 20 }, 5: { bolusMg: 5 } }),
    },
  ];
  for (const { modelKey, weightKg, infusionUnit, inputs } of cases) {
    const args = { model: PK_MODELS[modelKey], weightKg, infusionUnit, timelineInputs: inputs };
    const curve = buildConcentrationCurve(args);
    const reference = referenceCurve(args);
    for (const t of sampleTimes(0, reference.endTime + 240, 0.37)) {
      const expected = reference.at(t);
      assert.ok(Math.abs(concentrationAt(curve, t) - expected) <= 1e-9 * expected + 1e-9, `${modelKey} at ${t} min`);
    }
  }
});

test('every zero of an exponential sum is found, also three in one stretch', () => {
  // (e^−τ − a)(e^−τ − b)(e^−τ − c) expanded: four terms whose zeros are −ln a, −ln b, −ln c.
  const [a, b, c] = [0.9, 0.5, 0.2];
  const terms = [
    { c: 1, k: 3 },
    { c: -(a + b + c), k: 2 },
    { c: a * b + b * c + a * c, k: 1 },
    { c: -a * b * c, k: 0 },
  ];
  const zeros = expSumZeros(terms, 0, 5);
  const expected = [-Math.log(a), -Math.log(b), -Math.log(c)];
  assert.equal(zeros.length, 3);
  zeros.forEach((z, i) => assert.ok(Math.abs(z - expected[i]) < 1e-9, `${z} vs ${expected[i]}`));
  // Only the zeros inside the stretch, and none for a sum that keeps its sign.
  assert.deepEqual(expSumZeros(terms, 0.2, 1).length, 1);
  assert.deepEqual(expSumZeros([{ c: 2, k: 1 }, { c: 1, k: 0.1 }], 0, 100), []);
  assert.deepEqual(expSumZeros([{ c: 5, k: 1 }], 0, 100), []);
  assert.ok(Math.abs(evaluateTerms(terms, zeros[1])) < 1e-9);
});

test('on any exponential sum, every sign change that dense sampling sees is a zero found', () => {
  // Amplitudes and rate constants at the scale of the models' own (or exactly 0): near the
  // underflow (c = 6.4e-323 with k = 5e-324 was found) every value of the sum rounds to 0, and
  // no double arithmetic can tell where such a sum really crosses.
  const meaningful = (max) => fc.oneof(fc.constant(0), fc.double({ min: 1e-9, max, noNaN: true }));
  const termArb = fc.record({
    c: fc.tuple(meaningful(10), fc.boolean()).map(([size, negative]) => (negative ? -size : size)),
    k: meaningful(2),
  });
  const sumArb = fc.array(termArb, { minLength: 1, maxLength: 4 });
  const lengthArb = fc.double({ min: 0.5, max: 40, noNaN: true });
  fc.assert(
    fc.property(sumArb, lengthArb, (terms, length) => {
      const zeros = expSumZeros(terms, 0, length);
      const step = length / 4000;
      const times = sampleTimes(0, length, step);
      const values = times.map((t) => evaluateTerms(terms, t));
      const scale = Math.max(...values.map(Math.abs), 1e-300);
      for (let i = 1; i < times.length; i++) {
        if (values[i - 1] !== 0 && values[i] !== 0 && Math.sign(values[i - 1]) !== Math.sign(values[i])) {
          assert.ok(zeros.some((z) => z >= times[i - 1] - 1e-9 && z <= times[i] + 1e-9), `a sign change near ${times[i]}`);
        }
      }
      for (const z of zeros) {
        assert.ok(z >= 0 && z <= length);
        assert.ok(Math.abs(evaluateTerms(terms, z)) <= 1e-6 * scale, `a zero at ${z}`);
      }
      assert.ok(zeros.length <= terms.length - 1);
    }),
    { numRuns: runs(300) },
  );
});

test('a level crossed twice within one interval gives both crossings', () => {
  // 10 mg then 1 mg/kg/h on the first 30 min: the bolus falls through 350 ng/mL and the
  // infusion brings it back above before the interval ends.
  const args = {
    model: PK_MODELS.KAMP,
    weightKg: 70,
    timelineInputs: gridInputs(2, 30, { 0: { bolusMg: 10 }, 1: { perfRate: 1 } }),
  };
  const curve = buildConcentrationCurve(args);
  const reference = referenceCurve(args);
  const crossings = segmentLevelCrossings(curve.segments[0], 350);
  assert.equal(crossings.length, 2);
  // Brute force: the sign changes of the reference minus 350 on a fine grid.
  const times = sampleTimes(0, 30, 0.001);
  const changes = [];
  for (let i = 1; i < times.length; i++) {
    if (Math.sign(reference.at(times[i - 1]) - 350) !== Math.sign(reference.at(times[i]) - 350)) changes.push(times[i]);
  }
  assert.equal(changes.length, 2);
  crossings.forEach((t, i) => assert.ok(Math.abs(t - changes[i]) <= 0.001, `${t} vs ${changes[i]}`));
  crossings.forEach((t) => assert.ok(Math.abs(reference.at(t) - 350) < 1e-6));
});

test('a maximum between two time points is found where the reference peaks', () => {
  // 2 mg/kg/h for four hours, an hour's pause, then 0.5 mg/kg/h: the fast parts refill while
  // the slow part drains, so the curve rises and then falls inside the 300-360 min interval.
  const args = {
    model: PK_MODELS.KAMP,
    weightKg: 70,
    timelineInputs: gridInputs(8, 60, { 1: { perfRate: 2 }, 5: { perfRate: 0 }, 6: { perfRate: 0.5 } }),
  };
  const curve = buildConcentrationCurve(args);
  const reference = referenceCurve(args);
  const segment = curve.segments[5];
  const turns = segmentTurningPoints(segment);
  assert.equal(turns.length, 1);
  let best = { t: 0, cp: -Infinity };
  for (const t of sampleTimes(300, 360, 0.001)) {
    const cp = reference.at(t);
    if (cp > best.cp) best = { t, cp };
  }
  assert.ok(best.t > 310 && best.t < 350, 'the fixture peaks inside the interval');
  assert.ok(Math.abs(segment.start + turns[0] - best.t) <= 0.002);
  assert.ok(concentrationAt(curve, segment.start + turns[0]) >= best.cp - 1e-9);
});

test('free decay reaches a level once, or never for a level at or below zero', () => {
  const curve = buildConcentrationCurve({ model: PK_MODELS.KAMP, weightKg: 70, timelineInputs: gridInputs(0, 5, { 0: { bolusMg: 35 } }) });
  const { exponentials, segments } = curve;
  const tau = freeDecayTimeTo(exponentials, segments[0].partials, 50);
  assert.ok(Math.abs(concentrationAt(curve, tau) - 50) < 1e-9);
  assert.ok(concentrationAt(curve, tau - 0.01) > 50);
  assert.equal(freeDecayTimeTo(exponentials, segments[0].partials, 5000), 0);
  assert.equal(freeDecayTimeTo(exponentials, segments[0].partials, 0), null);
  assert.equal(freeDecayTimeTo(exponentials, [0, 0, 0], 10), 0);
});
