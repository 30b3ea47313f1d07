// The shipped download path: a download started by the page opens the native save dialog
// (never a silent save), which proposes the page's file name, asks before replacing a file,
// and writes nothing when cancelled. Driven with xdotool under Xvfb.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { scriptResult, startApp } from '../support/appScript.js';
import { scratchProfile } from '../support/profile.js';
import { becomesTrue } from '../support/wait.js';
import { findWindow, visibleWindows, waitForGone, waitForWindow, xdotool } from './support/windows.js';

const listing = (dir) => readdirSync(dir, { recursive: true }).sort();

// Starts the app, has the page download `content` as `name`, and hands the dialog to `act`.
// `done(files)` says when the outcome is there (the file written); an outcome that writes
// nothing is there once the dialog has gone.
async function downloadThroughDialog({ name, content, existing, act, done = () => true }) {
  const { dir, env, remove } = scratchProfile('dosiris-desktop-');
  const home = path.join(dir, 'home'); // only what the dialog writes lands here
  mkdirSync(home);
  env.HOME = home;
  if (existing !== undefined) writeFileSync(path.join(home, name), existing);
  const script = `
    const link = document.createElement('a');
    link.href = 'data:text/csv;charset=utf-8,' + encodeURIComponent(${JSON.stringify(content)});
    link.download = ${JSON.stringify(name)};
    document.body.append(link);
    link.click();
    link.remove();
    return true;`;
  // The dialog's buttons are found by their mnemonics, which are those of the English texts.
  const host = startApp({ env: { ...env, LANGUAGE: 'en' }, script });
  const files = () => Object.fromEntries(listing(home).map((f) => [f, readFileSync(path.join(home, f), 'utf8')]));
  try {
    const main = await findWindow(host.pid);
    const before = listing(home);
    await scriptResult(host);
    const chooser = await waitForWindow(host.pid, (w) => w.name === 'Dosiris' && w.id !== main, 'the save dialog');
    await act({ pid: host.pid, chooser, main });
    await becomesTrue(() => done(files()), { timeoutMs: 10000, intervalMs: 100 });
    const stillRunning = !host.exited;
    const { code } = await host.stop();
    return { before, after: listing(home), files: files(), code, stillRunning };
  } finally {
    await host.stop({ graceMs: 1000 });
    remove();
  }
}

// A key sent while the dialog is still settling can be lost on a loaded machine: press again
// until the dialog (or what it opened) reacts. The wait before pressing again is long, since a
// second Return that reaches a confirmation opened slowly by the first would answer it.
async function pressUntil(pid, windowId, key, reacted) {
  for (let attempt = 0; attempt < 5; attempt++) {
    // No window manager here: give the dialog the input focus, then type as a keyboard would.
    try {
      await xdotool('windowfocus', windowId);
      await xdotool('key', key);
    } catch {
      // the window went away meanwhile: the previous press took effect
    }
    if (await becomesTrue(async () => reacted(await visibleWindows(pid)), { timeoutMs: 4000, intervalMs: 100 })) return;
  }
  throw new Error(`the dialog did not react to ${key}`);
}

const chooserGone = (chooser) => (windows) => !windows.some((w) => w.id === chooser.id);
const accept = ({ pid, chooser }) => pressUntil(pid, chooser.id, 'Return', chooserGone(chooser));
const cancel = ({ pid, chooser }) => pressUntil(pid, chooser.id, 'Escape', chooserGone(chooser));
const isConfirmation = (w) => w.name === '' && !w.popup && w.height < 300 && w.width > 200;

// GTK asks in a small untitled dialog with the buttons "_Cancel" and "_Replace": each is
// pressed through its mnemonic, Alt+C or Alt+R, wherever the dialog lays it out.
async function answerReplace({ pid, chooser }, replace) {
  await pressUntil(pid, chooser.id, 'Return', (windows) => windows.some(isConfirmation));
  const confirm = await waitForWindow(pid, isConfirmation, 'the replace confirmation');
  if (replace) {
    await pressUntil(pid, confirm.id, 'alt+r', (windows) => !windows.some((w) => w.id === confirm.id || w.id === chooser.id));
    return;
  }
  await pressUntil(pid, confirm.id, 'alt+c', (windows) => !windows.some((w) => w.id === confirm.id));
  await waitForGone(pid, confirm.id);
  await cancel({ pid, chooser });
}

const report = '\ufeffRapport\nTemps,Domino\n0,0\n';

test('accepting the proposed name saves the bytes there', async () => {
  const r = await downloadThroughDialog({
    name: 'Dosiris_Test.csv', content: report, act: accept,
    done: (files) => files['Dosiris_Test.csv'] === report,
  });
  assert.ok(r.after.includes('Dosiris_Test.csv'));
  assert.equal(r.files['Dosiris_Test.csv'], report);
  assert.ok(r.stillRunning);
  assert.equal(r.code, 0);
});

test('replacing an existing file only after confirming, and keeping it when refused', async () => {
  const cases = [
    { replace: true, expected: report },
    { replace: false, expected: 'older report\n' },
  ];
  for (const c of cases) {
    const r = await downloadThroughDialog({
      name: 'rapport.csv', content: report, existing: 'older report\n',
      act: (ctx) => answerReplace(ctx, c.replace),
      done: (files) => files['rapport.csv'] === c.expected,
    });
    assert.equal(r.files['rapport.csv'], c.expected, `replace: ${c.replace}`);
    assert.deepEqual(r.after, r.before, 'no other file appears');
  }
});

test('cancelling the dialog writes nothing and the app goes on', async () => {
  const r = await downloadThroughDialog({
    name: 'rapport.csv', content: report,
    act: cancel,
  });
  assert.deepEqual(r.after, r.before);
  assert.ok(r.stillRunning);
  assert.equal(r.code, 0);
});

test('a download that cannot be written is reported in a dialog, and the app goes on', async () => {
  const { dir, env, remove } = scratchProfile('dosiris-desktop-');
  const script = `
    const link = document.createElement('a');
    link.href = 'data:text/csv;charset=utf-8,x';
    link.download = 'rapport.csv';
    document.body.append(link);
    link.click();
    link.remove();
    return true;`;
  const host = startApp({
    env: { ...env, LANGUAGE: 'en', DOSIRIS_TEST_DOWNLOAD_DIR: path.join(dir, 'missing', 'folder') },
    script,
  });
  try {
    const main = await findWindow(host.pid);
    await scriptResult(host);
    const alert = await waitForWindow(host.pid, (w) => w.name === 'Dosiris' && w.id !== main, 'the failure dialog');
    assert.ok(alert.height < 300);
    assert.match(await host.waitForLine(/download failed: /), /download failed: /);
    assert.equal(host.exited, false);
  } finally {
    await host.stop();
    remove();
  }
});
