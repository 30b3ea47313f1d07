// The fill is checked against the independent superposition: the bolus against the model's
// bolus response, each rate against the rate that the reference curve needs to reach the
// target at the interval's end (by linearity: two evaluations, at rate 0 and at rate 1).
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { PK_MODELS, generateSimulationData } from '../../../frontend/scripts/engine/pkCore.js';
import { computeTargetFill, roundSignificant, steppedTimePoint, FILL_FAILURES } from '../../../frontend/scripts/engine/targetFill.js';
import { referenceCurve, sampleTimes, gridInputs } from '../support/concentrationReference.js';

// Half a unit in the third significant digit of x: the most that rounding may move it.
function halfThirdDigit(x) {
  return 0.5 * 10 ** (Math.floor(Math.log10(Math.abs(x))) - 2) * (1 + 1e-12);
}

function hasThreeDigitsAtMost(x) {
  return x === 0 || Number(x.toPrecision(3)) === x;
}

function withRate(inputs, index, perfRate) {
  return inputs.map((input, i) => (i === index ? { ...input, perfRate } : input));
}

const FILLS = [
  {
    name: 'Kamp, 70 kg, 150 ng/mL over the whole default timeline',
    model: 'KAMP', weightKg: 70, unit: 'mg_kg_h', interval: 5, steps: 60, target: 150, from: 0, to: 300,
  },
  {
    name: 'Domino, 54.5 kg, µg/kg/min, 10-min grid, part of the timeline',
    model: 'DOMINO', weightKg: 54.5, unit: 'mcg_kg_min', interval: 10, steps: 36, target: 120, from: 60, to: 240,
  },
  {
    name: 'Clements, 96 kg, mg/h, 1-min grid',
    model: 'CLEMENTS', weightKg: 96, unit: 'mg_h', interval: 1, steps: 90, target: 80, from: 0, to: 90,
  },
  {
    name: 'Kamp, hourly grid, racemic target',
    model: 'KAMP', weightKg: 70, unit: 'mg_kg_h', interval: 60, steps: 8, target: 200, from: 0, to: 420,
  },
  {
    name: 'a capped maximum rate leaves the concentration under target',
    model: 'KAMP', weightKg: 70, unit: 'mg_kg_h', interval: 5, steps: 36, target: 150, from: 0, to: 120, maxRate: 0.3,
    capped: true,
  },
  {
    name: 'an earlier bolus already above target pauses the first intervals',
    model: 'DOMINO', weightKg: 70, unit: 'mg_kg_h', interval: 5, steps: 36, target: 100, from: 10, to: 150,
    typed: { 0: { bolusMg: 35 } },
    paused: true,
  },
  {
    name: 'a bolus already entered inside the range stays and is accounted for',
    model: 'KAMP', weightKg: 80, unit: 'mg_kg_h', interval: 5, steps: 48, target: 150, from: 0, to: 200,
    typed: { 12: { bolusMg: 20 } },
    paused: true,
  },
  {
    name: 'an infusion already running and a smaller bolus at the first point',
    model: 'CLEMENTS', weightKg: 65, unit: 'mg_kg_h', interval: 15, steps: 20, target: 180, from: 45, to: 240,
    typed: { 0: { perfRate: 0.2 }, 3: { bolusMg: 5 } },
  },
];

describe('a fill agrees with the independent superposition', () => {
  for (const fill of FILLS) {
    test(fill.name, () => {
      const model = PK_MODELS[fill.model];
      const inputs = gridInputs(fill.steps, fill.interval, fill.typed);
      const untouched = structuredClone(inputs);
      const result = computeTargetFill({
        model, weightKg: fill.weightKg, infusionUnit: fill.unit, timelineInputs: inputs,
        targetNgMl: fill.target, fromTime: fill.from, toTime: fill.to, maxRate: fill.maxRate,
      });
      assert.equal(result.ok, true);
      assert.deepEqual(inputs, untouched, 'the entries passed in are not changed');
      const filled = result.timelineInputs;
      const first = fill.from / fill.interval;
      const last = fill.to / fill.interval;
      const cap = fill.maxRate ?? Infinity;
      const at = (entries, time, beforeBolus) =>
        referenceCurve({ model, weightKg: fill.weightKg, infusionUnit: fill.unit, timelineInputs: entries }).at(time, beforeBolus);

      // Only the first point's bolus and the rates from the next point to the one after the
      // range change; every other entry is as it was.
      filled.forEach((entry, i) => {
        const original = inputs[i];
        if (i !== first) assert.equal(entry.bolusMg, original.bolusMg, `bolus at ${entry.time}`);
        if (i <= first || i > last + 1) assert.equal(entry.perfRate, original.perfRate, `rate at ${entry.time}`);
      });
      if (last + 1 < filled.length) assert.equal(filled[last + 1].perfRate, 0);
      for (const { index, field, value } of result.writes) assert.equal(filled[index][field], value);

      // The bolus lifts the first point from what was already there to the target.
      const existing = inputs[first].bolusMg;
      const reached = at(inputs, fill.from, false);
      if (reached >= fill.target) {
        assert.equal(result.bolus.needed, false);
        assert.equal(filled[first].bolusMg, existing);
      } else {
        const doseResponse = (model.A + model.B + (model.gamma !== 0 ? model.C : 0)) / fill.weightKg / model.refDose;
        const needed = (fill.target - at(inputs, fill.from, true)) / doseResponse;
        const written = filled[first].bolusMg;
        assert.ok(hasThreeDigitsAtMost(written), `bolus ${written}`);
        assert.ok(Math.abs(written - needed) <= halfThirdDigit(needed), `bolus ${written}, needed ${needed}`);
        assert.equal(result.bolus.bolusMg, written);
      }

      // Each rate: the one the reference needs, from the doses actually written before it.
      result.intervals.forEach(({ from, to, rate, status }, i) => {
        const index = first + 1 + i;
        assert.equal(to, filled[index].time);
        assert.equal(from, filled[index - 1].time);
        assert.equal(filled[index].perfRate, rate);
        const atZero = at(withRate(filled, index, 0), to, true);
        const atOne = at(withRate(filled, index, 1), to, true);
        const exact = (fill.target - atZero) / (atOne - atZero);
        if (exact < 0) {
          assert.equal(status, 'paused', `${from}-${to}`);
          assert.equal(rate, 0);
        } else if (exact > cap) {
          assert.equal(status, 'capped', `${from}-${to}`);
          assert.equal(rate, cap);
        } else {
          assert.equal(status, 'hold', `${from}-${to}`);
          assert.ok(hasThreeDigitsAtMost(rate) || rate === cap, `rate ${rate}`);
          assert.ok(Math.abs(rate - exact) <= halfThirdDigit(exact), `${from}-${to}: ${rate} for ${exact}`);
          assert.ok(Math.abs(at(filled, to, true) - fill.target) < 1, `${to} min`);
        }
      });
      assert.equal(result.paused.length > 0, Boolean(fill.paused), 'the fixture pauses as it says');
      assert.equal(result.capped.length > 0, Boolean(fill.capped), 'the fixture caps as it says');
      const spans = (status) => result.intervals.filter((x) => x.status === status).map(({ from, to }) => ({ from, to }));
      assert.deepEqual(result.paused, spans('paused'));
      assert.deepEqual(result.capped, spans('capped'));

      // The points the report gives are the engine's, and the lowest point of the continuous
      // curve in the range is where a fine sampling of the reference finds it.
      const solved = generateSimulationData({ model, weightKg: fill.weightKg, infusionUnit: fill.unit, timelineInputs: filled });
      result.points.forEach((point, i) => assert.equal(Math.round(point.ngMl), solved[first + i].cp));
      // Just before a point's bolus counts, except at the first point, where the fill starts.
      const filledCurve = referenceCurve({ model, weightKg: fill.weightKg, infusionUnit: fill.unit, timelineInputs: filled });
      let lowest = Infinity;
      for (const t of sampleTimes(fill.from, fill.to, 0.01)) {
        lowest = Math.min(lowest, filledCurve.at(t, t > fill.from));
      }
      assert.ok(result.lowest.ngMl <= lowest + 1e-9, `lowest ${result.lowest.ngMl}, sampled ${lowest}`);
      assert.ok(lowest - result.lowest.ngMl < 0.05);
      assert.ok(result.lowest.timeMin >= fill.from && result.lowest.timeMin <= fill.to);
    });
  }
});

test('worked example: 70 kg, 150 ng/mL, Kamp, 5-minute grid, mg/kg/h', () => {
  const inputs = gridInputs(60, 5);
  const result = computeTargetFill({
    model: PK_MODELS.KAMP, weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: inputs,
    targetNgMl: 150, fromTime: 0, toTime: 300,
  });
  assert.equal(result.timelineInputs[0].bolusMg, 3.37);
  assert.deepEqual(result.timelineInputs.slice(1, 4).map((e) => e.perfRate), [0.577, 0.514, 0.465]);
  const lastRate = result.timelineInputs[60].perfRate;
  assert.ok(lastRate > 0.175 && lastRate < 0.185, `rate at 300 min ${lastRate}`);
  // Nothing after the range: no stop to write.
  assert.equal(result.writes.length, 61);
  assert.equal(result.timelineInputs[0].perfRate, '');
  for (const model of ['KAMP']) {
    const cps = generateSimulationData({ model: PK_MODELS[model], weightKg: 70, timelineInputs: result.timelineInputs });
    assert.ok(cps.every((p) => p.cp === 150), cps.map((p) => p.cp).join(' '));
  }
  assert.ok(result.largestDeviationNgMl < 0.5);
  // The curve dips most in the first interval, while the bolus spreads out.
  assert.ok(result.lowest.timeMin > 0 && result.lowest.timeMin < 5);
  assert.ok(result.lowest.ngMl > 147 && result.lowest.ngMl < 148);
  assert.deepEqual([result.paused, result.capped], [[], []]);
});

test('the same fill in each unit gives the same doses', () => {
  const fill = (infusionUnit) =>
    computeTargetFill({
      model: PK_MODELS.KAMP, weightKg: 70, infusionUnit, timelineInputs: gridInputs(12, 5),
      targetNgMl: 150, fromTime: 0, toTime: 60,
    });
  const perKgPerHour = fill('mg_kg_h').intervals.map((x) => x.rate);
  const microgramsPerMin = fill('mcg_kg_min').intervals.map((x) => x.rate);
  const perHour = fill('mg_h').intervals.map((x) => x.rate);
  perKgPerHour.forEach((rate, i) => {
    assert.ok(Math.abs(microgramsPerMin[i] * 0.06 - rate) <= halfThirdDigit(rate) * 2);
    assert.ok(Math.abs(perHour[i] / 70 - rate) <= halfThirdDigit(rate) * 2);
  });
  assert.equal(fill('mg_h').timelineInputs[0].bolusMg, 3.37);
});

test('a range of one point gives only its bolus and stops what follows', () => {
  const inputs = gridInputs(12, 5, { 0: { perfRate: 0.5 } });
  const result = computeTargetFill({
    model: PK_MODELS.KAMP, weightKg: 70, timelineInputs: inputs, targetNgMl: 300, fromTime: 30, toTime: 30,
  });
  assert.equal(result.ok, true);
  assert.deepEqual(result.intervals, []);
  assert.deepEqual(result.writes.map(({ time, field }) => [time, field]), [[30, 'bolusMg'], [35, 'perfRate']]);
  assert.equal(result.timelineInputs[7].perfRate, 0);
  assert.ok(Math.abs(result.points[0].ngMl - 300) < 1);
  assert.equal(result.lowest.timeMin, 30);
});

test('a rate already typed after the range is kept; the fill ends at the last point then', () => {
  const inputs = gridInputs(12, 5, { 7: { perfRate: 0.1 } });
  const result = computeTargetFill({
    model: PK_MODELS.KAMP, weightKg: 70, timelineInputs: inputs, targetNgMl: 150, fromTime: 0, toTime: 30,
  });
  assert.equal(result.timelineInputs[7].perfRate, 0.1);
  assert.ok(result.writes.every(({ time }) => time <= 30));
});

test('a bolus at the first point is kept when it suffices and topped up when it does not', () => {
  const inputs = gridInputs(12, 5, { 0: { bolusMg: 10 } });
  const result = computeTargetFill({
    model: PK_MODELS.KAMP, weightKg: 70, timelineInputs: inputs, targetNgMl: 150, fromTime: 0, toTime: 60,
  });
  assert.deepEqual(result.bolus, { time: 0, bolusMg: 10, addedMg: 0, needed: false });
  const topped = computeTargetFill({
    model: PK_MODELS.CLEMENTS, weightKg: 65, timelineInputs: gridInputs(20, 15, { 3: { bolusMg: 5 } }),
    targetNgMl: 180, fromTime: 45, toTime: 240,
  });
  // 19.9 − 5 in doubles is 14.899999999999999; the report says what was added.
  assert.deepEqual(topped.bolus, { time: 45, bolusMg: 19.9, addedMg: 14.9, needed: true });
  assert.ok(result.writes.every(({ field }) => field === 'perfRate'));
  assert.equal(result.intervals[0].status, 'paused');
  assert.equal(result.points[0].steered, false);
});

test('a maximum rate of 0 holds nothing and reports every interval capped', () => {
  const result = computeTargetFill({
    model: PK_MODELS.KAMP, weightKg: 70, timelineInputs: gridInputs(6, 5), targetNgMl: 150, fromTime: 0, toTime: 30, maxRate: '0',
  });
  assert.equal(result.capped.length, 6);
  assert.ok(result.intervals.every(({ rate }) => rate === 0));
  assert.equal(result.largestDeviationNgMl, Math.abs(result.points[0].ngMl - 150));
});

test('a fill that cannot be made says why and writes nothing', () => {
  const base = {
    model: PK_MODELS.KAMP, weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: gridInputs(12, 5),
    targetNgMl: 150, fromTime: 0, toTime: 60,
  };
  const cases = [
    [{ targetNgMl: 0 }, FILL_FAILURES.NO_TARGET],
    [{ targetNgMl: -150 }, FILL_FAILURES.NO_TARGET],
    [{ targetNgMl: '' }, FILL_FAILURES.NO_TARGET],
    [{ targetNgMl: 'abc' }, FILL_FAILURES.NO_TARGET],
    [{ weightKg: 0 }, FILL_FAILURES.NO_WEIGHT],
    [{ weightKg: -70 }, FILL_FAILURES.NO_WEIGHT],
    [{ weightKg: Number.NaN }, FILL_FAILURES.NO_WEIGHT],
    [{ fromTime: 7 }, FILL_FAILURES.NOT_A_TIME_POINT],
    [{ fromTime: '' }, FILL_FAILURES.NOT_A_TIME_POINT],
    [{ toTime: 65 }, FILL_FAILURES.NOT_A_TIME_POINT],
    [{ toTime: null }, FILL_FAILURES.NOT_A_TIME_POINT],
    [{ fromTime: 30, toTime: 10 }, FILL_FAILURES.RANGE_REVERSED],
    [{ maxRate: -1 }, FILL_FAILURES.BAD_MAX_RATE],
    [{ maxRate: 'fast' }, FILL_FAILURES.BAD_MAX_RATE],
    // a decimal comma typed in a time is a time between points, never a tenfold time
    [{ fromTime: '12,5' }, FILL_FAILURES.NOT_A_TIME_POINT],
    [{ weightKg: 1e-300, timelineInputs: gridInputs(12, 5, { 0: { bolusMg: 1e308 } }) }, FILL_FAILURES.OUT_OF_RANGE],
  ];
  for (const [change, reason] of cases) {
    assert.deepEqual(computeTargetFill({ ...base, ...change }), { ok: false, reason }, JSON.stringify(change));
  }
  // Texts as typed are read as numbers, and an empty maximum is no maximum.
  const typed = computeTargetFill({ ...base, targetNgMl: '150', fromTime: '0', toTime: '60', maxRate: '' });
  assert.equal(typed.ok, true);
  assert.equal(typed.timelineInputs[0].bolusMg, 3.37);
  // A decimal comma in the target and the maximum rate reads as a point.
  const withCommas = computeTargetFill({ ...base, targetNgMl: '150,0', maxRate: '0,1' });
  const withPoints = computeTargetFill({ ...base, targetNgMl: '150.0', maxRate: '0.1' });
  assert.deepEqual(withCommas, withPoints);
  assert.equal(withCommas.ok, true);
});

test('Up and Down step a time field through the grid\'s time points', () => {
  const times = [0, 5, 10, 15];
  const cases = [
    // [typed, direction, expected]
    ['5', 1, 10],
    ['5', -1, 0],
    ['7', 1, 10],
    ['7,5', -1, 5],
    ['15', 1, 15],
    ['0', -1, 0],
    ['', 1, 0],
    ['abc', -1, 0],
    ['99', -1, 15],
  ];
  for (const [typed, direction, expected] of cases) {
    assert.equal(steppedTimePoint(times, typed, direction), expected, `${typed} ${direction}`);
  }
  assert.equal(steppedTimePoint([], '5', 1), null);
});

test('three significant digits, rounded from the exact value', () => {
  const cases = [
    [3.3744, 3.37],
    [0.57749, 0.577],
    [0.5775, 0.578],
    [1234.5, 1230],
    [0.000123456, 0.000123],
    [9.996, 10],
    [0, 0],
  ];
  for (const [value, expected] of cases) assert.equal(roundSignificant(value), expected, String(value));
});
