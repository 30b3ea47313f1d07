// Every control has a name in the current language that a screen reader can say: the selectors,
// the model information buttons, and each grid field with its time (and its unit, and whether
// its rate is carried); the readouts' scroll region is reachable from the keyboard.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';

const page = sessionPerFile({ openEach: { dosiris_lang: 'en', dosiris_theme: 'dark' } });

const names = (selectors) => page.driver.executeScript(
  (list) => list.map((selector) => document.querySelector(selector)?.getAttribute('aria-label') ?? null),
  selectors,
);

test('the selectors and the information buttons are named, in the interface language', async () => {
  const selectors = ['#selectTheme', '#selectLang', '#selectTextSize', '#btnInfoDomino', '#btnInfoClements', '#btnInfoKamp'];
  assert.deepEqual(await names(selectors), [
    'Theme', 'Language', 'Text size', 'About the Domino (1982) model', 'About the Clements (1981) model', 'About the Kamp (2020) model',
  ]);
  await page.select('selectLang', 'fr');
  await page.waitFor(async () => (await names(['#selectTheme']))[0] === 'Thème', 'the French names');
  assert.deepEqual(await names(selectors), [
    'Thème', 'Langue', 'Taille du texte', 'Fiche du modèle Domino (1982)', 'Fiche du modèle Clements (1981)', 'Fiche du modèle Kamp (2020)',
  ]);
});

test('each grid field is named with its time; a rate with its unit, and as carried where it is', async () => {
  assert.deepEqual(await names([bolusField(2), rateField(2)]), ['Bolus at 10 min, mg', 'Infusion rate at 10 min, mg / kg / h']);
  await page.type(rateField(0), '0.3');
  await page.viewsSettled();
  assert.deepEqual(await names([rateField(0), rateField(2)]), [
    'Infusion rate at 0 min, mg / kg / h',
    'Infusion rate at 10 min, mg / kg / h, Rate carried from an earlier time point',
  ]);
  // A rate is typed: the new unit asks first, and the numbers are kept.
  await page.select('infusionUnitSelect', 'mcg_kg_min');
  await page.waitFor(() => page.isShown('modalUnitQuestion'), 'the unit question');
  await page.click('btnUnitKeep');
  await page.viewsSettled();
  assert.equal((await names([rateField(2)]))[0], 'Infusion rate at 10 min, µg / kg / min, Rate carried from an earlier time point');
  await page.select('selectLang', 'fr');
  await page.waitFor(async () => (await names([bolusField(2)]))[0] === 'Bolus à 10 min, mg', 'the French grid names');
  assert.equal((await names([rateField(2)]))[0], 'Débit de perfusion à 10 min, µg / kg / min, Débit reporté depuis un point précédent');
});

test('the readouts table scrolls from the keyboard: a named region that takes the focus', async () => {
  const region = await page.driver.executeScript(() => {
    const element = document.getElementById('readoutsScroll');
    element.focus();
    const title = document.getElementById(element.getAttribute('aria-labelledby'));
    return { role: element.getAttribute('role'), focused: document.activeElement === element, name: title?.textContent };
  });
  assert.deepEqual(region, { role: 'region', focused: true, name: 'Bedside readouts' });
});

test('the chart has a text alternative that follows every update and the language', async () => {
  const label = () => page.attribute('pkChart', 'aria-label');
  await page.type(bolusField(0), '35');
  await page.viewsSettled();
  assert.equal(await page.attribute('pkChart', 'role'), 'img');
  assert.equal(
    await label(),
    'Plasma concentration curves. Domino (1982): peak 4209 ng/mL at 0 min. Clements (1981): peak 294 ng/mL at 0 min. ' +
      'Kamp (2020): peak 1556 ng/mL at 0 min. The figures are in the control table and the bedside readouts.',
  );
  await page.click('chkClements');
  await page.viewsSettled();
  assert.ok(!(await label()).includes('Clements'), 'a model switched off is not described');
  await page.select('selectLang', 'fr');
  await page.waitFor(async () => (await label()).startsWith('Courbes de concentration plasmatique. Domino (1982) : pic 4209 ng/mL à 0 min.'), 'the French text alternative');
});
