// Closing the window with a plan not saved asks first, natively: "go back to the plan" keeps the
// app open, "close without saving" ends it with status 0. Typed through the X display, as the
// page asks only after real input. Driven with xdotool under Xvfb; the question's buttons are
// found by their mnemonics and read over AT-SPI (support/atspi_tree.py) as a screen reader reads
// them. The question speaks the page's language, whatever the system's, and Save writes the plan
// before the window closes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { scriptResult, startApp } from '../support/appScript.js';
import { scratchProfile } from '../support/profile.js';
import { becomesTrue } from '../support/wait.js';
import { closeWindowLikeWindowManager, findWindow, visibleWindows, waitForWindow, xdotool } from './support/windows.js';

const profiles = [];
test.after(() => { for (const p of profiles) p.remove(); });

// The page says where the patient name field is (in the window's own pixels), then when the
// click has focused it, and its result comes once the typed text has arrived.
// `busy`: the page then keeps its main thread busy most of the time, as a long drawing on a slow
// machine does. `lang`: the page's language, chosen first with its selector.
const TYPE_INTO_NAME = (text, busy, lang) => `
  await untilAppReady();
  const select = document.getElementById('selectLang');
  select.value = ${JSON.stringify(lang)};
  select.dispatchEvent(new Event('change', { bubbles: true }));
  await until(() => document.documentElement.lang === ${JSON.stringify(lang === 'cn' ? 'zh-Hans' : lang)}, 'the page in its language');
  const field = document.getElementById('patientName');
  const box = field.getBoundingClientRect();
  console.log('name-field-centre ' + Math.round(box.x + box.width / 2) + ' ' + Math.round(box.y + box.height / 2));
  await until(() => document.activeElement === field, 'the click on the name field');
  console.log('name-field-focused');
  await until(() => field.value === ${JSON.stringify(text)}, 'the typed name');
  if (${busy}) setInterval(() => { const end = performance.now() + 400; while (performance.now() < end); }, 420);
  return field.value;`;

// The page in English unless `lang` says otherwise; the system in English.
async function startTyped(text, { busy = false, lang = 'en', env = {} } = {}) {
  const profile = scratchProfile('dosiris-unsaved-');
  profiles.push(profile);
  const host = startApp({ env: { ...profile.env, LANGUAGE: 'en', ...env }, script: TYPE_INTO_NAME(text, busy, lang) });
  const main = await findWindow(host.pid);
  const [, x, y] = (await host.waitForLine(/name-field-centre (\d+) (\d+)/, 30000)).match(/name-field-centre (\d+) (\d+)/);
  await xdotool('windowfocus', '--sync', main);
  await xdotool('mousemove', '--window', main, x, y, 'click', '1');
  await host.waitForLine(/name-field-focused/, 10000);
  await xdotool('type', '--delay', '20', text);
  assert.equal(await scriptResult(host), text);
  return { host, main };
}

const isQuestion = (main) => (w) => w.id !== main && w.name === 'Dosiris' && w.height < 400;

// Closes like a window manager and waits for the question; a close the page is still busy
// with may take a moment, so the close is repeated until the question is there.
async function askToClose(host, main) {
  for (let attempt = 0; attempt < 5; attempt++) {
    await closeWindowLikeWindowManager(main);
    if (await becomesTrue(async () => (await visibleWindows(host.pid)).some(isQuestion(main)), { timeoutMs: 3000, intervalMs: 100 })) {
      return waitForWindow(host.pid, isQuestion(main), 'the question before closing');
    }
    assert.equal(host.exited, false, 'the app closed without asking');
  }
  throw new Error('no question before closing');
}

async function answer(host, question, key, reacted) {
  for (let attempt = 0; attempt < 6; attempt++) {
    try {
      await xdotool('windowfocus', question.id);
      await xdotool('key', key);
    } catch {
      // gone meanwhile: the previous press took effect
    }
    if (await becomesTrue(reacted, { timeoutMs: 1000, intervalMs: 100 })) return;
  }
  throw new Error(`the question did not react to ${key}`);
}

test('a typed plan asks before closing: go back keeps it, close without saving ends with status 0', async () => {
  const { host, main } = await startTyped('Bed 4');
  try {
    let question = await askToClose(host, main);
    await answer(host, question, 'alt+g', async () => !(await visibleWindows(host.pid)).some((w) => w.id === question.id));
    assert.equal(host.exited, false);
    assert.ok((await visibleWindows(host.pid)).some((w) => w.id === main), 'the plan is still on screen');

    question = await askToClose(host, main);
    await answer(host, question, 'alt+c', () => host.exited);
    const { code } = await host.exit;
    assert.equal(code, 0);
  } finally {
    await host.stop({ graceMs: 1000 });
  }
});

// WebKit's own close gives a page 50 ms to answer its before-unload check and then closes it
// anyway: a busy page must still be asked.
test('a typed plan in a busy page still asks before closing', async () => {
  const { host, main } = await startTyped('Bed 6', { busy: true });
  try {
    const question = await askToClose(host, main);
    await answer(host, question, 'alt+c', () => host.exited);
    assert.equal((await host.exit).code, 0);
  } finally {
    await host.stop({ graceMs: 1000 });
  }
});

test('SIGTERM ends a typed plan at once, without asking', async () => {
  const { host } = await startTyped('Bed 5');
  try {
    host.child.kill('SIGTERM');
    assert.ok(await becomesTrue(() => host.exited, { timeoutMs: 5000 }), 'the process ended');
    assert.equal((await host.exit).code, 0);
  } finally {
    await host.stop({ graceMs: 1000 });
  }
});

// The names of every node of the process's accessibility tree, as Orca reads them.
async function accessibleNames(pid) {
  const helper = path.join(path.dirname(new URL(import.meta.url).pathname), 'support', 'atspi_tree.py');
  const { stdout } = await promisify(execFile)('/usr/bin/python3', [helper, '--pid', String(pid)], { maxBuffer: 64 * 1024 * 1024, timeout: 60000 });
  const names = [];
  const walk = (node) => {
    if (node.name) names.push(node.name);
    for (const child of node.children ?? []) walk(child);
  };
  for (const app of JSON.parse(stdout)) walk(app);
  return names;
}

// The system speaks English; the page was switched to French or Chinese. The question speaks the
// page's language and offers Save, which writes the plan (into the test build's download folder,
// where a user gets the save dialog) and then closes the window.
test('the close question speaks the page language, French or Chinese, and Save writes the plan before closing', async () => {
  const cases = [
    { lang: 'fr', asked: 'Fermer sans enregistrer le plan ?', buttons: ['Revenir au plan', 'Fermer sans enregistrer', 'Enregistrer le plan'], save: 'alt+e' },
    { lang: 'cn', asked: '不保存方案就关闭？', buttons: ['返回方案(G)', '不保存并关闭(C)', '保存方案(S)'], save: 'alt+s' },
  ];
  for (const { lang, asked, buttons, save } of cases) {
    const downloads = mkdtempSync(path.join(tmpdir(), 'dosiris-close-save-'));
    const name = `Lit ${lang}`;
    const { host, main } = await startTyped(name, { lang, env: { DOSIRIS_TEST_DOWNLOAD_DIR: downloads } });
    try {
      const question = await askToClose(host, main);
      let names = [];
      const read = await becomesTrue(async () => {
        names = await accessibleNames(host.pid);
        return names.includes(asked);
      }, { timeoutMs: 20000, intervalMs: 500 });
      assert.ok(read, `${lang}: the question "${asked}" among ${JSON.stringify(names)}`);
      for (const button of buttons) assert.ok(names.includes(button), `${lang}: the button "${button}" among ${JSON.stringify(names)}`);
      assert.ok(!names.includes('Close without saving the plan?'), `${lang}: no English question`);

      await answer(host, question, save, () => host.exited);
      assert.equal((await host.exit).code, 0, lang);
      const files = readdirSync(downloads).filter((file) => file.endsWith('.dosiris'));
      assert.equal(files.length, 1, `${lang}: one plan written`);
      assert.equal(JSON.parse(readFileSync(path.join(downloads, files[0]), 'utf8')).patient.name, name, lang);
    } finally {
      await host.stop({ graceMs: 1000 });
      rmSync(downloads, { recursive: true, force: true });
    }
  }
});
