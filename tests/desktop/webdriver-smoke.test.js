// The real app driven through WebKitWebDriver: the session opens on the app, the document is
// readable and a screenshot can be taken; downloads land in the test folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { waitUntil } from '../support/wait.js';
import { ARTIFACT_ROOT } from '../support/buildDir.js';
import { startWebKitSession, waitForAppReady } from './support/webkitDriver.js';

const artifacts = path.join(ARTIFACT_ROOT, 'desktop');
const downloads = mkdtempSync(path.join(tmpdir(), 'dosiris-downloads-'));
let session;

test.before(async () => {
  session = await startWebKitSession({ downloadDir: downloads });
});
test.after(async () => {
  await session?.stop();
  rmSync(downloads, { recursive: true, force: true });
});

test('the session shows the app: title, address and a screenshot', async () => {
  const { driver } = session;
  await waitForAppReady(driver);
  assert.match(await driver.getTitle(), /^Dosiris/);
  assert.equal(await driver.getCurrentUrl(), session.appUrl);
  const png = Buffer.from(await driver.takeScreenshot(), 'base64');
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(path.join(artifacts, 'webdriver-smoke.png'), png);
});

test('a data: download is saved into the test folder under its name, replacing an older file', async () => {
  const { driver } = session;
  await waitForAppReady(driver);
  const cases = [
    { name: 'report.csv', content: '\ufeffTitle\nA,B\n1,2\n', existing: null },
    { name: 'report.csv', content: '\ufeffSecond\n', existing: 'older bytes' },
    { name: 'nested/../../escape.csv', content: 'x\n', saved: 'escape.csv' },
  ];
  for (const c of cases) {
    const saved = c.saved ?? c.name;
    if (c.existing) writeFileSync(path.join(downloads, saved), c.existing);
    await driver.executeScript(`
      const link = document.createElement('a');
      link.href = 'data:text/csv;charset=utf-8,' + encodeURIComponent(arguments[1]);
      link.download = arguments[0];
      document.body.append(link);
      link.click();
      link.remove();`, c.name, c.content);
    await waitUntil(() => {
      try {
        return readFileSync(path.join(downloads, saved), 'utf8') === c.content;
      } catch {
        return false;
      }
    }, { timeoutMs: 10000, message: `the download of ${c.name}` });
  }
  // Nothing escaped the folder, and the app is still showing itself.
  assert.ok(readdirSync(downloads).every((name) => !name.includes('/')));
  assert.equal(await driver.getCurrentUrl(), session.appUrl);
});
