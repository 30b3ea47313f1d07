// The printed report from the running app, read back from the PDF: header facts, zone names,
// entries, the models' references and the disclaimer in the current language, the control
// table's header row on every later page, and nothing of the window's buttons. WebKit prints
// through the test build's print-to-file option (the Print button, and Ctrl+P); Chromium through
// WebDriver's print command after the page's "beforeprint". Page images are kept as artifacts.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { ARTIFACT_DIR, ENGINE } from './support/engines.js';
import { sessionPerFile } from './support/perFile.js';
import { waitUntil } from '../support/wait.js';
import { APP_VERSION, processTimelineEvents, generateSimulationData, PK_MODELS } from '../../frontend/scripts/engine/pkCore.js';
import { tableRows } from '../../frontend/scripts/format/tableRows.js';
import { buildTimelineInputs } from '../../frontend/scripts/state/simulationState.js';
import { MODEL_SOURCES } from '../../frontend/scripts/engine/modelSources.js';
import { TABLE_ROWS_PER_PAGE } from '../../frontend/scripts/print/printEntries.js';
import { KAMP_35_MG_READOUTS } from '../fixtures/kampBolusReadouts.js';

const PRINT_DIR = path.join(ARTIFACT_DIR, 'print');
// The test build writes every print here once it is complete.
const PRINTED_PDF = path.join(PRINT_DIR, 'printed.pdf');
if (ENGINE === 'webkit') process.env.DOSIRIS_TEST_PRINT_PDF = PRINTED_PDF;

const catalogue = (lang) => JSON.parse(readFileSync(new URL(`../../frontend/locales/${lang}.json`, import.meta.url), 'utf8'));

// The largest grid, so that the control table runs over many pages.
const INTERVAL = 5;
const COUNT = 500;
const WEIGHT = '72.5';
const CASES = [
  { lang: 'fr', name: 'Lit 4 (Réveil)', mode: 'ESKETAMINE', via: 'button' },
  { lang: 'en', name: 'Bed 7 Smith', mode: 'RACEMIQUE', via: 'button' },
  { lang: 'cn', name: '张三', mode: 'ESKETAMINE', via: 'Ctrl+P' },
];
// A bolus at 0 min, a rate from 5 min, the same rate typed again at 15 min (no change), stopped
// at 30 min: the entries are 0, 5 and 30 min.
const ENTRIES = [
  { time: 0, bolusMg: 35 },
  { time: 5, perfRate: 0.3 },
  { time: 15, perfRate: 0.3 },
  { time: 30, perfRate: 0 },
];
const ENTRY_TIMES = [0, 5, 30];

function planText({ name, mode }) {
  return JSON.stringify({
    format: 'dosiris-plan',
    version: 1,
    patient: { name, weight: WEIGHT },
    infusionUnit: 'mg_kg_h',
    mode,
    timeline: { interval: INTERVAL, count: COUNT },
    models: { domino: true, clements: true, kamp: true },
    entries: ENTRIES,
  });
}

// The control table's rows for the plan, worked out here from the engine.
function expectedRows() {
  const inputs = buildTimelineInputs(INTERVAL, COUNT);
  for (const entry of ENTRIES) {
    const input = inputs[entry.time / INTERVAL];
    if (entry.bolusMg !== undefined) input.bolusMg = entry.bolusMg;
    if (entry.perfRate !== undefined) input.perfRate = entry.perfRate;
  }
  const weightKg = Number(WEIGHT);
  const series = (model) => generateSimulationData({ model, weightKg, timelineInputs: inputs, infusionUnit: 'mg_kg_h' });
  return tableRows({
    timeline: processTimelineEvents(inputs, weightKg, 'mg_kg_h'),
    domino: series(PK_MODELS.DOMINO),
    clements: series(PK_MODELS.CLEMENTS),
    kamp: series(PK_MODELS.KAMP),
  });
}

// pdftotext gives some CJK ideographs as their Kangxi radicals (血 as ⾎) and a ligature as one
// glyph (ﬁ): texts are compared in compatibility form.
const comparable = (text) => text.normalize('NFKC');
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
// Text that pdftotext may break over lines, pad, or join (it drops the space between a Chinese
// character and a Latin one): wherever the text has white space, any or none matches.
const looseSource = (text) => comparable(text).trim().split(/\s+/).map(escape).join('\\s*');
const loosePattern = (text) => new RegExp(looseSource(text));
// A table row as pdftotext gives it: its cells in order, separated by spaces.
const rowPattern = (cells) => new RegExp(`(^|\\s)${cells.map(looseSource).join('\\s+')}(\\s|$)`, 'm');

function pdfPages(file) {
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  const count = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
  const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+)/m.exec(info);
  const pages = [];
  for (let n = 1; n <= count; n++) {
    // In the order the page drew its text: a label and its value stay together.
    const text = execFileSync('pdftotext', ['-enc', 'UTF-8', '-raw', '-f', String(n), '-l', String(n), file, '-'], { encoding: 'utf8' });
    pages.push(comparable(text));
  }
  return { pages, width: Number(width), height: Number(height) };
}

// Page images (for a person to look at), by page number.
function saveImages(file, lang) {
  const prefix = `${lang}-page`;
  for (const old of readdirSync(PRINT_DIR).filter((name) => name.startsWith(prefix))) rmSync(path.join(PRINT_DIR, old));
  execFileSync('pdftoppm', ['-r', '50', '-png', file, path.join(PRINT_DIR, prefix)]);
  return readdirSync(PRINT_DIR).filter((name) => name.startsWith(prefix)).sort().map((name) => path.join(PRINT_DIR, name));
}

// Mean lightness of an image, 0 (black) to 1 (white).
const lightness = (image) => Number(execFileSync('convert', [image, '-colorspace', 'Gray', '-format', '%[fx:mean]', 'info:'], { encoding: 'utf8' }));

// Keys as the page receives them (WebKit's WebDriver sends none).
async function pressCtrlP() {
  await page.driver.executeScript(
    "document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, bubbles: true, cancelable: true }))",
  );
}

// The button and Ctrl+P build the report; WebKit ignores window.print() in a page WebDriver
// controls, so the test build's message handler then prints it as window.print() would.
async function printWebKit(via) {
  rmSync(PRINTED_PDF, { force: true });
  if (via === 'button') await page.click('btnPrint');
  else await pressCtrlP();
  await page.driver.executeScript('window.webkit.messageHandlers.dosirisPrint.postMessage(null)');
  await waitUntil(() => {
    if (existsSync(`${PRINTED_PDF}.failed`)) throw new Error(`printing failed: ${readFileSync(`${PRINTED_PDF}.failed`, 'utf8')}`);
    return existsSync(PRINTED_PDF);
  }, { timeoutMs: 90000, intervalMs: 100, message: `the printed ${PRINTED_PDF}` });
  return readFileSync(PRINTED_PDF);
}

async function printChromium() {
  await page.driver.executeScript("window.dispatchEvent(new Event('beforeprint'))");
  const print = () => page.driver.printPage({ orientation: 'landscape', background: true, width: 21.0, height: 29.7 });
  let pdf;
  try {
    pdf = await print();
  } catch (error) {
    // chromedriver waits a fixed 10 s for the renderer; on a busy machine sixteen pages with
    // Chinese fonts to embed can take longer the first time. The report is unchanged: ask again.
    if (error?.name !== 'TimeoutError') throw error;
    pdf = await print();
  }
  await page.driver.executeScript("window.dispatchEvent(new Event('afterprint'))");
  return Buffer.from(pdf, 'base64');
}

const page = sessionPerFile({ openFirst: { dosiris_lang: 'fr', dosiris_theme: 'dark' } });
const rows = expectedRows();

before(() => {
  rmSync(PRINT_DIR, { recursive: true, force: true });
  mkdirSync(PRINT_DIR, { recursive: true });
});

for (const { lang, name, mode, via } of CASES) {
  test(`${lang}: the printed report carries the plan, the zones, the references and the disclaimer`, async () => {
    const texts = catalogue(lang);
    await page.open({ storage: { dosiris_lang: lang, dosiris_theme: 'dark' } });
    const opened = await page.withModule('scripts/plan/planSession.js', (m, text) => m.openPlanBytes(new TextEncoder().encode(text)), planText({ name, mode }));
    assert.equal(opened, true);
    await page.viewsSettled();

    const bytes = ENGINE === 'webkit' ? await printWebKit(via) : await printChromium();
    const file = path.join(PRINT_DIR, `${lang}.pdf`);
    writeFileSync(file, bytes);
    const images = saveImages(file, lang);
    const { pages, width, height } = pdfPages(file);
    assert.equal(images.length, pages.length);
    // The window is in the dark theme; paper is light all the same, the chart's page included.
    for (const image of [images[0], images[2]]) assert.ok(lightness(image) > 0.6, `${path.basename(image)} is light`);
    const all = pages.join('\n');

    assert.ok(width > height, `landscape paper, got ${width} x ${height}`);
    // First page, the header: product, version, date, patient, weight, mode, unit, resolution.
    const first = pages[0];
    assert.match(first, loosePattern(`Dosiris v${APP_VERSION}`));
    assert.match(first, /\d{4}-\d\d-\d\d \d\d:\d\d/);
    for (const [label, value] of [
      [texts.print.patient, name],
      [texts.print.weight, `${WEIGHT} kg`],
      [texts.print.mode, mode === 'RACEMIQUE' ? texts.nav.mode_rac : texts.nav.mode_esk],
      [texts.print.unit, texts.units.mg_kg_h],
      [texts.print.resolution, `${INTERVAL} min × ${COUNT} = ${INTERVAL * COUNT} min`],
    ]) {
      assert.match(first, loosePattern(`${label}: ${value}`), `${label} in\n${first}`);
    }
    assert.match(first, loosePattern(texts.print.disclaimer));
    for (const zoneName of Object.values(texts.zones)) assert.match(first, loosePattern(zoneName), zoneName);

    // Second page: the entries only, each with the three concentrations there; the references.
    const second = pages[1];
    assert.match(second, loosePattern(texts.print.entries_title));
    for (const time of ENTRY_TIMES) assert.match(second, rowPattern(rows[time / INTERVAL]), `entry at ${time} min`);
    for (const time of [10, 15, 35]) assert.doesNotMatch(second, rowPattern(rows[time / INTERVAL]), `no entry at ${time} min`);
    for (const source of Object.values(MODEL_SOURCES)) {
      assert.match(second, loosePattern(source.model.name));
      assert.match(second, loosePattern(`${texts.sources.reference}: ${source.reference}`), source.model.name);
      assert.match(second, loosePattern(`${texts.sources.population}: ${texts.sources[source.populationKey.split('.')[1]]}`));
    }

    // The whole control table after that, its header row on every one of its pages.
    const tablePageCount = Math.ceil(rows.length / TABLE_ROWS_PER_PAGE);
    assert.equal(pages.length, 2 + tablePageCount, 'first page, details page, table pages');
    const header = ['col_time', 'col_bolus', 'col_infusion', 'col_domino', 'col_clements', 'col_kamp'].map((key) => texts.table[key]);
    pages.slice(2).forEach((text, i) => {
      assert.match(text, loosePattern(`${texts.print.table_title} (${i + 1}/${tablePageCount})`));
      assert.match(text, rowPattern(header), `header row on table page ${i + 1}`);
    });
    for (const index of [0, 1, 250, rows.length - 1]) assert.match(all, rowPattern(rows[index]), `table row ${rows[index][0]}`);

    // Nothing of the window: no button, no hint of the grid.
    const windowTexts = [
      texts.print.button, texts.nav.calculator, texts.nav.export_csv, texts.nav.raz, texts.nav.save_plan,
      texts.nav.open_plan, texts.nav.undo, texts.nav.redo, texts.buttons.export_csv, texts.timeline.scroll_hint,
      texts.target.open,
    ];
    for (const text of windowTexts) assert.doesNotMatch(all, new RegExp(`(^|[^\\p{L}])${escape(comparable(text))}([^\\p{L}]|$)`, 'u'), `"${text}" on paper`);

    // The screen shows no trace of the report.
    assert.equal(await page.isShown('printReport'), false);
  });
}

test('the Print button and Ctrl+P build the report before printing, and Ctrl+P is not the browser\'s own print', async () => {
  // Chromium's print dialog would hold the session: print itself is replaced by a recorder here.
  await page.open({ storage: { dosiris_lang: 'en', dosiris_theme: 'light' } });
  const calls = await page.driver.executeScript(`
    const seen = [];
    window.print = () => seen.push(document.querySelectorAll('#printReport .print-page').length);
    document.getElementById('btnPrint').click();
    const key = new KeyboardEvent('keydown', { key: 'P', ctrlKey: true, bubbles: true, cancelable: true });
    document.body.dispatchEvent(key);
    return { seen, prevented: key.defaultPrevented, canvas: document.querySelector('#printReport canvas')?.width ?? 0 };`);
  // Details page and the 61 rows of the default grid on two table pages.
  assert.deepEqual(calls.seen, [3, 3]);
  assert.equal(calls.prevented, true);
  assert.ok(calls.canvas >= 2000, `chart drawn at print resolution, ${calls.canvas} px wide`);
  assert.equal(await page.text('[data-i18n="print.button"]'), 'Print');
});

test('a print started in the same task as an edit prints the readouts of the edited plan', async () => {
  await page.open({ storage: { dosiris_lang: 'en', dosiris_theme: 'dark' } });
  // The readouts card is written a frame after an edit; the print is built before that frame.
  const printed = await page.withModule('scripts/state/simulationState.js', async (state) => {
    const print = await import(new URL('scripts/print/printReport.js', document.baseURI).href);
    window.print = () => {};
    state.setTimelineEntry(0, 'bolusMg', '35');
    print.preparePrintReport();
    return [...document.querySelectorAll('#printReport .print-readouts tbody tr')].map((row) => [...row.cells].map((cell) => cell.textContent));
  });
  const kamp = printed.find(([name]) => name === PK_MODELS.KAMP.name);
  assert.deepEqual(kamp, [PK_MODELS.KAMP.name, ...Object.values(KAMP_35_MG_READOUTS)]);
  await page.viewsSettled();
  const card = await page.texts('#readoutsBody td[data-model="kamp"]');
  assert.deepEqual(card, Object.values(KAMP_35_MG_READOUTS), 'the card shows the same figures a frame later');
});

// The desktop host tells the page when a print failed or its file came out blank: the page says so
// in its language, as an alert, until the next print.
test('a failed print is told in the page, in each language, until the next print', async () => {
  for (const lang of ['fr', 'en', 'cn']) {
    await page.open({ storage: { dosiris_lang: lang, dosiris_theme: 'dark' } });
    // The report's module loads once the page is idle; the host only speaks after a print.
    await page.waitFor(async () => {
      await page.driver.executeScript("window.dispatchEvent(new Event('dosiris-print-failed'))");
      return page.isShown('printStatus');
    }, 'the print failure to be told');
    assert.equal(await page.text('printStatus'), catalogue(lang).print.failed, lang);
    assert.equal(await page.attribute('printStatus', 'role'), 'alert');
  }
  if (ENGINE === 'webkit') await printWebKit('button');
  else await printChromium();
  assert.equal(await page.isShown('printStatus'), false, 'a new print clears the line');
});
