// What each figure of a readouts row reads, from the readouts of the curve.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MODES, PK_MODELS, generateSimulationData } from '../../../frontend/scripts/engine/pkCore.js';
import { curveReadouts, zonesOfMode } from '../../../frontend/scripts/engine/curveReadouts.js';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';
import { afterLastDoseHeadings, readoutNames, readoutTable, readoutTexts } from '../../../frontend/scripts/format/readoutTable.js';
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
