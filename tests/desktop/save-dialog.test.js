// The shipped download path: a download started by the page opens the native save dialog
// (never a silent save), which proposes the page's file name, asks before replacing a file,
// and writes nothing when cancelled. Driven with xdotool under Xvfb.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { AUTOMATION, findWindow, scratchProfile, sleep, startHost } from './support/hostProcess.js';

const run = promisify(execFile);
const xdotool = (...args) => run('xdotool', args);

async function visibleWindows(pid) {
  try {
    const { stdout } = await xdotool('search', '--onlyvisible', '--pid', String(pid), '--name', '');
    const ids = stdout.trim().split('\n').filter(Boolean);
    const windows = [];
    for (const id of ids) {
      const { stdout: info } = await run('xwininfo', ['-id', id]);
      const name = (info.match(/xwininfo: Window id: \S+ (?:"(.*)"|\(has no name\))/) ?? [])[1] ?? '';
      const height = Number(info.match(/Height:\s+(\d+)/)[1]);
      const width = Number(info.match(/Width:\s+(\d+)/)[1]);
      if (height > 1) windows.push({ id, name, width, height });
    }
    return windows;
  } catch {
    return [];
  }
}

async function waitForWindow(pid, predicate, what) {
  for (let i = 0; i < 200; i++) {
    const found = (await visibleWindows(pid)).find(predicate);
    if (found) return found;
    await sleep(100);
  }
  throw new Error(`no ${what} appeared`);
}

async function waitForGone(pid, id) {
  for (let i = 0; i < 100; i++) {
    if (!(await visibleWindows(pid)).some((w) => w.id === id)) return;
    await sleep(100);
  }
  throw new Error(`window ${id} stayed`);
}

const listing = (dir) => readdirSync(dir, { recursive: true }).sort();

// Starts the app, has the page download `content` as `name`, and hands the dialog to `act`.
async function downloadThroughDialog({ name, content, existing, act }) {
  const { dir, env } = scratchProfile();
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
  const host = startHost(AUTOMATION, { env: { ...env, DOSIRIS_TEST_SCRIPT: script } });
  try {
    const main = await findWindow(host.child.pid);
    const before = listing(home);
    await host.scriptResult(30000);
    const chooser = await waitForWindow(host.child.pid, (w) => w.name === 'Dosiris' && w.id !== main, 'save dialog');
    await sleep(500); // the dialog takes its focus
    await act({ pid: host.child.pid, chooser, main });
    await sleep(1500);
    const stillRunning = !host.exited;
    host.kill();
    const { code } = await host.exit;
    const files = Object.fromEntries(listing(home).map((f) => [f, readFileSync(path.join(home, f), 'utf8')]));
    return { before, after: listing(home), files, code, stillRunning };
  } finally {
    host.kill('SIGKILL');
    rmSync(dir, { recursive: true, force: true });
  }
}

// A key sent while the dialog is still settling can be lost on a loaded machine: press again
// until the dialog (or what it opened) reacts.
async function pressUntil(pid, windowId, key, reacted) {
  for (let attempt = 0; attempt < 6; attempt++) {
    // No window manager here: give the dialog the input focus, then type as a keyboard would.
    await xdotool('windowfocus', windowId);
    await xdotool('key', key);
    for (let i = 0; i < 10; i++) {
      await sleep(100);
      if (await reacted(await visibleWindows(pid))) return;
    }
  }
  throw new Error(`the dialog did not react to ${key}`);
}

const chooserGone = (chooser) => (windows) => !windows.some((w) => w.id === chooser.id);
const accept = ({ pid, chooser }) => pressUntil(pid, chooser.id, 'Return', chooserGone(chooser));
const cancel = ({ pid, chooser }) => pressUntil(pid, chooser.id, 'Escape', chooserGone(chooser));
const isConfirmation = (w) => w.name === '' && w.height < 300 && w.width > 200;

async function answerReplace({ pid, chooser }, replace) {
  await pressUntil(pid, chooser.id, 'Return', (windows) => windows.some(isConfirmation));
  const confirm = await waitForWindow(pid, isConfirmation, 'replace confirmation');
  // Cancel on the left half, Replace on the right half of the button row.
  const x = Math.round(confirm.width * (replace ? 0.75 : 0.25));
  await xdotool('mousemove', '--window', confirm.id, String(x), String(confirm.height - 16));
  await xdotool('click', '1');
  if (!replace) {
    await waitForGone(pid, confirm.id);
    await cancel({ pid, chooser });
  }
}

const report = '\ufeffRapport\nTemps,Domino\n0,0\n';

test('accepting the proposed name saves the bytes there', async () => {
  const r = await downloadThroughDialog({ name: 'Dosiris_Test.csv', content: report, act: accept });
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
  const { dir, env } = scratchProfile();
  const script = `
    const link = document.createElement('a');
    link.href = 'data:text/csv;charset=utf-8,x';
    link.download = 'rapport.csv';
    document.body.append(link);
    link.click();
    link.remove();
    return true;`;
  const host = startHost(AUTOMATION, {
    env: { ...env, LANGUAGE: 'en', DOSIRIS_TEST_DOWNLOAD_DIR: path.join(dir, 'missing', 'folder'), DOSIRIS_TEST_SCRIPT: script },
  });
  try {
    const main = await findWindow(host.child.pid);
    await host.scriptResult(30000);
    const alert = await waitForWindow(host.child.pid, (w) => w.name === 'Dosiris' && w.id !== main, 'failure dialog');
    assert.ok(alert.height < 300);
    assert.match(host.stderr.join('\n'), /download failed: /);
    assert.equal(host.exited, false);
  } finally {
    host.kill();
    await host.exit;
    rmSync(dir, { recursive: true, force: true });
  }
});
