// The app starts in the engine, runs its start-up sequence and shows its document.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Session } from './support/engines.js';
import { AppPage } from './support/page.js';

let session;
let page;

before(async () => {
  session = await Session.start();
  page = new AppPage(session);
  await page.open();
});

after(async () => {
  await session?.stop();
});

test('the window opens on the document and finishes its start-up', async () => {
  assert.equal(await page.driver.getTitle(), 'Dosiris - Simulation Pharmacocinétique');
  assert.equal(await page.text('[data-i18n="app.version"]'), 'v1.0.0 • Dr Velmoray');
  assert.deepEqual(await session.consoleErrors(), []);
});
