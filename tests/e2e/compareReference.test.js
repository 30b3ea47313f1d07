// Comparing with a reference plan in the running app: its curves and readouts are those it shows
// when opened in place, it is named in the legend, its doses are outlined in the strip, and it
// stays out of everything the plan on screen is: the plan file, the CSV report, the undo steps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { ARTIFACT_DIR } from './support/engines.js';
import { sessionPerFile, bolusField } from './support/perFile.js';
import { steadyDownload } from './support/savedFile.js';

const DOWNLOAD_DIR = path.join(ARTIFACT_DIR, 'compare-downloads');
const REFERENCE_NAME = 'Usual infusion';

// The same patient as the worked example's plan (70 kg, esketamine), 0.3 mg/kg/h from 0 min for
// 60 min (stopped by the 0 typed at 65 min) and no bolus.
function referencePlan({ mode = 'ESKETAMINE', name = REFERENCE_NAME } = {}) {
  return `${JSON.stringify({
    format: 'dosiris-plan',
    version: 1,
    patient: { name, weight: '70' },
    infusionUnit: 'mg_kg_h',
    mode,
    timeline: { interval: 5, count: 60 },
    models: { domino: true, clements: true, kamp: true },
    entries: [{ time: 0, perfRate: 0.3 }, { time: 65, perfRate: 0 }],
  }, null, 2)}\n`;
}

let hasSaveDialog;

clearDownloads();
const page = sessionPerFile({
  sessionOptions: { downloadDir: DOWNLOAD_DIR },
  openEach: { dosiris_lang: 'en', dosiris_theme: 'dark' },
  prepare: async () => {
    hasSaveDialog = await page.driver.executeScript("return typeof window.showSaveFilePicker === 'function'");
  },
});

function clearDownloads() {
  rmSync(DOWNLOAD_DIR, { recursive: true, force: true });
  mkdirSync(DOWNLOAD_DIR, { recursive: true });
}

// Hands a file to one of the page's file inputs as the file chooser does.
async function giveFile(inputId, name, content) {
  await page.driver.executeScript((id, fileName, text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new TextEncoder().encode(text)], fileName));
    const input = document.getElementById(id);
    input.files = transfer.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }, inputId, name, content);
}

async function showReference(content = referencePlan()) {
  await giveFile('compareFileInput', 'usual.dosiris', content);
  await page.waitFor(() => page.isShown('btnCompareClear'), 'the reference to be taken');
  await page.viewsSettled();
}

// What is drawn: the chart's datasets and legend, the strip's datasets, the readouts card.
async function drawn() {
  await page.viewsSettled();
  return page.driver.executeScript(() => {
    const chart = Chart.getChart('pkChart');
    const strip = Chart.getChart('doseChart');
    const cells = (reference) =>
      Object.fromEntries(
        [...document.querySelectorAll(`#readoutsBody td${reference ? '[data-reference]' : ':not([data-reference])'}`)].map((td) => [
          `${td.dataset.model} ${td.dataset.readout}`,
          td.textContent,
        ]),
      );
    return {
      curves: chart.data.datasets.map((d) => ({ label: d.label, data: d.data, dashed: (d.borderDash ?? []).length > 0 })),
      legend: chart.legend.legendItems.map((item) => item.text),
      strip: strip.data.datasets.map((d) => ({ type: d.type, data: d.data, outlined: d.backgroundColor === 'transparent' })),
      readouts: cells(false),
      referenceReadouts: cells(true),
      columns: [...document.querySelectorAll('#readouts thead th')].map((th) => th.textContent),
    };
  });
}

// Stands in for the engine's save dialog where it has one; elsewhere the WebKit app's host
// writes the download into the session's folder.
async function stubSaveDialog() {
  await page.driver.executeScript(() => {
    window.__saves = [];
    window.showSaveFilePicker = async (options) => {
      const save = { options, chunks: [], closed: false };
      window.__saves.push(save);
      return {
        createWritable: async () => ({
          write: async (chunk) => { save.chunks.push(chunk); },
          close: async () => { save.closed = true; },
        }),
      };
    };
  });
}

// The text a save button writes.
async function savedText(button, extension) {
  clearDownloads();
  if (hasSaveDialog) {
    await stubSaveDialog();
    await page.click(button);
    await page.waitFor(() => page.driver.executeScript('return window.__saves.some((s) => s.closed)'), `${button} to write`);
    return page.driver.executeScript('return window.__saves[0].chunks.join("")');
  }
  await page.click(button);
  return (await steadyDownload(DOWNLOAD_DIR, extension, `the file of ${button}`)).text;
}

const message = () => page.driver.executeScript("const m = document.getElementById('planMessage'); return m.hidden ? null : m.textContent");
const focusedId = () => page.driver.executeScript('return document.activeElement?.id ?? ""');

async function workedExamplePlan() {
  await page.typeKeys('patientWeight', '70');
  await page.typeKeys(bolusField(0), '35');
  await page.viewsSettled();
}

test('the worked example: the reference reads exactly as the same plan opened in place', async (t) => {
  await workedExamplePlan();
  await showReference();
  const compared = await drawn();
  const kampLabel = `${REFERENCE_NAME} (reference) · Kamp (2020)`;
  const reference = compared.curves.find(({ label }) => label === kampLabel);
  assert.ok(reference, `a curve named ${kampLabel} among ${compared.curves.map(({ label }) => label)}`);
  assert.equal(reference.dashed, true);
  assert.ok(compared.legend.includes(kampLabel), 'the legend names the reference and the model');
  assert.equal(compared.curves.filter(({ dashed }) => dashed).length, 3, 'one dashed curve per switched-on model');
  assert.equal(await page.isShown('referenceNotice'), false, 'same form: no notice');
  // Its doses outlined in the strip: no bolus, 0.3 mg/kg/h over its first 60 minutes.
  const [, , bars, steps] = compared.strip;
  assert.deepEqual([bars.type, bars.outlined, steps.type], ['bar', true, 'line']);
  assert.ok(bars.data.every((mg) => mg === null));
  assert.deepEqual(steps.data.slice(0, 14), [0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0]);
  // Its figures after the last dose count from its own, which its column names.
  assert.ok(compared.columns.includes('Kamp (2020) (reference, its last dose 60 min)'), compared.columns.join(' | '));

  // The same plan opened in place, in the same window, over the unsaved worked example.
  await giveFile('planFileInput', 'usual.dosiris', referencePlan());
  await page.waitFor(() => page.isShown('modalConfirm'), 'the question before replacing the plan');
  await page.click('btnConfirmAccept');
  await page.waitFor(async () => (await message()) === 'Plan opened.', 'the plan to open');
  const inPlace = await drawn();
  const ownKamp = inPlace.curves.find(({ label }) => label === 'Kamp (2020)');
  assert.deepEqual(reference.data, ownKamp.data, 'the Kamp curve at every time point');
  for (const model of ['domino', 'clements', 'kamp']) {
    const ownRow = Object.entries(inPlace.readouts).filter(([key]) => key.startsWith(`${model} `));
    assert.ok(ownRow.length >= 5, model);
    for (const [key, text] of ownRow) assert.equal(compared.referenceReadouts[key], text, `${key}`);
  }
  const peak = Math.max(...ownKamp.data);
  t.diagnostic(`Kamp peak ${peak} ng/mL at ${ownKamp.data.indexOf(peak) * 5} min; reference at 0/30/60/65/120 min: ${[0, 6, 12, 13, 24].map((i) => reference.data[i]).join(' / ')}; in place: ${[0, 6, 12, 13, 24].map((i) => ownKamp.data[i]).join(' / ')}`);
  t.diagnostic(`Kamp reference readouts: ${JSON.stringify(Object.fromEntries(Object.entries(compared.referenceReadouts).filter(([key]) => key.startsWith('kamp '))))}`);
  t.diagnostic(`Kamp own readouts (35 mg bolus): ${JSON.stringify(Object.fromEntries(Object.entries(compared.readouts).filter(([key]) => key.startsWith('kamp '))))}`);

  // Every readout, the reference's too, stays inside the card without sideways scrolling.
  for (const width of [1280, 1024]) {
    await page.session.setViewport(width, 800);
    await page.viewsSettled();
    const fits = await page.driver.executeScript(() => {
      const card = document.getElementById('readouts').getBoundingClientRect();
      const scroller = document.getElementById('readoutsScroll');
      const cells = [...document.querySelectorAll('#readouts th, #readouts td')].map((cell) => cell.getBoundingClientRect());
      return scroller.scrollWidth <= scroller.clientWidth && cells.every((box) => box.width > 0 && box.left >= card.left - 0.5 && box.right <= card.right + 0.5);
    });
    assert.equal(fits, true, `at ${width} px`);
  }
});

test('a reference for the other form keeps the current zones and says so', async () => {
  await workedExamplePlan();
  await page.click('btnRac');
  await showReference();
  await page.waitFor(() => page.isShown('referenceNotice'), 'the notice');
  assert.equal(
    await page.text('referenceNotice'),
    `The reference "${REFERENCE_NAME}" is for the other form of ketamine: the zones shown are the current plan's.`,
  );
  // The bands keep the racemic bounds; only the top of the last may follow the scale.
  const bands = () => page.driver.executeScript(() => Object.values(Chart.getChart('pkChart').options.plugins.annotation.annotations).map((band) => band.yMin));
  await page.click('btnCompareClear');
  await page.waitFor(async () => !(await page.isShown('referenceNotice')), 'the notice to go with the reference');
  await page.viewsSettled();
  const racemic = await bands();
  await showReference();
  assert.deepEqual(await bands(), racemic);
  await page.click('btnEsk');
  await page.waitFor(async () => !(await page.isShown('referenceNotice')), 'the notice to go with the same form');
});

test('the reference stays out of the plan file, the CSV and the undo steps; a bad file keeps it; Clear removes it all', async () => {
  await workedExamplePlan();
  const plan = await savedText('btnSavePlan', '.dosiris');
  const csv = await savedText('btnExportCSV', '.csv');
  const without = await drawn();

  await showReference();
  assert.equal(await savedText('btnSavePlan', '.dosiris'), plan);
  assert.equal(await savedText('btnExportCSV', '.csv'), csv);
  const shown = await drawn();

  // Taking it was no undo step: the first undo takes back the last edit of the plan.
  await page.click('btnUndo');
  await page.waitFor(async () => (await page.value(bolusField(0))) !== '35', 'the bolus undone');
  await page.viewsSettled();
  assert.equal((await drawn()).curves.filter(({ dashed }) => dashed).length, 3, 'undo leaves the reference');
  await page.click('btnRedo');
  await page.waitFor(async () => (await page.value(bolusField(0))) === '35', 'the bolus redone');
  assert.deepEqual(await drawn(), shown);

  await giveFile('compareFileInput', 'notes.dosiris', 'hello');
  await page.waitFor(async () => (await message()) === 'Plan not opened: the file is not valid JSON. The current plan is unchanged.', "the plan file's message");
  assert.deepEqual(await drawn(), shown, 'the reference is kept');

  // The message lies over the header's buttons for a while: Clear by the keyboard.
  await page.driver.executeScript(() => document.getElementById('btnCompareClear').focus());
  await page.pressFocused('Enter');
  await page.waitFor(async () => !(await page.isShown('btnCompareClear')), 'Clear to hide');
  const cleared = await drawn();
  assert.deepEqual(cleared, without, 'no curve, readout row or outline left');
  assert.equal(cleared.strip.length, 2);
  assert.deepEqual(cleared.referenceReadouts, {});
});

test('both buttons by the keyboard, with their names', async () => {
  assert.equal(await page.attribute('btnCompare', 'aria-label'), 'Compare with a plan');
  assert.equal(await page.attribute('btnCompareClear', 'aria-label'), 'Remove the reference');
  assert.equal(await page.attribute('compareFileInput', 'accept'), '.dosiris');
  // The chooser itself is the engine's: its opening is seen as the click reaching the input.
  await page.driver.executeScript(() => {
    window.__chooserOpened = 0;
    document.getElementById('compareFileInput').addEventListener('click', (event) => {
      event.preventDefault();
      window.__chooserOpened += 1;
    });
    document.getElementById('btnCompare').focus();
  });
  const opened = () => page.driver.executeScript('return window.__chooserOpened');
  await page.pressFocused('Enter');
  await page.waitFor(async () => (await opened()) === 1, 'Enter to open the chooser');
  await page.pressFocused(' ');
  await page.waitFor(async () => (await opened()) === 2, 'Space to open the chooser');

  await showReference();
  await page.driver.executeScript(() => document.getElementById('btnCompare').focus());
  await page.pressFocused('Tab');
  assert.equal(await focusedId(), 'btnCompareClear');
  await page.pressFocused('Enter');
  await page.waitFor(async () => !(await page.isShown('btnCompareClear')), 'Enter on Clear to remove the reference');
  assert.equal(await focusedId(), 'btnCompare', 'the focus goes back to the button that adds one');
  assert.equal((await drawn()).curves.some(({ dashed }) => dashed), false);
});
