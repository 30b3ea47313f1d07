// The first start follows the system language: English for an English system, French for
// every other one. Each case needs its own engine started with that system language.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Session } from './support/engines.js';
import { AppPage } from './support/page.js';
import { APP_VERSION } from '../../frontend/scripts/version.js';

const cases = [
  // [system language, expected language, version-independent text of btnRac, models heading]
  ['en-US', 'en', 'RACEMIC', 'Pharmacokinetic Models'],
  ['de-DE', 'fr', 'RACÉMIQUE', 'Modèles Pharmacocinétiques'],
];

for (const [system, expected, racemic, modelsTitle] of cases) {
  test(`a first start on a ${system} system is in ${expected} and stores "${expected}"`, async () => {
    const session = await Session.start({ systemLanguage: system });
    try {
      const page = new AppPage(session);
      await page.waitReady();
      assert.equal(await page.driver.executeScript('return navigator.language'), system);
      assert.equal(await page.storage('dosiris_lang'), expected);
      assert.equal(await page.rootAttribute('lang'), expected);
      assert.equal(await page.value('selectLang'), expected);
      assert.equal(await page.text('btnRac'), racemic);
      assert.equal(await page.text('[data-i18n="models.title"]'), modelsTitle);
      assert.equal(await page.text('[data-i18n="app.version"]'), `v${APP_VERSION} • Dr Velmoray`);
      // A stored Chinese choice wins over the system language.
      await page.open({ storage: { dosiris_lang: 'cn' } });
      assert.equal(await page.rootAttribute('lang'), 'zh-Hans');
    } finally {
      await session.stop();
    }
  });
}
