// A decimal comma typed with real key presses is the decimal point in every field that takes a
// number with decimals, whatever the engine's locale: "12,5" is 12.5, never 125. Each field is
// checked in what it shows and in what is computed from it.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';

const FRENCH_INTERFACE = Object.freeze({ dosiris_lang: 'fr', dosiris_theme: 'dark' });

for (const systemLanguage of ['fr-FR', 'en-US']) {
  describe(`engine locale ${systemLanguage}`, () => {
    const page = sessionPerFile({ sessionOptions: { systemLanguage }, openEach: FRENCH_INTERFACE });

    const entry = (index) => page.withModule('scripts/state/simulationState.js', (m, i) => m.state.timelineInputs[i], index);
    const firstRow = async () => {
      await page.viewsSettled();
      return page.texts('#dataTableBody tr:first-child td');
    };
    // The table's first row as the engine computes it for a bolus at 0 min and a weight.
    const expectedFirstRow = (bolusMg, weightKg) => page.withModule('scripts/engine/pkCore.js', (m, bolus, weight) => {
      const inputs = [{ time: 0, bolusMg: bolus, perfRate: '' }, { time: 5, bolusMg: 0, perfRate: '' }];
      const cp = (model) => m.generateSimulationData({ model, weightKg: weight, timelineInputs: inputs })[0].cp;
      return ['0 min', String(bolus), '0', ...[m.PK_MODELS.DOMINO, m.PK_MODELS.CLEMENTS, m.PK_MODELS.KAMP].map((model) => String(cp(model)))];
    }, bolusMg, weightKg);

    test('a bolus: the first comma is the decimal point, as typed and as computed', async () => {
      // [typed, read as]
      // A second comma makes no number ("1,2,3" is refused, elsewhere): one comma, one point.
      const cases = [['12,5', 12.5], ['12.5', 12.5], [',5', 0.5], ['1,2', 1.2]];
      for (const [typed, value] of cases) {
        await page.typeKeys(bolusField(0), typed);
        assert.equal(await page.value(bolusField(0)), typed, 'the field keeps what was typed while it has focus');
        assert.equal((await entry(0)).bolusMg, value, typed);
        const row = await firstRow();
        assert.deepEqual(row.slice(0, 3), ['0 min', String(value), '0'], typed);
      }
      await page.click('btnEsk');
      assert.equal(await page.value(bolusField(0)), '1.2', 'written in its point form once left');
    });

    test('the weight: 72,5 kg is 72.5 kg in every concentration', async () => {
      await page.typeKeys(bolusField(0), '12,5');
      await page.typeKeys('patientWeight', '72,5');
      assert.equal(await page.value('patientWeight'), '72,5');
      assert.equal(await page.withModule('scripts/state/simulationState.js', (m) => m.effectiveWeight()), 72.5);
      assert.deepEqual(await firstRow(), await expectedFirstRow(12.5, 72.5));
      assert.equal(await page.isShown('weightWarning'), false, 'no warning for 72.5 kg');
    });

    test('rates typed and pasted: 0,3 is 0.3, and a pasted run fills the following time points', async () => {
      await page.typeKeys(rateField(1), '0,3');
      assert.equal((await entry(1)).perfRate, 0.3);
      await page.paste(rateField(3), '0,3');
      await page.paste(rateField(6), '0,3\t0,2');
      const rates = await Promise.all([3, 6, 7].map(async (i) => (await entry(i)).perfRate));
      assert.deepEqual(rates, [0.3, 0.3, 0.2]);
      await page.viewsSettled();
      const infusion = await page.texts('#dataTableBody tr td:nth-child(3)');
      assert.deepEqual(infusion.slice(0, 9), ['0', '0.3', '0.3', '0.3', '0.3', '0.3', '0.3', '0.2', '0.2']);
    });

    test('the calculator and its syringe: conversions and volumes from decimal commas', async () => {
      await page.click('btnOpenCalc');
      await page.waitFor(() => page.isShown('modalCalc'), 'the calculator to open');
      await page.typeKeys('calcWeight', '72,5');
      await page.typeKeys('calcMg', '12,5');
      assert.equal(await page.value('calcMgKg'), '0.17', '12.5 mg at 72.5 kg');
      await page.typeKeys('calcMgKgH', '0,3');
      assert.equal(await page.value('calcUgKgMin'), '5.0');
      await page.typeKeys('calcConc', '2,5');
      await page.typeKeys('calcSyringeMl', '12,5');
      await page.typeKeys('calcStockConc', '12,5');
      const figures = await Promise.all(['calcBolusMl', 'calcRateMlH', 'calcStockMl', 'calcDiluentMl'].map((id) => page.text(id)));
      // 12.5 mg / 2.5 mg/mL; 0.3 mg/kg/h × 72.5 kg / 2.5 mg/mL; 2.5 mg/mL × 12.5 mL from 12.5 mg/mL.
      assert.deepEqual(figures, ['5.00', '8.70', '2.50', '10.00']);
      const expectedTime = await page.withModule('scripts/views/calculator.js', (m) => m.syringeFigureTexts({
        concText: '2.5', bolusText: '12.5', rateText: '0.3', weightText: '72.5', syringeMlText: '12.5', stockText: '12.5',
      }).calcSyringeTime);
      assert.equal(await page.text('calcSyringeTime'), expectedTime);
    });

    test('reach and hold: the target and the maximum rate from decimal commas; a time with a comma is no time point', async () => {
      await page.click('btnTarget');
      await page.waitFor(() => page.isShown('modalTarget'), 'the target dialog to open');
      await page.typeKeys('targetConc', '12,5');
      await page.select('targetModel', 'kamp');
      await page.typeKeys('targetMaxRate', '0,02');
      await page.click('btnTargetApply');
      const expected = await page.withModule('scripts/engine/targetFill.js', async (m) => {
        const { PK_MODELS } = await import(new URL('scripts/engine/pkCore.js', document.baseURI).href);
        const { buildTimelineInputs } = await import(new URL('scripts/state/simulationState.js', document.baseURI).href);
        const fill = m.computeTargetFill({
          model: PK_MODELS.KAMP, weightKg: 70, infusionUnit: 'mg_kg_h', timelineInputs: buildTimelineInputs(5, 60),
          targetNgMl: '12.5', fromTime: '0', toTime: '300', maxRate: '0.02',
        });
        return fill.timelineInputs.slice(0, 4).map(({ bolusMg, perfRate }) => [bolusMg, perfRate]);
      });
      await page.waitFor(async () => (await entry(0)).bolusMg === expected[0][0], 'the target bolus to be written');
      const written = await Promise.all([0, 1, 2, 3].map(async (i) => {
        const { bolusMg, perfRate } = await entry(i);
        return [bolusMg, perfRate];
      }));
      assert.deepEqual(written, expected);
      assert.ok(expected[0][0] > 0 && expected[0][0] < 1, `a bolus for 12.5 ng/mL, not 125: ${expected[0][0]}`);

      await page.typeKeys('targetFrom', '12,5');
      await page.click('btnTargetApply');
      await page.waitFor(
        async () => (await page.text('targetResult')) === 'De et À doivent être des points de la timeline.',
        'the refusal of 12.5 min',
      );
    });

    test('the readouts threshold: 12,5 ng/mL is 12.5', async () => {
      await page.typeKeys(bolusField(0), '35');
      const readouts = async () => {
        await page.viewsSettled();
        return page.text('readoutsBody');
      };
      await page.typeKeys('readoutThreshold', '12.5');
      const withPoint = await readouts();
      await page.typeKeys('readoutThreshold', '125');
      const tenfold = await readouts();
      await page.typeKeys('readoutThreshold', '12,5');
      assert.equal(await page.value('readoutThreshold'), '12,5');
      const withComma = await readouts();
      assert.notEqual(withPoint, tenfold, 'the threshold changes the readouts');
      assert.equal(withComma, withPoint);
    });
  });
}
