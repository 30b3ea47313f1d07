// The app starts in the engine, runs its start-up sequence and shows its document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile } from './support/perFile.js';
import { APP_VERSION } from '../../frontend/scripts/version.js';

const page = sessionPerFile({ openFirst: true });

test('the window opens on the document and finishes its start-up', async () => {
  assert.equal(await page.driver.getTitle(), 'Dosiris - Simulation Pharmacocinétique');
  assert.equal(await page.text('[data-i18n="app.version"]'), `v${APP_VERSION} • Dr Velmoray`);
  assert.deepEqual(await page.session.consoleErrors(), []);
});
