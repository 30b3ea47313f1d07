// The keyboard's ways around the window: Ctrl+S and Ctrl+Shift+S save the plan (the file holds
// the plan on screen) and Ctrl+O opens the plan file chooser, typed with real keys from inside a
// field; the links at the start of the page bring each area (toolbar, patient card, grid,
// readouts) one Tab and Enter away, named in the page's language.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { ARTIFACT_DIR } from './support/engines.js';
import { sessionPerFile, bolusField } from './support/perFile.js';
import { steadyDownload } from './support/savedFile.js';

const DOWNLOAD_DIR = path.join(ARTIFACT_DIR, 'shortcut-downloads');
let hasSaveDialog;

const page = sessionPerFile({
  sessionOptions: { downloadDir: DOWNLOAD_DIR },
  openEach: { dosiris_lang: 'en', dosiris_theme: 'dark' },
  prepare: async () => {
    hasSaveDialog = await page.driver.executeScript("return typeof window.showSaveFilePicker === 'function'");
  },
});

// Presses the keys in the focused field and returns the text written: through the save dialog
// where the engine has one (stood in for here), otherwise from the download folder.
async function saveWithKeys(options) {
  rmSync(DOWNLOAD_DIR, { recursive: true, force: true });
  mkdirSync(DOWNLOAD_DIR, { recursive: true });
  if (hasSaveDialog) {
    await page.driver.executeScript(() => {
      window.dosirisSaves = [];
      window.showSaveFilePicker = async () => {
        const save = { chunks: [], closed: false };
        window.dosirisSaves.push(save);
        return { createWritable: async () => ({ write: async (chunk) => save.chunks.push(chunk), close: async () => { save.closed = true; } }) };
      };
    });
  }
  await page.pressFocused('s', { ctrl: true, ...options });
  if (hasSaveDialog) {
    await page.waitFor(() => page.driver.executeScript('return window.dosirisSaves.some((s) => s.closed)'), 'the plan to be written');
    return page.driver.executeScript('return window.dosirisSaves.map((s) => s.chunks.join(""))');
  }
  return [(await steadyDownload(DOWNLOAD_DIR, '.dosiris', 'the saved plan')).text];
}

test('Ctrl+S and Ctrl+Shift+S save the plan on screen; Ctrl+O opens the plan chooser', async () => {
  await page.typeKeys(bolusField(0), '35');
  for (const options of [{}, { shift: true }]) {
    const saved = await saveWithKeys(options);
    assert.equal(saved.length, 1, JSON.stringify(options));
    const plan = JSON.parse(saved[0]);
    assert.deepEqual(plan.entries, [{ time: 0, bolusMg: 35 }], JSON.stringify(options));
    // The key did nothing else: the field keeps its text and the focus.
    assert.equal(await page.value(bolusField(0)), '35');
  }
  // The file chooser itself is a window of the system: its opening is seen at the file input.
  await page.driver.executeScript(() => {
    window.dosirisChooser = 0;
    document.getElementById('planFileInput').addEventListener('click', (event) => {
      window.dosirisChooser += 1;
      event.preventDefault();
    });
  });
  await page.pressFocused('o', { ctrl: true });
  await page.waitFor(() => page.driver.executeScript('return window.dosirisChooser === 1'), 'the plan chooser');
});

// [link text in English, in French, the area it reaches, a control inside that area]
const AREAS = [
  ['Toolbar', "Barre d'outils", 'appHeader', 'btnEsk'],
  ['Patient', 'Patient', 'sidePanel', 'patientName'],
  ['Dose entry', 'Saisie des doses', 'timelineCard', bolusField(0)],
  ['Bedside readouts', 'Repères cliniques', 'readouts', 'readoutThreshold'],
];

test('from the start of the page each area is one Tab and Enter away, and the next Tab is inside it', async () => {
  const linkShown = () =>
    page.driver.executeScript(() => {
      const active = document.activeElement;
      const box = active.getBoundingClientRect();
      return { text: active.textContent, link: active.closest('#skipLinks') !== null, width: box.width, height: box.height };
    });
  for (const [index, [text, , area, inside]] of AREAS.entries()) {
    await page.open({ storage: { dosiris_lang: 'en' } });
    await page.driver.executeScript(() => document.activeElement?.blur());
    for (let i = 0; i <= index; i++) await page.pressFocused('Tab');
    const link = await linkShown();
    assert.equal(link.text, text);
    assert.ok(link.link && link.width > 10 && link.height > 10, `the link is drawn once focused: ${JSON.stringify(link)}`);
    await page.pressFocused('Enter');
    assert.equal(await page.driver.executeScript(() => document.activeElement.id), area);
    await page.pressFocused('Tab');
    const reached = await page.driver.executeScript((selector) => document.activeElement === document.querySelector(selector), inside.startsWith('#') ? inside : `#${inside}`);
    assert.ok(reached, `${area}: the next Tab reaches ${inside}`);
  }
  // Out of sight while none has the focus; named in the page's language.
  assert.ok(await page.driver.executeScript(() => document.getElementById('skipLinks').getBoundingClientRect().width <= 1));
  await page.select('selectLang', 'fr');
  await page.waitFor(async () => (await page.texts('#skipLinks a'))[0] === AREAS[0][1], 'the French links');
  assert.deepEqual(await page.texts('#skipLinks a'), AREAS.map(([, french]) => french));
  assert.equal(await page.attribute('skipLinks', 'aria-label'), 'Aller à');
});
