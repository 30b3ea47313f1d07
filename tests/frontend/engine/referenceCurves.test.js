import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from '../../support/properties.js';

import { PK_MODELS, generateSimulationData, effectiveWeightKg } from '../../../frontend/scripts/engine/pkCore.js';
import { referenceDoses, referenceSeries } from '../../../frontend/scripts/engine/referenceCurves.js';

function grid(interval, count, entries = {}) {
  const inputs = [];
  for (let i = 0; i <= count; i++) inputs.push({ time: i * interval, bolusMg: 0, perfRate: '', ...entries[i * interval] });
  return inputs;
}
const timesOf = (interval, count) => grid(interval, count).map(({ time }) => time);

// What the reference shows when it is opened in place: its own grid through the solver.
function openedInPlace(reference, model) {
  return generateSimulationData({ model, ...reference });
}

test('a reference on the same grid gives, model by model, the figures it shows when opened in place', () => {
  // 70 kg; 0.3 mg/kg/h from 0 min, stopped at 65 min (its rate acts until 60 min); no bolus.
  const reference = {
    weightKg: 70,
    infusionUnit: 'mg_kg_h',
    timelineInputs: grid(5, 60, { 0: { perfRate: 0.3 }, 65: { perfRate: 0 } }),
  };
  const series = referenceSeries(reference, ['domino', 'clements', 'kamp'], timesOf(5, 60));
  assert.deepEqual(series.map(({ key }) => key), ['domino', 'clements', 'kamp']);
  for (const { model, points } of series) assert.deepEqual(points, openedInPlace(reference, model));
  const kamp = series.find(({ key }) => key === 'kamp').points;
  assert.ok(kamp.find(({ time }) => time === 60).cp > 0);
});

test('only the models switched on in the current plan are drawn for the reference', () => {
  const reference = { weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: grid(5, 4, { 0: { bolusMg: 35 } }) };
  assert.deepEqual(referenceSeries(reference, ['kamp'], timesOf(5, 4)).map(({ key }) => key), ['kamp']);
  assert.deepEqual(referenceSeries(reference, [], timesOf(5, 4)), []);
});

test('a longer reference is cut at the current end, a shorter one ends at its own end', () => {
  const reference = { weightKg: 70, infusionUnit: 'mg_h', timelineInputs: grid(10, 6, { 10: { bolusMg: 20, perfRate: 12 } }) };
  const [cut] = referenceSeries(reference, ['domino'], timesOf(5, 6));
  assert.deepEqual(cut.points.map(({ time }) => time), [0, 5, 10, 15, 20, 25, 30]);
  const [ended] = referenceSeries(reference, ['domino'], timesOf(15, 20));
  assert.deepEqual(ended.points.map(({ time }) => time), [0, 15, 30, 45, 60]);
});

test('a bolus on a finer reference grid counts at its own time, between the current time points', () => {
  const reference = { weightKg: 80, infusionUnit: 'mg_kg_h', timelineInputs: grid(1, 30, { 3: { bolusMg: 40 } }) };
  const [domino] = referenceSeries(reference, ['domino'], timesOf(5, 6));
  const own = openedInPlace(reference, PK_MODELS.DOMINO);
  assert.equal(domino.points[0].cp, 0);
  for (const { time, cp } of domino.points) assert.equal(cp, own.find((p) => p.time === time).cp, `at ${time} min`);
  assert.ok(domino.points[1].cp > 0);
});

test('at every time point the two grids share, the reference gives its own figures', () => {
  const entry = fc.record({
    bolusMg: fc.oneof(fc.constant(0), fc.double({ min: 0, max: 200, noNaN: true })),
    perfRate: fc.oneof(fc.constant(''), fc.constant(0), fc.double({ min: 0, max: 5, noNaN: true })),
  });
  fc.assert(
    fc.property(
      fc.record({
        refInterval: fc.integer({ min: 1, max: 30 }),
        refEntries: fc.array(entry, { minLength: 2, maxLength: 40 }),
        interval: fc.integer({ min: 1, max: 30 }),
        count: fc.integer({ min: 1, max: 60 }),
        unit: fc.constantFrom('mg_kg_h', 'mcg_kg_min', 'mg_h'),
        weightText: fc.constantFrom('70', '55,5', '', '0', '120'),
        modelKey: fc.constantFrom('domino', 'clements', 'kamp'),
      }),
      ({ refInterval, refEntries, interval, count, unit, weightText, modelKey }) => {
        const timelineInputs = refEntries.map((e, i) => ({ time: i * refInterval, ...e }));
        const reference = { weightKg: effectiveWeightKg(weightText), infusionUnit: unit, timelineInputs };
        const [series] = referenceSeries(reference, [modelKey], timesOf(interval, count));
        const own = openedInPlace(reference, PK_MODELS[modelKey.toUpperCase()]);
        const ownAt = new Map(own.map(({ time, cp }) => [time, cp]));
        for (const { time, cp } of series.points) {
          if (ownAt.has(time)) assert.equal(cp, ownAt.get(time), `at ${time} min`);
        }
        const end = timelineInputs[timelineInputs.length - 1].time;
        assert.equal(series.points.length, timesOf(interval, count).filter((t) => t <= end).length);
      },
    ),
  );
});

test("the reference's doses on the current time points, in the current unit for its own weight", () => {
  // 80 kg; 40 mg at 10 min, 0.3 mg/kg/h from 0 (acting until 20 min), stopped at 20; on its own 10-min grid.
  const reference = { weightKg: 80, infusionUnit: 'mg_kg_h', timelineInputs: grid(10, 3, { 0: { perfRate: 0.3 }, 10: { bolusMg: 40 }, 30: { perfRate: 0 } }) };
  const cases = [
    // unit, current grid, boluses, rates
    ['mg_kg_h', [5, 8], [null, null, 40, null, null, null, null, null, null], [0.3, 0.3, 0.3, 0.3, 0.3, 0, 0, null, null]],
    ['mg_h', [10, 3], [null, 40, null, null], [24, 24, 24, 0]],
    ['mcg_kg_min', [10, 3], [null, 40, null, null], [5, 5, 5, 0]],
  ];
  for (const [unit, [interval, count], boluses, rates] of cases) {
    const doses = referenceDoses(reference, timesOf(interval, count), unit);
    assert.deepEqual(doses.boluses, boluses, unit);
    assert.deepEqual(doses.rates.map((rate) => (rate === null ? null : Math.round(rate * 1e9) / 1e9)), rates, unit);
  }
});

test('a negative rate in the reference doses nothing, in its own unit as in another', () => {
  // A plan file may hold a negative rate; it stops the infusion as 0 does.
  const reference = { weightKg: 70, infusionUnit: 'mg_h', timelineInputs: grid(10, 3, { 0: { perfRate: 21 }, 20: { perfRate: -7 } }) };
  for (const [unit, running] of [['mg_h', 21], ['mg_kg_h', 0.3], ['mcg_kg_min', 5]]) {
    const { rates } = referenceDoses(reference, timesOf(10, 3), unit);
    assert.deepEqual(rates.map((rate) => Math.round(rate * 1e9) / 1e9), [running, running, 0, 0], unit);
  }
});

test("on a finer reference grid, a bolus sits at the nearest time point and a rate's dose is kept", () => {
  // 1-min grid: 20 mg at 3 min and 10 mg at 12 min; 1.2 mg/kg/h over (0, 2] only.
  const reference = { weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: grid(1, 30, { 1: { perfRate: 1.2 }, 3: { bolusMg: 20, perfRate: 0 }, 12: { bolusMg: 10 } }) };
  const { boluses, rates } = referenceDoses(reference, timesOf(5, 8), 'mg_kg_h');
  assert.deepEqual(boluses, [null, 20, 10, null, null, null, null, null, null]);
  // 1.2 over 2 of the 5 minutes of (0, 5]; past its end at 30 min, nothing.
  assert.ok(Math.abs(rates[1] - 0.48) < 1e-12);
  assert.deepEqual(rates.slice(2), [0, 0, 0, 0, 0, null, null]);
  // A bolus after the current end is cut with the rest of the reference.
  assert.deepEqual(referenceDoses(reference, timesOf(5, 2), 'mg_kg_h').boluses, [null, 20, null]);
  assert.deepEqual(referenceDoses(reference, timesOf(2, 5), 'mg_kg_h').boluses, [null, 20, null, null, null, null]);
});
