// What each figure of a readouts row reads, from the readouts of the curve.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MODES, PK_MODELS, generateSimulationData } from '../../../frontend/scripts/engine/pkCore.js';
import { curveReadouts, zonesOfMode } from '../../../frontend/scripts/engine/curveReadouts.js';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';
import { afterLastDoseHeadings, readoutNames, readoutTable, readoutTexts, referenceColumnName } from '../../../frontend/scripts/format/readoutTable.js';
import { zoneRangeText } from '../../../frontend/scripts/format/figureFormat.js';
import { KAMP_35_MG_READOUTS } from '../../fixtures/kampBolusReadouts.js';

function inputsWith(entries) {
  const inputs = buildTimelineInputs(5, 60);
  for (const [index, field, value] of entries) inputs[index][field] = value;
  return inputs;
}

test('a 35 mg bolus at 70 kg with Kamp, as the card shows it', () => {
  const zones = zonesOfMode(MODES.ESKETAMINE);
  const readouts = curveReadouts({
    model: PK_MODELS.KAMP,
    weightKg: 70,
    infusionUnit: 'mg_kg_h',
    timelineInputs: inputsWith([[0, 'bolusMg', 35]]),
    mode: MODES.ESKETAMINE,
  });
  assert.deepEqual(readoutTexts(readouts, zones, 'not reached'), KAMP_35_MG_READOUTS);
});

test('a row for each model the computation has, in display order, from that computation alone', () => {
  const timelineInputs = inputsWith([[0, 'bolusMg', 35]]);
  const points = (model) => generateSimulationData({ model, weightKg: 70, timelineInputs });
  const computed = {
    simulationData: { timeline: [], domino: points(PK_MODELS.DOMINO), kamp: points(PK_MODELS.KAMP) },
    timelineInputs,
    mode: 'unknown mode',
    weightKg: 70,
    infusionUnit: 'mg_kg_h',
  };
  const { zones, rows } = readoutTable(computed, '', 'not reached');
  assert.deepEqual(zones, zonesOfMode(MODES.ESKETAMINE), 'an unknown mode reads as esketamine');
  assert.deepEqual(rows.map(({ key }) => key), ['domino', 'kamp']);
  assert.deepEqual(rows[1].texts, KAMP_35_MG_READOUTS);
  assert.deepEqual(readoutNames(zones), Object.keys(KAMP_35_MG_READOUTS));
});

test('nothing given, a level never reached, and entries that overflow', () => {
  const zones = zonesOfMode(MODES.RACEMIQUE);
  const base = { model: PK_MODELS.KAMP, weightKg: 70, infusionUnit: 'mg_kg_h', mode: MODES.RACEMIQUE };
  const nothing = readoutTexts(curveReadouts({ ...base, timelineInputs: inputsWith([]) }), zones, 'not reached');
  assert.equal(nothing.peak, '-');
  assert.equal(nothing['peak-time'], '-');
  assert.equal(nothing['below-time'], '-');
  assert.equal(nothing['decrement-50'], '-');
  assert.equal(nothing['time-in-inactive'], '300.0 min (5 h 0 min)');

  // Free decay never reaches 0 itself.
  const infused = curveReadouts({ ...base, timelineInputs: inputsWith([[0, 'perfRate', 0.3]]), thresholdNgMl: '0' });
  assert.equal(readoutTexts(infused, zones, 'non atteint')['below-time'], 'non atteint');

  const overflow = readoutTexts(null, zones, 'not reached');
  for (const text of Object.values(overflow)) assert.equal(text, '-');
  assert.equal(Object.keys(overflow).length, 2 + zones.length + 2);
});

test('zone bands under their names', () => {
  const [inactive, , , , , , excessive] = zonesOfMode(MODES.RACEMIQUE);
  assert.equal(zoneRangeText(inactive), '0-20 ng/mL');
  assert.equal(zoneRangeText(excessive), '≥ 2000 ng/mL');
});

test('the headings of the readouts after the last dose name when it ended', () => {
  const computedWith = (entries) => {
    const timelineInputs = inputsWith(entries);
    return {
      simulationData: { kamp: generateSimulationData({ model: PK_MODELS.KAMP, weightKg: 70, timelineInputs }) },
      timelineInputs,
      mode: MODES.ESKETAMINE,
      weightKg: 70,
      infusionUnit: 'mg_kg_h',
    };
  };
  // The stop typed at 240 min silences the interval ending there: the last dose ends at 235.
  const stopped = readoutTable(computedWith([[0, 'perfRate', 0.3], [48, 'perfRate', 0]]), '', 'not reached');
  assert.equal(stopped.lastDoseMin, 235);
  assert.deepEqual(afterLastDoseHeadings(stopped.lastDoseMin), {
    'below-time': ['readouts.col_below_from', { time: '235' }],
    'decrement-50': ['readouts.col_decrement_from', { time: '235' }],
  });
  assert.equal(readoutTable(computedWith([]), '', 'not reached').lastDoseMin, null);
  for (const nothing of [null, undefined, Number.NaN]) {
    assert.deepEqual(afterLastDoseHeadings(nothing), {
      'below-time': ['readouts.col_below', {}],
      'decrement-50': ['readouts.col_decrement', {}],
    });
  }
});

test("a reference's row follows each model's own and reads as the reference does when opened in place", () => {
  const own = inputsWith([[0, 'bolusMg', 35]]);
  const usual = inputsWith([[0, 'perfRate', 0.3], [13, 'perfRate', 0]]);
  const computation = (timelineInputs, extra = {}) => ({
    simulationData: {
      timeline: [],
      domino: generateSimulationData({ model: PK_MODELS.DOMINO, weightKg: 70, timelineInputs }),
      kamp: generateSimulationData({ model: PK_MODELS.KAMP, weightKg: 70, timelineInputs }),
    },
    timelineInputs,
    mode: MODES.ESKETAMINE,
    weightKg: 70,
    infusionUnit: 'mg_kg_h',
    ...extra,
  });
  const reference = { label: 'usual', weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: usual, series: [{ key: 'kamp' }] };
  const { rows } = readoutTable(computation(own, { reference }), '', 'not reached');
  assert.deepEqual(rows.map(({ key, reference: isReference }) => `${key}${isReference ? ' (reference)' : ''}`), ['domino', 'kamp', 'kamp (reference)']);
  const inPlace = readoutTable(computation(usual), '', 'not reached').rows.find(({ key }) => key === 'kamp');
  assert.deepEqual(rows[2].texts, inPlace.texts);
  assert.notDeepEqual(rows[2].texts, rows[1].texts);
  // Its figures after the last dose count from its own last dose (0.3 mg/kg/h, whose last dosed
  // interval ends at 60 min), not from the plan's (the bolus at 0 min), and its column says so.
  const { lastDoseMin } = readoutTable(computation(own, { reference }), '', 'not reached');
  assert.deepEqual([lastDoseMin, rows[2].lastDoseMin], [0, readoutTable(computation(usual), '', 'not reached').lastDoseMin]);
  assert.equal(rows[2].lastDoseMin, 60);
  assert.deepEqual(referenceColumnName(PK_MODELS.KAMP, rows[2].lastDoseMin, lastDoseMin), [
    'readouts.reference_col_from',
    { model: PK_MODELS.KAMP.name, time: '60' },
  ]);
});

test("a reference column's name gives its own last dose only where it differs from the plan's", () => {
  const kamp = PK_MODELS.KAMP;
  const plain = ['readouts.reference_col', { model: kamp.name }];
  for (const [own, plan, expected] of [
    [65, 0, ['readouts.reference_col_from', { model: kamp.name, time: '65' }]],
    [232.5, null, ['readouts.reference_col_from', { model: kamp.name, time: '232.5' }]],
    [65, 65, plain],
    [null, 65, plain],
    [undefined, 0, plain],
    [Number.NaN, 0, plain],
  ]) {
    assert.deepEqual(referenceColumnName(kamp, own, plan), expected, `own ${own}, plan ${plan}`);
  }
});

test('a reference longer than the current plan is read up to the current end, as its curves are cut there', () => {
  const own = inputsWith([[0, 'bolusMg', 35]]).slice(0, 25);
  const long = inputsWith([[0, 'perfRate', 0.3], [13, 'perfRate', 0]]);
  const computation = (timelineInputs, extra = {}) => ({
    simulationData: { timeline: [], kamp: generateSimulationData({ model: PK_MODELS.KAMP, weightKg: 70, timelineInputs }) },
    timelineInputs,
    mode: MODES.ESKETAMINE,
    weightKg: 70,
    infusionUnit: 'mg_kg_h',
    ...extra,
  });
  const reference = { label: 'long', weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: long, series: [{ key: 'kamp' }] };
  const [, cut] = readoutTable(computation(own, { reference }), '', 'not reached').rows;
  const [inPlaceCut] = readoutTable(computation(long.slice(0, 25)), '', 'not reached').rows;
  const [inPlaceWhole] = readoutTable(computation(long), '', 'not reached').rows;
  assert.equal(cut.reference, true);
  assert.deepEqual(cut.texts, inPlaceCut.texts);
  assert.notDeepEqual(cut.texts, inPlaceWhole.texts);
});
