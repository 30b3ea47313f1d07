// Readouts against brute force: the independent superposition evaluated on a fine grid of times.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

import { PK_MODELS, CLINICAL_THRESHOLDS } from '../../../frontend/scripts/engine/pkCore.js';
import {
  curveReadouts,
  defaultThresholdNgMl,
  zonesOfMode,
} from '../../../frontend/scripts/engine/curveReadouts.js';
import { buildConcentrationCurve } from '../../../frontend/scripts/engine/concentrationCurve.js';
import { firstTimeBelow, referenceCurve, sampleTimes, gridInputs } from '../support/concentrationReference.js';
import { STOPPED_INFUSION, stoppedInfusionExpected } from '../support/stoppedInfusion.js';

const STEP = 0.005;

const REGIMENS = [
  {
    name: '35 mg bolus, Kamp, 70 kg',
    model: 'KAMP', weightKg: 70, mode: 'ESKETAMINE', unit: 'mg_kg_h',
    inputs: gridInputs(60, 5, { 0: { bolusMg: 35 } }),
  },
  {
    name: '35 mg and 0.3 mg/kg/h from 0, Domino, racemic zones',
    model: 'DOMINO', weightKg: 70, mode: 'RACEMIQUE', unit: 'mg_kg_h',
    inputs: gridInputs(60, 5, { 0: { bolusMg: 35, perfRate: 0.3 } }),
  },
  {
    name: '5 µg/kg/min stopped at 120 min, Clements, 82 kg',
    model: 'CLEMENTS', weightKg: 82, mode: 'ESKETAMINE', unit: 'mcg_kg_min',
    inputs: gridInputs(30, 10, { 0: { perfRate: 5 }, 12: { perfRate: 0 } }),
  },
  {
    name: '10 mg then 1 mg/kg/h on the first interval: 350 crossed twice in it',
    model: 'KAMP', weightKg: 70, mode: 'ESKETAMINE', unit: 'mg_kg_h',
    inputs: gridInputs(8, 30, { 0: { bolusMg: 10 }, 1: { perfRate: 1 }, 2: { perfRate: 0 } }),
  },
  {
    name: 'two boluses and 20 mg/h, Domino, 53.7 kg, 7-min grid',
    model: 'DOMINO', weightKg: 53.7, mode: 'RACEMIQUE', unit: 'mg_h',
    inputs: gridInputs(40, 7, { 0: { bolusMg: 25 }, 1: { perfRate: 20 }, 10: { bolusMg: 15 }, 20: { perfRate: 0 } }),
  },
  {
    name: 'an infusion that pauses and resumes lower (a local maximum inside an interval)',
    model: 'KAMP', weightKg: 70, mode: 'RACEMIQUE', unit: 'mg_kg_h',
    inputs: gridInputs(8, 60, { 1: { perfRate: 2 }, 5: { perfRate: 0 }, 6: { perfRate: 0.5 } }),
  },
  {
    name: 'a bolus at the last point: it falls below the level after the timeline',
    model: 'KAMP', weightKg: 70, mode: 'ESKETAMINE', unit: 'mg_kg_h',
    inputs: gridInputs(12, 5, { 12: { bolusMg: 35 } }),
  },
  {
    name: 'a low infusion to the end never leaves the lowest zones',
    model: 'CLEMENTS', weightKg: 70, mode: 'ESKETAMINE', unit: 'mg_kg_h',
    inputs: gridInputs(60, 5, { 0: { perfRate: 0.05 } }),
  },
];

function brute(regimen, reference) {
  const zones = CLINICAL_THRESHOLDS[regimen.mode].zones;
  const times = sampleTimes(0, reference.endTime, STEP);
  const minutes = zones.map(() => 0);
  let crossings = 0;
  let previousZone = null;
  let peak = { cp: -Infinity, t: 0 };
  for (let i = 0; i < times.length; i++) {
    const cp = reference.at(times[i]);
    if (cp > peak.cp) peak = { cp, t: times[i] };
    if (i === 0) continue;
    const middle = reference.at((times[i - 1] + times[i]) / 2);
    const zone = zones.findLastIndex((z) => middle >= z.min);
    minutes[zone] += times[i] - times[i - 1];
    if (previousZone !== null && zone !== previousZone) crossings += 1;
    previousZone = zone;
  }
  return { zones, minutes, crossings, peak };
}

describe('readouts agree with brute force on the reference curve', () => {
  for (const regimen of REGIMENS) {
    test(regimen.name, () => {
      const args = {
        model: PK_MODELS[regimen.model],
        weightKg: regimen.weightKg,
        infusionUnit: regimen.unit,
        timelineInputs: regimen.inputs,
      };
      const reference = referenceCurve(args);
      const readouts = curveReadouts({ ...args, mode: regimen.mode });
      const expected = brute(regimen, reference);

      // Peak: no sample beats it, it is reached at its own time, and the sampled peak is at hand.
      const { peak } = readouts;
      assert.ok(peak.ngMl >= expected.peak.cp - 1e-9, `peak ${peak.ngMl} below a sample ${expected.peak.cp}`);
      assert.ok(peak.ngMl - expected.peak.cp <= 0.5);
      assert.ok(Math.abs(reference.at(peak.timeMin) - peak.ngMl) <= 1e-6);
      assert.ok(Math.abs(peak.timeMin - expected.peak.t) <= 0.1, `peak at ${peak.timeMin}, sampled ${expected.peak.t}`);

      // Zones: the whole timeline, split as the samples split it, within a step per crossing.
      assert.deepEqual(readouts.zones.map((z) => z.zoneKey), expected.zones.map((z) => z.zoneKey));
      const total = readouts.zones.reduce((sum, z) => sum + z.minutes, 0);
      assert.ok(Math.abs(total - reference.endTime) < 1e-9);
      readouts.zones.forEach((zone, i) => {
        const tolerance = STEP * (expected.crossings + 1);
        assert.ok(Math.abs(zone.minutes - expected.minutes[i]) <= tolerance, `${zone.zoneKey}: ${zone.minutes} vs ${expected.minutes[i]}`);
      });

      // Below the analgesia edge after the last dose, on or beyond the timeline.
      const level = defaultThresholdNgMl(regimen.mode);
      const { below } = readouts;
      assert.equal(below.thresholdNgMl, level);
      assert.equal(below.lastDoseMin, reference.lastDose);
      const crossing = firstTimeBelow(reference, reference.lastDose, level);
      assert.ok(Math.abs(below.timeMin - crossing) <= 0.0002, `below at ${below.timeMin}, reference ${crossing}`);
      assert.ok(Math.abs(below.afterLastDoseMin - (crossing - reference.lastDose)) <= 0.0002);
      assert.equal(below.beyondTimeline, below.timeMin > reference.endTime);

      // Half the value at the end of the last dose, with no dose after it.
      const half = reference.at(reference.lastDose) / 2;
      const decrement = firstTimeBelow(reference, reference.lastDose, half) - reference.lastDose;
      assert.equal(readouts.decrement50.fromMin, reference.lastDose);
      assert.ok(Math.abs(readouts.decrement50.minutes - decrement) <= 0.0002, `${readouts.decrement50.minutes} vs ${decrement}`);
    });
  }
});

test('35 mg at 70 kg with Kamp: the figures the readouts card shows', () => {
  const readouts = curveReadouts({
    model: PK_MODELS.KAMP,
    weightKg: 70,
    infusionUnit: 'mg_kg_h',
    timelineInputs: gridInputs(60, 5, { 0: { bolusMg: 35 } }),
    mode: 'ESKETAMINE',
  });
  const minutes = Object.fromEntries(readouts.zones.map((z) => [z.zoneKey, Number(z.minutes.toFixed(2))]));
  assert.deepEqual(minutes, {
    inactive: 0,
    anti_hyperalgesic: 202.63,
    analgesia: 78.24,
    psychedelic: 10.8,
    emergence: 2.41,
    narcosis: 3.8,
    excessive: 2.12,
  });
  assert.deepEqual({ ngMl: readouts.peak.ngMl, timeMin: readouts.peak.timeMin }, { ngMl: 1556, timeMin: 0 });
  const above1000 = readouts.zones.find((z) => z.zoneKey === 'excessive').minutes;
  // Independently: a single bolus only falls, so the time above is where its three
  // exponentials sum to 1000 ng/mL; bisect that sum directly.
  const single = (t) => 1332 * Math.exp(-0.24658 * t) + 155 * Math.exp(-0.03845 * t) + 69 * Math.exp(-0.00409 * t);
  let [lo, hi] = [0, 5];
  for (let i = 0; i < 100; i++) [lo, hi] = single((lo + hi) / 2) > 1000 ? [(lo + hi) / 2, hi] : [lo, (lo + hi) / 2];
  assert.ok(Math.abs(above1000 - lo) < 1e-8, `${above1000} vs ${lo}`);
  assert.equal(readouts.below.timeMin.toFixed(2), '97.37');
  // The only dose is the bolus at 0: half of its 1556 ng/mL peak, on the same closed form.
  [lo, hi] = [0, 60];
  for (let i = 0; i < 100; i++) [lo, hi] = single((lo + hi) / 2) > single(0) / 2 ? [(lo + hi) / 2, hi] : [lo, (lo + hi) / 2];
  assert.equal(readouts.decrement50.fromMin, 0);
  assert.ok(Math.abs(readouts.decrement50.minutes - lo) < 1e-8, `${readouts.decrement50.minutes} vs ${lo}`);
  assert.equal(readouts.decrement50.minutes.toFixed(2), '3.41');
});

test('the mode picks the zones and the default level; a level may be chosen', () => {
  const args = {
    model: PK_MODELS.KAMP,
    weightKg: 70,
    infusionUnit: 'mg_kg_h',
    timelineInputs: gridInputs(60, 5, { 0: { bolusMg: 35 } }),
  };
  const esketamine = curveReadouts({ ...args, mode: 'ESKETAMINE' });
  const racemic = curveReadouts({ ...args, mode: 'RACEMIQUE' });
  assert.equal(esketamine.below.thresholdNgMl, 50);
  assert.equal(racemic.below.thresholdNgMl, 100);
  assert.deepEqual(racemic.zones.map((z) => z.min), zonesOfMode('RACEMIQUE').map((z) => z.min));
  // Time above 1000 ng/mL is "excessive" in esketamine zones and "narcosis" in racemic ones.
  const minutesIn = (readouts, zoneKey) => readouts.zones.find((z) => z.zoneKey === zoneKey).minutes;
  assert.equal(minutesIn(racemic, 'narcosis'), minutesIn(esketamine, 'excessive'));
  assert.equal(racemic.peak.ngMl, esketamine.peak.ngMl);
  const chosen = curveReadouts({ ...args, mode: 'ESKETAMINE', thresholdNgMl: 150 });
  assert.equal(chosen.below.thresholdNgMl, 150);
  assert.ok(chosen.below.timeMin < esketamine.below.timeMin);
  assert.deepEqual(curveReadouts({ ...args, mode: 'ESKETAMINE', thresholdNgMl: '150' }).below, chosen.below);
  for (const typed of ['', 'abc', null, undefined, Number.NaN]) {
    assert.equal(curveReadouts({ ...args, mode: 'RACEMIQUE', thresholdNgMl: typed }).below.thresholdNgMl, 100, String(typed));
  }
  // An unknown mode reads as esketamine.
  assert.deepEqual(curveReadouts({ ...args, mode: 'other' }).zones, esketamine.zones);
});

test('no dose, no weight, an unreachable level and an overflow give "not reached", never NaN', () => {
  const nothing = curveReadouts({
    model: PK_MODELS.DOMINO, weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: gridInputs(60, 5), mode: 'ESKETAMINE',
  });
  assert.equal(nothing.peak, null);
  assert.equal(nothing.zones[0].minutes, 300);
  assert.ok(nothing.zones.slice(1).every((z) => z.minutes === 0));
  assert.equal(nothing.below.timeMin, null);
  assert.equal(nothing.below.lastDoseMin, null);
  assert.deepEqual(nothing.decrement50, { fromMin: null, minutes: null });

  const dosed = gridInputs(12, 5, { 0: { bolusMg: 35, perfRate: 0.3 } });
  for (const weightKg of [0, -5, Number.NaN]) {
    const noWeight = curveReadouts({
      model: PK_MODELS.KAMP, weightKg, infusionUnit: 'mg_kg_h', timelineInputs: dosed, mode: 'ESKETAMINE',
    });
    assert.equal(noWeight.peak, null);
    assert.equal(noWeight.below.timeMin, null);
    assert.equal(noWeight.decrement50.minutes, null);
  }
  for (const thresholdNgMl of [0, -10]) {
    const never = curveReadouts({
      model: PK_MODELS.KAMP, weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: dosed, mode: 'ESKETAMINE', thresholdNgMl,
    });
    assert.equal(never.below.timeMin, null);
    assert.equal(never.below.afterLastDoseMin, null);
  }
  const overflow = gridInputs(2, 5, { 0: { bolusMg: 1e308 }, 1: { bolusMg: 1e308 } });
  assert.equal(curveReadouts({ model: PK_MODELS.KAMP, weightKg: 1e-300, timelineInputs: overflow, mode: 'ESKETAMINE' }), null);
});

test('a single time point gives its bolus peak and no time in any zone', () => {
  const readouts = curveReadouts({
    model: PK_MODELS.KAMP, weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: gridInputs(0, 5, { 0: { bolusMg: 35 } }), mode: 'ESKETAMINE',
  });
  assert.deepEqual(readouts.peak, { ngMl: 1556, timeMin: 0 });
  assert.ok(readouts.zones.every((z) => z.minutes === 0));
  assert.equal(readouts.below.beyondTimeline, true);
  assert.equal(readouts.decrement50.fromMin, 0);
  assert.ok(readouts.decrement50.minutes > 0);
});

describe('the decrement and the threshold count from the end of the last dose', () => {
  test('0.3 mg/kg/h stopped at 240 min: both count from 235 min, as the stepped reference says', () => {
    const { weightKg, infusionUnit, mode, timelineInputs } = STOPPED_INFUSION;
    for (const name of ['DOMINO', 'CLEMENTS', 'KAMP']) {
      const readouts = curveReadouts({ model: PK_MODELS[name], weightKg, infusionUnit, timelineInputs, mode });
      const expected = stoppedInfusionExpected(name);
      assert.equal(expected.lastDoseMin, 235);
      assert.equal(readouts.decrement50.fromMin, 235, name);
      assert.equal(readouts.below.lastDoseMin, 235, name);
      assert.ok(Math.abs(readouts.decrement50.minutes - expected.decrementMin) <= 0.0002, `${name}: ${readouts.decrement50.minutes} vs ${expected.decrementMin}`);
      assert.ok(Math.abs(readouts.below.afterLastDoseMin - expected.belowMin) <= 0.0002, `${name}: ${readouts.below.afterLastDoseMin} vs ${expected.belowMin}`);
    }
  });

  // [what, typed entries on a 0-60 min grid of 5 min, where the decrement counts from]
  const cases = [
    ['a bolus after the infusion stopped', { 0: { perfRate: 0.3 }, 4: { perfRate: 0 }, 8: { bolusMg: 10 } }, 40],
    ['a bolus before the infusion stopped', { 0: { perfRate: 0.3 }, 4: { bolusMg: 10 }, 8: { perfRate: 0 } }, 35],
    ['an infusion still running at the end', { 0: { perfRate: 0.3 } }, 60],
    ['a rate typed only at the last point doses the last interval', { 12: { perfRate: 0.3 } }, 60],
    ['a rate typed at 0 and stopped at 5 doses nothing; the bolus does', { 0: { perfRate: 0.3, bolusMg: 5 }, 1: { perfRate: 0 } }, 0],
    ['a negative rate is no dose', { 0: { bolusMg: 5 }, 2: { perfRate: -1 } }, 0],
  ];
  for (const [what, typed, fromMin] of cases) {
    test(what, () => {
      const timelineInputs = gridInputs(12, 5, typed);
      const readouts = curveReadouts({ model: PK_MODELS.DOMINO, weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs, mode: 'ESKETAMINE' });
      assert.equal(readouts.decrement50.fromMin, fromMin);
      assert.equal(readouts.below.lastDoseMin, fromMin);
      const reference = referenceCurve({ model: PK_MODELS.DOMINO, weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs });
      const expected = firstTimeBelow(reference, fromMin, reference.at(fromMin) / 2) - fromMin;
      assert.ok(Math.abs(readouts.decrement50.minutes - expected) <= 0.0002, `${readouts.decrement50.minutes} vs ${expected}`);
    });
  }
});
