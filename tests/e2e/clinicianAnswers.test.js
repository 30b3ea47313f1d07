// The answers the window gives the clinician beside the curves: syringe volumes in the
// calculator, bedside readouts, the reach-and-hold fill and each model's origin, all through
// the real controls.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, FRENCH_DARK, bolusField } from './support/perFile.js';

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
