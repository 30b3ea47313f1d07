// The shipped app prints through GTK's own print dialog, as a user does: Ctrl+P, "Print to File"
// with a file name in the test's folder, then Print, with real X keys (xdotool). The PDF holds the
// report (title, patient, the three models, the readouts) with the same text on as many pages as
// the test build's printer gives for the same plan.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { AUTOMATION_BINARY, SHIPPED_BINARY, scriptResult, withPageWaits } from '../support/appScript.js';
import { startProcess } from '../support/childProcess.js';
import { profilesForFile } from '../support/profile.js';
import { ARTIFACT_ROOT } from '../support/buildDir.js';
import { becomesTrue, waitUntil } from '../support/wait.js';
import { findWindow, visibleWindows, waitForWindow, xdotool } from './support/windows.js';

const run = promisify(execFile);
const profile = profilesForFile('dosiris-print-dialog-');
const fr = JSON.parse(readFileSync(new URL('../../frontend/locales/fr.json', import.meta.url), 'utf8'));
const MODELS = ['Domino (1982)', 'Clements (1981)', 'Kamp (2020)'];
const PATIENT = 'Bed 4 Anna';

const PLAN = {
  format: 'dosiris-plan',
  version: 1,
  patient: { name: PATIENT, weight: '72.5' },
  infusionUnit: 'mg_h',
  mode: 'RACEMIQUE',
  timeline: { interval: 10, count: 6 },
  models: { domino: true, clements: true, kamp: true },
  entries: [{ time: 0, bolusMg: 35 }],
};

// A scratch profile whose home is the test's own folder, with the plan file in it.
function setUp() {
  const { dir, env } = profile();
  const planFile = path.join(dir, 'bolus.dosiris');
  writeFileSync(planFile, JSON.stringify(PLAN));
  // GTK's dialogs in English, whose window titles and mnemonics the keys below rely on.
  return { dir, planFile, env: { ...process.env, ...env, HOME: dir, LANGUAGE: 'en' } };
}

async function pdfText(file) {
  const { stdout } = await run('pdftotext', [file, '-']);
  // The report's date is the minute it was printed.
  return stdout.replace(/\d{4}-\d{2}-\d{2} \d{2}:\d{2}/g, '<date>');
}

async function pdfPages(file) {
  const { stdout } = await run('pdfinfo', [file]);
  return Number(stdout.match(/^Pages:\s+(\d+)/m)[1]);
}

const sizeSettled = async (file) => {
  if (!existsSync(file)) return false;
  const before = statSync(file).size;
  await new Promise((resolve) => setTimeout(resolve, 200));
  return before > 0 && statSync(file).size === before;
};

// Presses `key` in `windowId` until `reacted` holds: a key sent while a window still settles can
// be lost on a loaded machine. There is no window manager: the window is given the focus first.
async function pressUntil(windowId, key, reacted, what) {
  for (let attempt = 0; attempt < 5; attempt++) {
    try {
      await xdotool('windowfocus', '--sync', windowId);
      await xdotool('key', '--clearmodifiers', key);
    } catch {
      // the window went away meanwhile: the previous press took effect
    }
    if (await becomesTrue(reacted, { timeoutMs: 4000, intervalMs: 100 })) return;
  }
  throw new Error(`no reaction to ${key}: ${what}`);
}

const windowNamed = (pid, name) => async () => (await visibleWindows(pid)).find((w) => w.name === name);

// Prints `app`'s report through the dialog into `output`.
async function useDialog(app, output) {
  const main = await findWindow(app.pid);
  // Ctrl+P is the page's: it is taken once start-up has wired the page, with the plan opened.
  await pressUntil(main, 'ctrl+p', windowNamed(app.pid, 'Print'), 'the print dialog');
  const dialog = (await waitForWindow(app.pid, (w) => w.name === 'Print', 'the print dialog')).id;
  // The printer list has the focus: the first printer is GTK's "Print to File", whose file
  // button comes next in the focus order and opens a file chooser.
  await xdotool('windowfocus', '--sync', dialog);
  await xdotool('key', 'Down');
  await xdotool('key', 'Tab');
  await pressUntil(dialog, 'space', windowNamed(app.pid, 'Select a filename'), 'the file chooser');
  const chooser = (await waitForWindow(app.pid, (w) => w.name === 'Select a filename', 'the file chooser')).id;
  await xdotool('windowfocus', '--sync', chooser);
  await xdotool('key', 'ctrl+a');
  await xdotool('type', '--delay', '10', output);
  await pressUntil(chooser, 'Return', async () => !(await windowNamed(app.pid, 'Select a filename')()), 'the file name');
  await pressUntil(dialog, 'alt+p', async () => !(await windowNamed(app.pid, 'Print')()), 'the Print button');
}

async function printThroughDialog({ planFile, env, dir }) {
  const output = path.join(dir, 'report.pdf');
  const app = startProcess(SHIPPED_BINARY, [planFile], { env });
  try {
    await useDialog(app, output);
    await waitUntil(() => sizeSettled(output), { timeoutMs: 30000, intervalMs: 200, message: `the printed file ${output}` });
    return output;
  } finally {
    await app.stop({ graceMs: 2000 });
  }
}

async function printWithTestPrinter({ planFile, env, dir }) {
  const output = path.join(dir, 'test-printer.pdf');
  const script = withPageWaits("await untilAppReady(); document.getElementById('btnPrint').click(); return true;");
  const app = startProcess(AUTOMATION_BINARY, [planFile], { env: { ...env, DOSIRIS_TEST_PRINT_PDF: output, DOSIRIS_TEST_SCRIPT: script } });
  try {
    await scriptResult(app);
    await waitUntil(() => existsSync(output) || existsSync(`${output}.failed`), { timeoutMs: 30000, message: output });
    assert.ok(!existsSync(`${output}.failed`), `the test printer failed: ${existsSync(`${output}.failed`) && readFileSync(`${output}.failed`, 'utf8')}`);
    return output;
  } finally {
    await app.stop({ graceMs: 2000 });
  }
}

test('GTK\'s print dialog prints the report the test printer prints, text and pages', { timeout: 180000 }, async () => {
  const setup = setUp();
  const dialogPdf = await printThroughDialog(setup);
  const printerPdf = await printWithTestPrinter(setup);
  // Kept for a person to look at.
  mkdirSync(path.join(ARTIFACT_ROOT, 'desktop'), { recursive: true });
  copyFileSync(dialogPdf, path.join(ARTIFACT_ROOT, 'desktop', 'print-dialog.pdf'));
  const text = await pdfText(dialogPdf);

  for (const expected of ['Dosiris', fr.print.report_title, PATIENT, ...MODELS, fr.readouts.title]) {
    assert.ok(text.includes(expected), `the printed report lacks "${expected}"; its text:\n${text}`);
  }
  // Each model's readouts: its peak in the readout table.
  for (const model of MODELS) assert.match(text, new RegExp(`${model.replace(/[()]/g, '\\$&')}\\s+\\d+ ng/mL`), model);

  const pages = await pdfPages(dialogPdf);
  const printerPages = await pdfPages(printerPdf);
  assert.ok(pages >= printerPages, `${pages} pages through the dialog, ${printerPages} from the test printer`);
  assert.equal(text, await pdfText(printerPdf));
});

// A file that cannot be written fails the print: the page says so. The test build takes the same
// dialog when it is given no file to print into, and its script reads the page.
test('a print that fails through the dialog is told in the page', { timeout: 120000 }, async () => {
  const { planFile, env } = setUp();
  const script = withPageWaits(`
    await untilAppReady();
    const line = document.getElementById('printStatus');
    await until(() => !line.hidden, 'the print failure line', 90000);
    return { text: line.textContent, role: line.getAttribute('role') };`);
  const app = startProcess(AUTOMATION_BINARY, [planFile], { env: { ...env, DOSIRIS_TEST_SCRIPT: script } });
  try {
    // No file can be made in /proc, even by root.
    await useDialog(app, '/proc/report.pdf');
    assert.deepEqual(await scriptResult(app, 90000), { text: fr.print.failed, role: 'alert' });
  } finally {
    await app.stop({ graceMs: 2000 });
  }
});
