// The syringe figures the calculator dialog shows for what its fields hold.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { syringeChoice, syringeFigureTexts } from '../../../frontend/scripts/views/calculator.js';
import { SYRINGE_CONCENTRATIONS } from '../../../frontend/scripts/engine/syringe.js';

const EMPTY = { calcBolusMl: '', calcRateMlH: '', calcSyringeTime: '', calcStockMl: '', calcDiluentMl: '' };

test('the worked examples: 10.5 mL/h for 4 h 46 min, 2 mL of stock and 48 mL of diluent', () => {
  const texts = syringeFigureTexts({
    concText: '1',
    bolusText: '35',
    rateText: '0.15',
    weightText: '70',
    syringeMlText: '50',
    stockText: '25',
  });
  assert.deepEqual(texts, {
    calcBolusMl: '35.00',
    calcRateMlH: '10.50',
    calcSyringeTime: '4 h 46 min',
    calcStockMl: '2.00',
    calcDiluentMl: '48.00',
  });
});

test('the bolus and the rate come from the field of each pair typed in last', () => {
  const base = { concText: '10', weightText: '80', syringeMlText: '50', stockText: '' };
  // 0.5 mg/kg at 80 kg is 40 mg: 4 mL at 10 mg/mL.
  assert.equal(syringeFigureTexts({ ...base, bolusField: 'calcMgKg', bolusText: '0.5' }).calcBolusMl, '4.00');
  // 5 µg/kg/min at 80 kg is 24 mg/h: 2.4 mL/h, and 50 mL last 20 h 50 min.
  const fromMicrograms = syringeFigureTexts({ ...base, rateField: 'calcUgKgMin', rateText: '5' });
  assert.equal(fromMicrograms.calcRateMlH, '2.40');
  assert.equal(fromMicrograms.calcSyringeTime, '20 h 50 min');
  // The dialog's weight rule: empty or 0 is 70 kg.
  assert.equal(syringeFigureTexts({ ...base, weightText: '', rateText: '0.15' }).calcRateMlH, '1.05');
  assert.equal(syringeFigureTexts({ ...base, weightText: '0', rateText: '0.15' }).calcRateMlH, '1.05');
});

test('no concentration, 0 or a negative one shows no volume at all, never Infinity', () => {
  for (const concText of ['', '0', '-5', 'abc']) {
    const texts = syringeFigureTexts({ concText, bolusText: '35', rateText: '0.15', weightText: '70', syringeMlText: '50', stockText: '25' });
    assert.deepEqual(texts, EMPTY, JSON.stringify(concText));
  }
});

test('figures that cannot be given stay empty while the others show', () => {
  const cases = [
    // [fields, expected texts]
    [{ bolusText: '', rateText: '' }, { ...EMPTY, calcStockMl: '2.00', calcDiluentMl: '48.00' }],
    // A rate of 0 runs nothing: no syringe duration.
    [{ bolusText: '', rateText: '0' }, { ...EMPTY, calcRateMlH: '0.00', calcStockMl: '2.00', calcDiluentMl: '48.00' }],
    // A dilution stronger than the stock cannot be made.
    [{ bolusText: '', rateText: '', stockText: '0.5' }, EMPTY],
    // An empty syringe volume is the default 50 mL.
    [{ bolusText: '', rateText: '0.15', syringeMlText: '' }, { ...EMPTY, calcRateMlH: '10.50', calcSyringeTime: '4 h 46 min', calcStockMl: '2.00', calcDiluentMl: '48.00' }],
    // A negative bolus is no dose.
    [{ bolusText: '-3', rateText: '' }, { ...EMPTY, calcStockMl: '2.00', calcDiluentMl: '48.00' }],
  ];
  for (const [fields, expected] of cases) {
    const texts = syringeFigureTexts({ concText: '1', weightText: '70', syringeMlText: '50', stockText: '25', ...fields });
    assert.deepEqual(texts, expected, JSON.stringify(fields));
  }
});

test('the dialog offers exactly the table: one button per choice, its name and strength', () => {
  assert.deepEqual(SYRINGE_CONCENTRATIONS.map(syringeChoice), [
    { id: 'btnConcRacemic10', conc: '10', labelKey: 'syringe.racemic', strength: ' 10 mg/mL' },
    { id: 'btnConcRacemic50', conc: '50', labelKey: 'syringe.racemic', strength: ' 50 mg/mL' },
    { id: 'btnConcEsketamine5', conc: '5', labelKey: 'syringe.esketamine', strength: ' 5 mg/mL' },
    { id: 'btnConcEsketamine25', conc: '25', labelKey: 'syringe.esketamine', strength: ' 25 mg/mL' },
    { id: 'btnConcDilution1', conc: '1', labelKey: 'syringe.dilution', strength: ' 1 mg/mL' },
    { id: 'btnConcDilution2', conc: '2', labelKey: 'syringe.dilution', strength: ' 2 mg/mL' },
  ]);
});
