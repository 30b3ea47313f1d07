// The CSV report from the running app: the bytes each save path delivers, both buttons alike,
// the rows against the table on screen, and a read-back by Python's csv module.
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import path from 'node:path';
import { ARTIFACT_DIR, REPO_ROOT, Session } from './support/engines.js';
import { AppPage } from './support/page.js';
import { click, type } from './support/input.js';
import { WORKED_EXAMPLE_REPORT } from '../fixtures/workedExampleReport.js';

const DOWNLOAD_DIR = path.join(ARTIFACT_DIR, 'export-downloads');
const READ_CSV = path.join(REPO_ROOT, 'tests/e2e/support/readCsv.py');
const FILE_NAME = /^dosiris_bed_4_reveil_\d{4}(_\d\d){5}\.csv$/;

const WORKED_EXAMPLE = WORKED_EXAMPLE_REPORT;

let session;
let page;
let hasSaveDialog;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function clearDownloads() {
  rmSync(DOWNLOAD_DIR, { recursive: true, force: true });
  mkdirSync(DOWNLOAD_DIR, { recursive: true });
}

function finishedReports() {
  return readdirSync(DOWNLOAD_DIR).filter((name) => name.endsWith('.csv'));
}

// Waits for exactly one finished report in the folder, its size steady.
async function waitForDownload(timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  let lastSize = -1;
  while (Date.now() < deadline) {
    const names = finishedReports();
    if (names.length > 1) throw new Error(`several downloads: ${names.join(', ')}`);
    if (names.length === 1) {
      const file = path.join(DOWNLOAD_DIR, names[0]);
      const size = statSync(file).size;
      if (size > 0 && size === lastSize) return { name: names[0], file, bytes: readFileSync(file) };
      lastSize = size;
    }
    await sleep(100);
  }
  throw new Error(`no download in ${DOWNLOAD_DIR}: ${readdirSync(DOWNLOAD_DIR).join(', ')}`);
}

async function assertNoDownload(waitMs = 1500) {
  await sleep(waitMs);
  assert.deepEqual(readdirSync(DOWNLOAD_DIR), []);
}

// Console warnings of the page, recorded as texts (an error as "name: message").
async function recordWarnings() {
  await page.driver.executeScript(`
    window.__warnings = [];
    const original = console.warn.bind(console);
    console.warn = (...items) => {
      window.__warnings.push(items.map((item) => String(item && item.name ? item.name + ': ' + item.message : item)));
      original(...items);
    };`);
}

// Replaces the page's save dialog by a stand-in: 'write' records what reaches the writable
// stream, 'abort' rejects as a cancelled dialog does, 'fail' rejects with another error, and
// 'none' removes the dialog so the page falls back to its download.
async function stubSaveDialog(mode) {
  await page.driver.executeScript(`
    const mode = arguments[0];
    window.__saves = [];
    window.showSaveFilePicker = mode === 'none' ? undefined : async (options) => {
      const save = { options, chunks: [], closed: false };
      window.__saves.push(save);
      if (mode === 'abort') throw new DOMException('The user aborted a request.', 'AbortError');
      if (mode === 'fail') throw new TypeError('save dialog unavailable');
      return { createWritable: async () => ({
        write: async (chunk) => { save.chunks.push(chunk); },
        close: async () => { save.closed = true; },
      }) };
    };`, mode);
}

async function stubbedSaves() {
  return page.driver.executeScript(`
    return window.__saves.map((s) => ({
      options: s.options,
      closed: s.closed,
      bytes: Array.from(new TextEncoder().encode(s.chunks.join(''))),
    }));`);
}

async function warnings() {
  return page.driver.executeScript('return window.__warnings');
}

// One export through a button, collected from wherever this engine delivers it.
async function exportWith(button) {
  clearDownloads();
  if (hasSaveDialog) {
    await stubSaveDialog('write');
    await click(page, button);
    await page.driver.wait(async () => (await stubbedSaves()).some((s) => s.closed), 10000, 'nothing saved');
    const [save] = await stubbedSaves();
    return { name: save.options.suggestedName, bytes: Buffer.from(save.bytes) };
  }
  await click(page, button);
  const { name, bytes } = await waitForDownload();
  return { name, bytes };
}

async function tableRows() {
  await page.viewsSettled();
  return page.driver.executeScript(
    "return [...document.querySelectorAll('#dataTableBody tr')].map((tr) => [...tr.cells].map((td) => td.textContent))",
  );
}

// A report row as the table shows it: minutes suffixed, an empty bolus and a switched-off
// model as a dash.
function asTableRow(csvRow) {
  const [time, bolus, rate, ...cps] = csvRow.split(',');
  return [`${time} min`, bolus === '0' ? '-' : bolus, rate, ...cps.map((cp) => (cp === 'N/A' ? '-' : cp))];
}

async function setSwitch(id, on) {
  if ((await page.checked(id)) !== on) await click(page, id);
}

before(async () => {
  clearDownloads();
  session = await Session.start({ downloadDir: DOWNLOAD_DIR });
  page = new AppPage(session);
  await page.open({ storage: { dosiris_lang: 'en' } });
  hasSaveDialog = await page.driver.executeScript("return typeof window.showSaveFilePicker === 'function'");
  await recordWarnings();

  await type(page, 'patientName', 'Bed 4 (Réveil)');
  await type(page, 'patientWeight', '70');
  await type(page, 'timerInput', '5', { confirm: true });
  await type(page, 'timespanInput', '2', { confirm: true });
  await type(page, 'bolus_0', '35');
  await type(page, 'rate_1', '0.3');
  await setSwitch('chkDomino', true);
  await setSwitch('chkClements', false);
  await setSwitch('chkKamp', true);
});

after(async () => {
  await session?.stop();
});

test('the save path matches the engine: a dialog in Chromium, none in the WebKit app', () => {
  assert.equal(hasSaveDialog, session.engine === 'chromium');
});

test('both export buttons give the worked example, byte for byte', async () => {
  const side = await exportWith('btnExportCSV');
  const header = await exportWith('btnExportCSVNav');
  assert.equal(side.bytes.toString('utf8'), WORKED_EXAMPLE);
  assert.equal(side.bytes.length, 272);
  assert.deepEqual(header.bytes, side.bytes);
  assert.match(side.name, FILE_NAME);
  assert.match(header.name, FILE_NAME);
  assert.deepEqual(await warnings(), []);
});

test('the data rows are the rows of the table on screen', async () => {
  await setSwitch('chkClements', true);
  try {
    const { bytes } = await exportWith('btnExportCSV');
    const rows = bytes.toString('utf8').split('\n').slice(7, -1);
    assert.deepEqual(rows.map((row) => row.split(',')[4]), ['294', '268', '246']);
    assert.deepEqual(rows.map(asTableRow), await tableRows());
  } finally {
    await setSwitch('chkClements', false);
  }
});

describe('save dialog outcomes', () => {
  const onlyWithDialog = (t) => {
    if (!hasSaveDialog) t.skip('this engine offers no save dialog');
    return !hasSaveDialog;
  };

  test('a confirmed file receives the report through its writable stream', async (t) => {
    if (onlyWithDialog(t)) return;
    clearDownloads();
    await stubSaveDialog('write');
    await click(page, 'btnExportCSV');
    await page.driver.wait(async () => (await stubbedSaves()).some((s) => s.closed), 10000);
    const [save] = await stubbedSaves();
    assert.match(save.options.suggestedName, FILE_NAME);
    assert.deepEqual(save.options.types, [{ description: 'Fichier CSV', accept: { 'text/csv': ['.csv'] } }]);
    assert.equal(Buffer.from(save.bytes).toString('utf8'), WORKED_EXAMPLE);
    await assertNoDownload(500);
  });

  test('a cancelled dialog writes, downloads and logs nothing', async (t) => {
    if (onlyWithDialog(t)) return;
    clearDownloads();
    await stubSaveDialog('abort');
    const before = (await warnings()).length;
    await click(page, 'btnExportCSV');
    await page.driver.wait(async () => (await stubbedSaves()).length === 1, 10000);
    await assertNoDownload();
    assert.deepEqual((await stubbedSaves())[0].bytes, []);
    assert.equal((await warnings()).length, before);
  });

  test('a failing dialog logs the warning and downloads the same bytes', async (t) => {
    if (onlyWithDialog(t)) return;
    clearDownloads();
    await stubSaveDialog('fail');
    const before = (await warnings()).length;
    await click(page, 'btnExportCSV');
    const download = await waitForDownload();
    const logged = (await warnings()).slice(before);
    assert.deepEqual(logged, [['Fallback vers Data URI :', 'TypeError: save dialog unavailable']]);
    assert.match(download.name, FILE_NAME);
    assert.equal(download.bytes.toString('utf8'), WORKED_EXAMPLE);
  });
});

test('without a save dialog the download delivers the same bytes, with no warning', async () => {
  clearDownloads();
  if (hasSaveDialog) await stubSaveDialog('none');
  const before = (await warnings()).length;
  await click(page, 'btnExportCSVNav');
  const download = await waitForDownload();
  assert.match(download.name, FILE_NAME);
  assert.equal(download.bytes.toString('utf8'), WORKED_EXAMPLE);
  assert.equal((await warnings()).length, before);
});

describe('a saved report read back by a CSV reader keeps the typed name as one field', () => {
  const cases = [
    ["O'Brien, Mary-Jane", "O'Brien, Mary-Jane"],
    ['Bed "4"', 'Bed "4"'],
    ['=1+1', "'=1+1"],
  ];
  for (const [name, field] of cases) {
    test(JSON.stringify(name), async () => {
      clearDownloads();
      if (hasSaveDialog) await stubSaveDialog('none');
      await type(page, 'patientName', name);
      try {
        await click(page, 'btnExportCSV');
        const { file } = await waitForDownload();
        const rows = JSON.parse(execFileSync('python3', [READ_CSV, file], { encoding: 'utf8' }));
        assert.deepEqual(rows[1], ['Patient Name:', field]);
        assert.deepEqual(rows[7], ['0', '35', '0', '4209', 'N/A', '1556']);
        assert.equal(rows.length, 10);
      } finally {
        await type(page, 'patientName', 'Bed 4 (Réveil)');
      }
    });
  }
});

test('no console errors', async () => {
  assert.deepEqual(await session.consoleErrors(), []);
});
