// The answers the window gives the clinician beside the curves: syringe volumes in the
// calculator, bedside readouts, the reach-and-hold fill and each model's origin, all through
// the real controls.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, FRENCH_DARK, bolusField, rateField } from './support/perFile.js';
import { KAMP_35_MG_READOUTS } from '../fixtures/kampBolusReadouts.js';

const page = sessionPerFile({ openEach: FRENCH_DARK });

async function waitText(idOrCss, expected, what = idOrCss) {
  let last = null;
  await page.waitFor(async () => {
    last = await page.text(idOrCss);
    return last === expected;
  }, `${what} to read ${JSON.stringify(expected)} (last read ${JSON.stringify(last)})`).catch((error) => {
    throw new Error(`${error.message}; last read ${JSON.stringify(last)}`);
  });
}

async function openCalculator() {
  await page.click('btnOpenCalc');
  await page.waitFor(async () => Number(await page.computedStyle('modalCalc', 'opacity')) === 1, 'the calculator to fade in');
}

describe('syringe volumes in the calculator', () => {
  test('70 kg at 0.15 mg/kg/h with 1 mg/mL: 10.5 mL/h for 4 h 46 min; 2 mL of 25 mg/mL stock and 48 mL of diluent', async () => {
    await openCalculator();
    assert.equal(await page.value('calcSyringeMl'), '50');
    await page.click('btnConcDilution1');
    assert.equal(await page.value('calcConc'), '1');
    await page.type('calcMgKgH', '0.15');
    await waitText('calcRateMlH', '10.50');
    await waitText('calcSyringeTime', '4 h 46 min');
    await page.type('calcStockConc', '25');
    await waitText('calcStockMl', '2.00');
    await waitText('calcDiluentMl', '48.00');
    await page.type('calcMg', '35');
    await waitText('calcBolusMl', '35.00');
    // A stronger syringe: every volume follows the concentration.
    await page.click('btnConcEsketamine5');
    await waitText('calcRateMlH', '2.10');
    await waitText('calcBolusMl', '7.00');
    await waitText('calcSyringeTime', '23 h 49 min');
  });

  test('no concentration, 0 or a negative one shows no volume, never Infinity', async () => {
    await openCalculator();
    await page.type('calcMg', '35');
    await page.type('calcMgKgH', '0.15');
    for (const conc of ['0', '-1', '']) {
      await page.type('calcConc', conc);
      for (const id of ['calcBolusMl', 'calcRateMlH', 'calcSyringeTime']) await waitText(id, '', `${id} at ${JSON.stringify(conc)} mg/mL`);
    }
  });
});

// The texts of one model's readouts column, by data-readout name.
async function readoutRow(model) {
  return page.driver.executeScript(
    (key) => {
      const cells = [...document.querySelectorAll(`#readoutsBody td[data-model="${key}"]`)];
      if (cells.length === 0) return null;
      return Object.fromEntries(cells.map((cell) => [cell.dataset.readout, cell.textContent]));
    },
    model,
  );
}

async function waitReadout(model, readout, expected) {
  let last = null;
  await page.waitFor(async () => {
    last = (await readoutRow(model))?.[readout];
    return last === expected;
  }, `${model} ${readout} to read ${JSON.stringify(expected)}`).catch((error) => {
    throw new Error(`${error.message}; last read ${JSON.stringify(last)}`);
  });
}

async function readoutModels() {
  return page.driver.executeScript(() => [...document.querySelectorAll('#readoutsHead th[data-model]')].map((head) => head.dataset.model));
}

describe('readouts', () => {
  test('a 35 mg bolus at 70 kg with Kamp: the peak, then the time above 1000 ng/mL and in each band', async () => {
    await page.type(bolusField(0), '35');
    await waitReadout('kamp', 'peak', '1556 ng/mL');
    assert.deepEqual(await readoutRow('kamp'), KAMP_35_MG_READOUTS);
    assert.deepEqual(await readoutModels(), ['domino', 'clements', 'kamp']);
    assert.equal(await page.attribute('readoutThreshold', 'placeholder'), '50');
  });

  test('switching the mode changes the zones and the default threshold; the peak stays', async () => {
    await page.type(bolusField(0), '35');
    await waitReadout('kamp', 'time-in-excessive', '2.1 min');
    await page.click('btnRac');
    // Racemic bands are twice the esketamine ones: 1556 ng/mL never reaches "excessive" (2000).
    await waitReadout('kamp', 'time-in-excessive', '0.0 min');
    assert.equal((await readoutRow('kamp')).peak, '1556 ng/mL');
    assert.equal(await page.attribute('readoutThreshold', 'placeholder'), '100');
    const bands = await page.texts('#readoutsBody th[data-zone] span');
    assert.equal(bands[0], '0-20 ng/mL');
    assert.equal(bands.at(-1), '≥ 2000 ng/mL');
    await page.click('btnEsk');
    await waitReadout('kamp', 'time-in-excessive', '2.1 min');
  });

  test('the threshold, the weight and the model switches all reach the readouts', async () => {
    await page.type(bolusField(0), '35');
    await waitReadout('kamp', 'below-time', '97.4 min (1 h 37 min)');
    await page.type('readoutThreshold', '0');
    await waitReadout('kamp', 'below-time', 'non atteint');
    await page.type('readoutThreshold', '');
    await waitReadout('kamp', 'below-time', '97.4 min (1 h 37 min)');
    // Twice the weight for the same dose: half the concentration.
    await page.type('patientWeight', '140');
    await waitReadout('kamp', 'peak', '778 ng/mL');
    await page.click('chkDomino');
    await page.waitFor(async () => (await readoutModels()).join() === 'clements,kamp', 'the Domino row to go');
  });
});

async function tableColumn(index) {
  await page.viewsSettled();
  return page.driver.executeScript(
    (c) => [...document.getElementById('dataTableBody').rows].map((row) => row.cells[c].textContent),
    index,
  );
}

async function closeCalculator() {
  await page.click('btnCloseCalc');
  await page.waitFor(async () => !(await page.isShown('modalCalc')), 'the calculator to close');
}

describe('reach and hold', () => {
  test('70 kg, 150 ng/mL with Kamp on the 5-minute grid in mg/kg/h: 3.37 mg, then 0.577, 0.514, 0.465; the table reads 150 throughout', async () => {
    await openCalculator();
    await page.click('btnConcDilution1');
    await closeCalculator();

    await page.click('btnTarget');
    await page.waitFor(() => page.isShown('modalTarget'), 'the target dialog to open');
    assert.deepEqual(await page.texts('#targetModel option'), ['Domino (1982)', 'Clements (1981)', 'Kamp (2020)']);
    assert.equal(await page.value('targetFrom'), '0');
    assert.equal(await page.value('targetTo'), '300');
    await page.type('targetConc', '150');
    await page.select('targetModel', 'kamp');
    await page.click('btnTargetApply');

    await page.waitFor(async () => (await page.value(bolusField(0))) === '3.37', 'the bolus to be written');
    assert.deepEqual(
      [await page.value(rateField(1)), await page.value(rateField(2)), await page.value(rateField(3))],
      ['0.577', '0.514', '0.465'],
    );
    const last = Number(await page.value(rateField(60)));
    assert.ok(Math.abs(last - 0.18) < 0.01, `rate at 300 min: ${last}`);
    assert.deepEqual(await tableColumn(5), Array(61).fill('150'));

    const result = await page.text('targetResult');
    assert.ok(result.includes('3.37 mg (0 min) · 3.37 mL'), result);
    const rates = await page.texts('#targetRates li[data-status]');
    assert.equal(rates.length, 60);
    assert.equal(rates[0], '0–5 min: 0.577 mg / kg / h · 40.39 mL/h');
  });

  test('only switched-on models can steer; a range that is not on the grid is refused and nothing is written', async () => {
    await page.click('chkClements');
    await page.click('btnTarget');
    await page.waitFor(() => page.isShown('modalTarget'), 'the target dialog to open');
    assert.deepEqual(await page.texts('#targetModel option'), ['Domino (1982)', 'Kamp (2020)']);
    await page.type('targetConc', '150');
    await page.type('targetTo', '12');
    await page.click('btnTargetApply');
    await waitText('targetResult', 'De et À doivent être des points de la timeline.');
    assert.equal(await page.value(bolusField(0)), '');
    await page.click('btnCloseTarget');
    await page.waitFor(async () => !(await page.isShown('modalTarget')), 'the target dialog to close');
  });
});

const KAMP_REFERENCE =
  'Kamp J, Olofsen E, Henthorn TK, van Velzen M, Niesters M, Dahan A. Ketamine pharmacokinetics: a systematic review ' +
  'of the literature, meta-analysis, and population analysis. Anesthesiology 2020;133:1192–1213.';

describe('where each model comes from', () => {
  test("the information button opens the model's card without toggling its switch", async () => {
    await page.click('btnInfoKamp');
    await page.waitFor(() => page.isShown('modalSource'), 'the Kamp card to open');
    assert.equal(await page.checked('chkKamp'), true);
    assert.equal(await page.text('sourceTitle'), 'Kamp (2020)');
    assert.equal(await page.text('sourceReference'), KAMP_REFERENCE);
    assert.deepEqual(await page.texts('#sourceCoefficients li'), [
      'D = 0.5 mg/kg',
      'A = 1332 ng/mL',
      'α = 0.24658 1/min',
      'B = 155 ng/mL',
      'β = 0.03845 1/min',
      'C = 69 ng/mL',
      'γ = 0.00409 1/min',
    ]);
    assert.equal(await page.text('sourceCentralVolume'), '0.321');
    assert.equal(await page.text('sourceClearance'), '19.0');
    assert.ok((await page.text('[data-i18n="sources.scaling"]')).includes('30 kg'));
    await page.click('btnCloseSource');
    await page.waitFor(async () => !(await page.isShown('modalSource')), 'the card to close');

    // Clements has no third exponential: no C or γ.
    await page.click('btnInfoClements');
    await page.waitFor(() => page.isShown('modalSource'), 'the Clements card to open');
    assert.equal(await page.text('sourceReference'), 'Clements JA, Nimmo WS. Pharmacokinetics and analgesic effect of ketamine in man. Br J Anaesth 1981;53:27–30.');
    assert.equal((await page.texts('#sourceCoefficients li')).length, 5);
    assert.equal(await page.text('sourceCentralVolume'), '1.70');
    assert.equal(await page.checked('chkClements'), true);
  });
});

test('a language change relabels the readouts, the target result, the syringe section and the model cards', async () => {
  await page.type(bolusField(0), '35');
  await page.type('readoutThreshold', '0');
  await waitReadout('kamp', 'below-time', 'non atteint');
  await page.click('btnTarget');
  await page.waitFor(() => page.isShown('modalTarget'), 'the target dialog to open');
  await page.type('targetConc', '150');
  await page.click('btnTargetApply');
  await waitText('#targetResult p span', 'Pas de bolus : la concentration atteint déjà la cible.');
  await page.click('btnCloseTarget');
  await page.waitFor(async () => !(await page.isShown('modalTarget')), 'the target dialog to close');

  await page.select('selectLang', 'en');
  await waitText('[data-i18n="readouts.title"]', 'Bedside readouts');
  await waitReadout('kamp', 'below-time', 'not reached');
  const heads = await page.texts('#readoutsBody th');
  assert.equal(heads[0], 'Peak');
  assert.ok(heads.some((text) => text.startsWith('Excessive')), heads.join(' | '));
  assert.equal(await page.text('#targetResult p span'), 'No bolus: the concentration is already at or above the target.');
  assert.equal(await page.text('[data-i18n="target.open"]'), 'Reach and hold');
  assert.equal(await page.text('[data-i18n="syringe.header"]'), 'Syringe');
  assert.equal(await page.text('#btnConcEsketamine25 span'), 'Esketamine');
  assert.equal(await page.text('#targetRates li[data-i18n]'), 'Rates written');

  await page.click('btnInfoKamp');
  await page.waitFor(() => page.isShown('modalSource'), 'the Kamp card to open');
  assert.ok((await page.text('sourcePopulation')).startsWith('Pooled published data'));
  assert.equal(await page.text('[data-i18n="sources.clearance"]'), 'Clearance (mL/kg/min)');
  await page.click('btnCloseSource');
  await page.waitFor(async () => !(await page.isShown('modalSource')), 'the card to close');

  await page.select('selectLang', 'cn');
  await waitText('[data-i18n="readouts.title"]', '床旁读数');
  await waitReadout('kamp', 'below-time', '未达到');
  await page.click('btnInfoKamp');
  await page.waitFor(() => page.isShown('modalSource'), 'the Kamp card to open');
  assert.ok((await page.text('sourcePopulation')).startsWith('汇总的已发表数据'));
  assert.equal(await page.text('[data-i18n="sources.reference"]'), '参考文献');
  assert.equal(await page.text('sourceReference'), KAMP_REFERENCE, 'the reference reads the same in every language');
});
