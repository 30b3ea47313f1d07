// The CSV report from the running app: the bytes each save path delivers, both buttons alike,
// the rows against the table on screen, and a read-back by Python's csv module.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import path from 'node:path';
import { ARTIFACT_DIR, REPO_ROOT } from './support/engines.js';
import { sessionPerFile } from './support/perFile.js';
import { waitUntil } from '../support/wait.js';
import { WORKED_EXAMPLE_REPORT } from '../fixtures/workedExampleReport.js';

const DOWNLOAD_DIR = path.join(ARTIFACT_DIR, 'export-downloads');
const READ_CSV = path.join(REPO_ROOT, 'tests/e2e/support/readCsv.py');
const FILE_NAME = /^dosiris_bed_4_reveil_\d{4}(_\d\d){5}\.csv$/;

const WORKED_EXAMPLE = WORKED_EXAMPLE_REPORT;

let hasSaveDialog;

function clearDownloads() {
  rmSync(DOWNLOAD_DIR, { recursive: true, force: true });
  mkdirSync(DOWNLOAD_DIR, { recursive: true });
}

function finishedReports() {
  return readdirSync(DOWNLOAD_DIR).filter((name) => name.endsWith('.csv'));
}

// Waits for exactly one finished report in the folder, its size steady.
async function waitForDownload(timeoutMs = 15000) {
  let lastSize = -1;
  let found;
  await waitUntil(() => {
    const names = finishedReports();
    if (names.length > 1) throw new Error(`several downloads: ${names.join(', ')}`);
    if (names.length !== 1) return false;
    const file = path.join(DOWNLOAD_DIR, names[0]);
    const size = statSync(file).size;
    const steady = size > 0 && size === lastSize;
    lastSize = size;
    if (steady) found = { name: names[0], file, bytes: readFileSync(file) };
    return steady;
  }, { timeoutMs, intervalMs: 100, message: () => `a download in ${DOWNLOAD_DIR} (${readdirSync(DOWNLOAD_DIR).join(', ')})` });
  return found;
}

// The browser saves downloads in the order they start: once a marker download started after
// the action has arrived, any download the action started would be there too.
const ORDER_MARKER = 'zz-order-marker.txt';

async function assertNoDownload() {
  // Clicked like a button, so that the browser lets it download as it does the report.
  await page.driver.executeScript(`
    const link = document.createElement('a');
    link.id = 'orderMarker';
    link.href = 'data:text/plain,marker';
    link.download = arguments[0];
    link.textContent = 'marker';
    link.style.cssText = 'position: fixed; left: 0; bottom: 0; z-index: 2147483647; padding: 8px; background: #fff';
    document.body.append(link);`, ORDER_MARKER);
  try {
    await page.click('orderMarker');
    await waitUntil(() => readdirSync(DOWNLOAD_DIR).includes(ORDER_MARKER), { timeoutMs: 15000, message: 'the order marker download' });
  } finally {
    await page.driver.executeScript("document.getElementById('orderMarker')?.remove()");
  }
  assert.deepEqual(readdirSync(DOWNLOAD_DIR), [ORDER_MARKER]);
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

// Clears the download folder, stands `mode` in for the save dialog (see stubSaveDialog) and
// clicks an export button; returns how many warnings had been logged before the click.
async function exportThrough(mode, button = 'btnExportCSV') {
  clearDownloads();
  await stubSaveDialog(mode);
  const before = (await warnings()).length;
  await page.click(button);
  return before;
}

// One export through a button, collected from wherever this engine delivers it.
async function exportWith(button) {
  clearDownloads();
  if (hasSaveDialog) {
    await exportThrough('write', button);
    await page.waitFor(async () => (await stubbedSaves()).some((s) => s.closed), 'the report saved');
    const [save] = await stubbedSaves();
    return { name: save.options.suggestedName, bytes: Buffer.from(save.bytes) };
  }
  await page.click(button);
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
  if ((await page.checked(id)) !== on) await page.click(id);
}

clearDownloads();
const page = sessionPerFile({
  sessionOptions: { downloadDir: DOWNLOAD_DIR },
  openFirst: { dosiris_lang: 'en' },
  prepare: async () => {
    hasSaveDialog = await page.driver.executeScript("return typeof window.showSaveFilePicker === 'function'");
    await recordWarnings();

    await page.type('patientName', 'Bed 4 (Réveil)');
    await page.type('patientWeight', '70');
    await page.type('timerInput', '5', { confirm: true });
    await page.type('timespanInput', '2', { confirm: true });
    await page.type('bolus_0', '35');
    await page.type('rate_1', '0.3');
    await setSwitch('chkDomino', true);
    await setSwitch('chkClements', false);
    await setSwitch('chkKamp', true);
  },
});

test('the save path matches the engine: a dialog in Chromium, none in the WebKit app', () => {
  assert.equal(hasSaveDialog, page.session.engine === 'chromium');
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
    await exportThrough('write');
    await page.waitFor(async () => (await stubbedSaves()).some((s) => s.closed), 'the report saved');
    const [save] = await stubbedSaves();
    assert.match(save.options.suggestedName, FILE_NAME);
    assert.deepEqual(save.options.types, [{ description: 'Fichier CSV', accept: { 'text/csv': ['.csv'] } }]);
    assert.equal(Buffer.from(save.bytes).toString('utf8'), WORKED_EXAMPLE);
    await assertNoDownload();
  });

  test('a cancelled dialog writes, downloads and logs nothing', async (t) => {
    if (onlyWithDialog(t)) return;
    const before = await exportThrough('abort');
    await page.waitFor(async () => (await stubbedSaves()).length === 1, 'the save dialog asked');
    await assertNoDownload();
    assert.deepEqual((await stubbedSaves())[0].bytes, []);
    assert.equal((await warnings()).length, before);
  });

  test('a failing dialog logs the warning and downloads the same bytes', async (t) => {
    if (onlyWithDialog(t)) return;
    const before = await exportThrough('fail');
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
  await page.click('btnExportCSVNav');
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
      await page.type('patientName', name);
      try {
        await page.click('btnExportCSV');
        const { file } = await waitForDownload();
        const rows = JSON.parse(execFileSync('python3', [READ_CSV, file], { encoding: 'utf8' }));
        assert.deepEqual(rows[1], ['Patient Name:', field]);
        assert.deepEqual(rows[7], ['0', '35', '0', '4209', 'N/A', '1556']);
        assert.equal(rows.length, 10);
      } finally {
        await page.type('patientName', 'Bed 4 (Réveil)');
      }
    });
  }
});

test('no console errors', async () => {
  assert.deepEqual(await page.session.consoleErrors(), []);
});
