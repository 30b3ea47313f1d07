// Typed rates in another unit: the engine's one conversion, clean figures, only rates above 0.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { INFUSION_UNITS, rateToMgKgMin } from '../../../frontend/scripts/engine/pkCore.js';
import { convertedRate, typedRates, withConvertedRates } from '../../../frontend/scripts/engine/rateConversion.js';
import { conversionExample, unitQuestionTexts } from '../../../frontend/scripts/format/unitChangeText.js';

const { MG_KG_H, MCG_KG_MIN, MG_H } = INFUSION_UNITS;

test('a rate in another unit doses the same, in clean figures', () => {
  // [rate, from, to, weight, expected]
  const cases = [
    [6.25, MCG_KG_MIN, MG_KG_H, 70, 0.375],
    [0.3, MG_KG_H, MCG_KG_MIN, 70, 5],
    [0.3, MG_KG_H, MG_H, 72.5, 21.75],
    [21, MG_H, MG_KG_H, 70, 0.3],
    [12.5, MCG_KG_MIN, MG_H, 70, 52.5],
    [0.3, MG_KG_H, MG_KG_H, 70, 0.3],
  ];
  for (const [rate, from, to, weight, expected] of cases) {
    const converted = convertedRate(rate, from, to, weight);
    assert.equal(converted, expected, `${rate} ${from} -> ${to}`);
    // The same dose per kg and minute, both ways.
    assert.ok(Math.abs(rateToMgKgMin(converted, to, weight) - rateToMgKgMin(rate, from, weight)) < 1e-12);
    assert.equal(convertedRate(converted, to, from, weight), rate);
  }
});

test('only rates typed above 0 are converted; stops, gaps, refused texts and boluses stay', () => {
  const inputs = [
    { time: 0, bolusMg: 35, perfRate: 6.25 },
    { time: 5, bolusMg: 0, perfRate: '' },
    { time: 10, bolusMg: 0, perfRate: 0 },
    { time: 15, bolusMg: 0, perfRate: -1 },
    { time: 20, bolusMg: 0, perfRate: '', invalidText: { perfRate: '3 mg' } },
    { time: 25, bolusMg: 0, perfRate: 12.5 },
  ];
  assert.deepEqual(typedRates(inputs), [6.25, 12.5]);
  const converted = withConvertedRates(inputs, MCG_KG_MIN, MG_KG_H, 70);
  assert.deepEqual(converted.map((e) => e.perfRate), [0.375, '', 0, -1, '', 0.75]);
  assert.deepEqual(converted[4].invalidText, { perfRate: '3 mg' });
  assert.equal(converted[0].bolusMg, 35);
  assert.equal(inputs[0].perfRate, 6.25, 'the entries given are not changed');
  assert.deepEqual(typedRates([]), []);
});

test("the question's texts name both units and show the first rate converted", () => {
  const t = (key, params = {}) => [key, ...Object.entries(params).map(([k, v]) => `${k}=${v}`)].join('|');
  assert.equal(conversionExample(6.25, MCG_KG_MIN, MG_KG_H, 70, t), '6.25 units.mcg_kg_min → 0.375 units.mg_kg_h');
  assert.deepEqual(unitQuestionTexts({ rate: 6.25, fromUnit: MCG_KG_MIN, toUnit: MG_KG_H, weightKg: 70 }, t), {
    title: 'patient.unit_question_title',
    text: 'patient.unit_question_text|from=units.mcg_kg_min|to=units.mg_kg_h',
    convert: 'patient.unit_question_convert|example=6.25 units.mcg_kg_min → 0.375 units.mg_kg_h',
    keep: 'patient.unit_question_keep',
    cancel: 'patient.unit_question_cancel',
  });
});
