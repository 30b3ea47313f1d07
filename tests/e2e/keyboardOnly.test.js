// A whole plan made with the keyboard alone: from the page's first focus, only Tab and
// Shift+Tab, arrows, Enter, Escape and typed characters, all real key presses. Weight, infusion
// unit, a bolus and rates in the grid, reach and hold, the calculator, a model card and the
// saved plan; after each dialog the focus is back on the control that opened it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { ARTIFACT_DIR } from './support/engines.js';
import { sessionPerFile } from './support/perFile.js';
import { steadyDownload } from './support/savedFile.js';

const DOWNLOAD_DIR = path.join(ARTIFACT_DIR, 'keyboard-downloads');
rmSync(DOWNLOAD_DIR, { recursive: true, force: true });
mkdirSync(DOWNLOAD_DIR, { recursive: true });

const page = sessionPerFile({ sessionOptions: { downloadDir: DOWNLOAD_DIR }, openFirst: { dosiris_lang: 'en', dosiris_theme: 'dark' } });

const focusedId = () => page.driver.executeScript('return document.activeElement?.id ?? ""');

// Tab (or Shift+Tab) until `id` has the focus; a control the keyboard never reaches fails.
async function tabTo(id, { back = false } = {}) {
  const passed = [];
  for (let presses = 0; presses < 200; presses++) {
    const current = await focusedId();
    if (current === id) return;
    passed.push(current);
    await page.pressFocused('Tab', { shift: back });
  }
  assert.fail(`${back ? 'Shift+Tab' : 'Tab'} never reached ${id} (passed ${passed.slice(-12).join(', ')})`);
}

// Typing into the focused field: a field reached by Tab has all its text selected, so the typed
// text replaces it.
async function typeOver(id, text) {
  assert.equal(await focusedId(), id);
  const selectedAll = await page.driver.executeScript(
    'const f = document.activeElement; return f.value === "" || (f.selectionStart === 0 && f.selectionEnd === f.value.length)',
  );
  assert.equal(selectedAll, true, `${id} has its text selected on arrival`);
  await page.typeFocused(text);
  assert.equal(await page.value(id), text, `${id} shows what was typed`);
}

const isOpen = (overlay) => page.driver.executeScript((id) => {
  const element = document.getElementById(id);
  return !element.classList.contains('hidden') && !element.classList.contains('opacity-0');
}, overlay);

// Enter on the focused opener; done once its dialog is open with the focus inside.
async function openWith(opener, overlay) {
  assert.equal(await focusedId(), opener);
  await page.pressFocused('Enter');
  await page.waitFor(() => isOpen(overlay), `${overlay} to open`);
  const inside = await page.driver.executeScript((id) => document.getElementById(id).contains(document.activeElement), overlay);
  assert.equal(inside, true, `the focus moved into ${overlay}`);
}

async function closedBackOn(overlay, opener) {
  await page.waitFor(async () => !(await page.isShown(overlay)), `${overlay} to close`);
  assert.equal(await focusedId(), opener, `the focus is back on ${opener}`);
}

// The saved plan, from the save dialog stand-in (Chromium) or the download folder (the WebKit
// app, whose host turns the download into its save dialog), as planFile.test.js reads it.
async function savedPlanText(hasSaveDialog) {
  if (hasSaveDialog) {
    await page.waitFor(() => page.driver.executeScript('return window.__saves.some((s) => s.closed)'), 'the plan to be written');
    return page.driver.executeScript('return window.__saves[0].chunks.join("")');
  }
  return (await steadyDownload(DOWNLOAD_DIR, '.dosiris', 'the saved plan')).text;
}

const entriesAt = () => page.withModule('scripts/state/simulationState.js', (m) => m.state.timelineInputs.map(({ time, bolusMg, perfRate }) => ({ time, bolusMg, perfRate })));

test('a plan from the keyboard alone, saved', async () => {
  const hasSaveDialog = await page.driver.executeScript("return typeof window.showSaveFilePicker === 'function'");
  if (hasSaveDialog) {
    // Stands in for the engine's save dialog, recording what is written.
    await page.driver.executeScript(`
      window.__saves = [];
      window.showSaveFilePicker = async (options) => {
        const save = { options, chunks: [], closed: false };
        window.__saves.push(save);
        return { createWritable: async () => ({ write: async (c) => { save.chunks.push(c); }, close: async () => { save.closed = true; } }) };
      };`);
  }

  // The first Tab from the page lands on the link to the toolbar; Enter, then Tab, on its first
  // control.
  assert.equal(await page.driver.executeScript('return document.activeElement === document.body'), true);
  await page.pressFocused('Tab');
  assert.equal(await page.driver.executeScript("return document.activeElement.getAttribute('href')"), '#appHeader');
  await page.pressFocused('Enter');
  await page.pressFocused('Tab');
  assert.equal(await focusedId(), 'btnEsk');

  await tabTo('patientWeight');
  await typeOver('patientWeight', '82');
  await tabTo('infusionUnitSelect');
  await page.pressFocused('ArrowDown');
  await page.waitFor(async () => (await page.value('infusionUnitSelect')) === 'mcg_kg_min', 'the arrow to choose µg / kg / min');

  // The grid: Tab from the bolus to the rate of a time point, the arrows along the rates (they
  // move without committing the carried rate a field shows), Enter to commit and go on.
  await tabTo('bolus_0');
  await typeOver('bolus_0', '35');
  await page.pressFocused('Tab');
  await typeOver('rate_0', '2,5');
  await page.pressFocused('ArrowRight');
  assert.equal(await focusedId(), 'rate_1');
  await page.pressFocused('ArrowRight');
  await typeOver('rate_2', '4');
  await page.pressFocused('Enter');
  assert.equal(await focusedId(), 'rate_3');
  await page.viewsSettled();
  const typed = (await entriesAt()).slice(0, 3);
  assert.deepEqual(typed, [
    { time: 0, bolusMg: 35, perfRate: 2.5 },
    { time: 5, bolusMg: 0, perfRate: '' },
    { time: 10, bolusMg: 0, perfRate: 4 },
  ]);

  // Reach and hold 150 ng/mL from 30 to 60 min, applied, then closed with Escape.
  await tabTo('btnTarget', { back: true });
  await openWith('btnTarget', 'modalTarget');
  await tabTo('targetConc');
  await typeOver('targetConc', '150');
  await tabTo('targetFrom');
  await typeOver('targetFrom', '30');
  await page.pressFocused('Tab');
  await typeOver('targetTo', '60');
  await tabTo('btnTargetApply');
  await page.pressFocused('Enter');
  await page.waitFor(async () => (await page.text('targetResult')) !== '', 'the reach-and-hold result');
  await page.pressFocused('Escape');
  await closedBackOn('modalTarget', 'btnTarget');
  await page.viewsSettled();
  const afterFill = await entriesAt();
  assert.deepEqual(afterFill.slice(0, 3), typed, 'what was typed before 30 min stays');
  const filled = afterFill.filter(({ time }) => time >= 30 && time <= 60);
  assert.ok(filled[0].bolusMg > 0, 'a loading bolus at 30 min');
  assert.ok(filled.some(({ perfRate }) => typeof perfRate === 'number' && perfRate > 0), 'rates that hold the target');

  // The calculator: used, then closed by its close button (no key closes it).
  await tabTo('btnOpenCalc', { back: true });
  await openWith('btnOpenCalc', 'modalCalc');
  await tabTo('calcMg');
  await typeOver('calcMg', '41');
  await page.waitFor(async () => (await page.value('calcMgKg')) === '0.50', 'the calculator to convert 41 mg for 82 kg');
  await tabTo('btnCloseCalc', { back: true });
  await page.pressFocused('Enter');
  await closedBackOn('modalCalc', 'btnOpenCalc');

  // A model card, opened from its button inside the switch's row and closed with Escape.
  await tabTo('btnInfoKamp');
  await openWith('btnInfoKamp', 'modalSource');
  await page.pressFocused('Escape');
  await closedBackOn('modalSource', 'btnInfoKamp');
  assert.equal(await page.checked('chkKamp'), true, 'opening the card did not switch the model off');

  // The table shows the typed figures.
  const rows = await page.driver.executeScript(
    "return [...document.querySelectorAll('#dataTableBody tr')].slice(0, 3).map((tr) => [...tr.cells].slice(0, 3).map((td) => td.textContent))",
  );
  assert.deepEqual(rows.map((cells) => cells[1]), ['35', '-', '-']);
  assert.match(rows[0][2], /2\.5/);
  assert.match(rows[2][2], /\b4\b/);

  await tabTo('btnSavePlan', { back: true });
  await page.pressFocused('Enter');
  const plan = JSON.parse(await savedPlanText(hasSaveDialog));
  assert.equal(plan.patient.weight, '82');
  assert.equal(plan.infusionUnit, 'mcg_kg_min');
  assert.deepEqual(plan.entries.slice(0, 2), [{ time: 0, bolusMg: 35, perfRate: 2.5 }, { time: 10, perfRate: 4 }]);
  assert.deepEqual(
    plan.entries.filter(({ time }) => time >= 30),
    afterFill.filter(({ time, bolusMg, perfRate }) => time >= 30 && (bolusMg !== 0 || perfRate !== ''))
      .map(({ time, bolusMg, perfRate }) => ({ time, ...(bolusMg !== 0 ? { bolusMg } : {}), ...(perfRate !== '' ? { perfRate } : {}) })),
    'the reach-and-hold entries as the state holds them',
  );
});
