// Two rules said on screen and on paper: the same curve per mg serves both forms (where the form
// is chosen, and in the printed report), and a rate acts over the interval that ends at its time
// point (shown the first time a rate is typed, then kept as a quiet line).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';

const page = sessionPerFile({ openEach: { dosiris_lang: 'en', dosiris_theme: 'dark' } });

const SAME_CURVE = 'Esketamine and racemic ketamine use the same concentration curve per mg; the form changes only the effect zones.';

async function hint() {
  return page.driver.executeScript(() => {
    const element = document.getElementById('rateRuleHint');
    return { shown: !element.hidden && element.getBoundingClientRect().height > 0, text: element.textContent, set: element.classList.contains('border') };
  });
}

test('the same curve per mg for both forms, said beside the form buttons, in each language, and on paper', async () => {
  assert.equal(await page.isShown('sameCurveNote'), true);
  assert.equal(await page.text('sameCurveNote'), SAME_CURVE);
  for (const id of ['btnEsk', 'btnRac']) assert.equal(await page.attribute(id, 'aria-describedby'), 'sameCurveNote');
  await page.select('selectLang', 'fr');
  await page.waitFor(async () => (await page.text('sameCurveNote')).startsWith("L'eskétamine"), 'the French note');
  await page.select('selectLang', 'en');
  await page.waitFor(async () => (await page.text('sameCurveNote')) === SAME_CURVE, 'the English note');

  await page.typeKeys(rateField(2), '0.3');
  await page.click('btnEsk');
  const printed = await page.withModule('scripts/print/printReport.js', (m) => {
    m.preparePrintReport();
    const report = document.getElementById('printReport');
    return {
      sameCurve: report.querySelector('.print-same-curve')?.textContent,
      rateRule: report.querySelector('.print-rate-rule')?.textContent,
    };
  });
  assert.deepEqual(printed, {
    sameCurve: SAME_CURVE,
    rateRule: 'A rate acts over the interval that ends at its time point: typed at t min, it doses from t − 5 to t min.',
  });
});

test('the rate rule shows the first time a rate is typed, then stays as a quiet line', async () => {
  assert.equal((await hint()).shown, false, 'not before any rate');
  await page.typeKeys(bolusField(1), '35');
  assert.equal((await hint()).shown, false, 'a bolus does not show it');
  await page.typeKeys(rateField(2), '0.3');
  const first = await hint();
  assert.deepEqual(first, {
    shown: true,
    text: 'A rate acts over the interval that ends at its time point: typed at t min, it doses from t − 5 to t min.',
    set: true,
  });
  await page.driver.executeScript("document.getElementById('timelineGrid').scrollIntoView({ block: 'center' })");
  await page.session.screenshot('rate-rule-first');
  // Leaving the field: still there, without its frame; another rate does not set it apart again.
  await page.click('btnEsk');
  assert.deepEqual(await hint(), { ...first, set: false });
  await page.typeKeys(rateField(5), '0');
  await page.click('btnEsk');
  assert.deepEqual(await hint(), { ...first, set: false });
  // It follows the language.
  await page.select('selectLang', 'fr');
  await page.waitFor(async () => (await hint()).text.startsWith('Un débit agit'), 'the rule in French');
});
