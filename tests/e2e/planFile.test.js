// Plan files in the running app: save, reset, open gives the identical screen (every field,
// switch, grid value, chart point and table cell); a bad file leaves the plan as it was and says
// why; a dropped file opens like a chosen one and never replaces the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { ARTIFACT_DIR } from './support/engines.js';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';
import { steadyDownload } from './support/savedFile.js';

const DOWNLOAD_DIR = path.join(ARTIFACT_DIR, 'plan-downloads');
const PLAN_NAME = /^dosiris_bed_4_reveil_\d{4}(_\d\d){5}\.dosiris$/;

let hasSaveDialog;

// Everything the user can see of the plan, read from the page.
async function screen() {
  await page.viewsSettled();
  return page.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    import(new URL('scripts/state/simulationState.js', document.baseURI).href).then(({ state }) => {
      const value = (id) => document.getElementById(id).value;
      const fields = [...document.querySelectorAll('#timelineGrid input')];
      done({
        controls: ['patientName', 'patientWeight', 'infusionUnitSelect', 'timerInput', 'timespanInput'].map(value),
        switches: ['chkDomino', 'chkClements', 'chkKamp'].map((id) => document.getElementById(id).checked),
        modeLooks: ['btnEsk', 'btnRac'].map((id) => document.getElementById(id).className),
        grid: fields.map((f) => [f.dataset.idx, f.dataset.field, f.value, f.className]),
        times: [...document.querySelectorAll('#timelineGrid .timeline-time')].map((e) => e.textContent),
        chart: {
          labels: Chart.getChart('pkChart').data.labels,
          series: Chart.getChart('pkChart').data.datasets.map((d) => ({ label: d.label, data: d.data.map((p) => (typeof p === 'object' && p !== null ? [p.x, p.y] : p)) })),
        },
        table: [...document.querySelectorAll('#dataTableBody tr')].map((tr) => [...tr.cells].map((td) => td.textContent)),
        headings: [...document.querySelectorAll('[data-i18n="timeline.title"], [data-i18n="table.summary_title"], #totalTimespanDisplay')].map((e) => e.textContent),
      });
    });`);
}

function clearDownloads() {
  rmSync(DOWNLOAD_DIR, { recursive: true, force: true });
  mkdirSync(DOWNLOAD_DIR, { recursive: true });
}

// Stands in for the web view's save dialog where the engine has one, recording what is written.
async function stubSaveDialog() {
  await page.driver.executeScript(`
    window.__saves = [];
    window.showSaveFilePicker = async (options) => {
      const save = { options, chunks: [], closed: false };
      window.__saves.push(save);
      return { createWritable: async () => ({
        write: async (chunk) => { save.chunks.push(chunk); },
        close: async () => { save.closed = true; },
      }) };
    };`);
}

// Clicks btnSavePlan and returns the saved file's name and text, from the dialog stand-in
// (Chromium) or the download folder (the WebKit app, whose host turns it into a save dialog).
async function savePlan() {
  clearDownloads();
  if (hasSaveDialog) {
    await stubSaveDialog();
    await page.click('btnSavePlan');
    await page.waitFor(() => page.driver.executeScript('return window.__saves.some((s) => s.closed)'), 'the plan to be written');
    return page.driver.executeScript('const [s] = window.__saves; return { name: s.options.suggestedName, text: s.chunks.join(""), types: s.options.types }');
  }
  await page.click('btnSavePlan');
  return steadyDownload(DOWNLOAD_DIR, '.dosiris', 'the saved plan');
}

// Hands a file to the page as the user would: chosen through planFileInput, or dropped.
async function giveFile(how, name, content) {
  await page.driver.executeScript(`
    const [how, name, content] = arguments;
    const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : new Uint8Array(content);
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name));
    if (how === 'input') {
      const input = document.getElementById('planFileInput');
      input.files = transfer.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    } else {
      const target = document.getElementById('pkChart');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      }
    }`, how, name, content);
}

async function message() {
  return page.driver.executeScript("const m = document.getElementById('planMessage'); return m.hidden ? null : { text: m.textContent, kind: m.dataset.kind }");
}

async function waitForMessage(text) {
  await page.waitFor(async () => (await message())?.text === text, `the message "${text}"`);
}

async function setSwitch(id, on) {
  if ((await page.checked(id)) !== on) await page.click(id);
}

// A plan that touches every part of the screen.
async function enterPlan() {
  await page.type('patientName', 'Bed 4 (Réveil)');
  await page.select('infusionUnitSelect', 'mcg_kg_min');
  await page.click('btnRac');
  await page.type('timerInput', '10', { confirm: true });
  await page.type('timespanInput', '12', { confirm: true });
  await setSwitch('chkClements', false);
  await page.type(bolusField(0), '35');
  await page.type(rateField(1), '5');
  await page.type(bolusField(3), '2.5');
  await page.type(rateField(6), '0');
  await page.type(rateField(9), '1.50');
  // Last, so that the update it starts writes the grid's last field from the state too, as any
  // update after leaving a field does (typing the name runs none).
  await page.type('patientWeight', '72.50');
}

async function unsaved() {
  return page.withModule('scripts/plan/planSession.js', (m) => m.hasUnsavedChanges());
}

clearDownloads();
const page = sessionPerFile({
  sessionOptions: { downloadDir: DOWNLOAD_DIR },
  openEach: { dosiris_lang: 'en' },
  prepare: async () => {
    hasSaveDialog = await page.driver.executeScript("return typeof window.showSaveFilePicker === 'function'");
  },
});

test('header buttons and the hidden file input', async () => {
  assert.equal(await page.text('[data-i18n="nav.save_plan"]'), 'Save plan');
  assert.equal(await page.text('[data-i18n="nav.open_plan"]'), 'Open plan');
  assert.equal(await page.attribute('planFileInput', 'accept'), '.dosiris');
  assert.equal(await page.isShown('planFileInput'), false);
});

test('save, reset, open: the identical screen, in both ways of opening', async () => {
  await enterPlan();
  const entered = await screen();
  assert.equal(await unsaved(), true);

  const saved = await savePlan();
  assert.match(saved.name, PLAN_NAME);
  const doc = JSON.parse(saved.text);
  assert.equal(doc.format, 'dosiris-plan');
  assert.equal(doc.patient.weight, '72.50');
  // The desktop host reports a written download a moment after the file is there.
  await page.waitFor(async () => (await unsaved()) === false, 'saving to clear the unsaved mark');
  if (hasSaveDialog) assert.deepEqual(saved.types, [{ description: 'Dosiris plan', accept: { 'application/x-dosiris-plan': ['.dosiris'] } }]);

  for (const how of ['input', 'drop']) {
    await page.click('btnRaz');
    await page.click('btnEsk');
    await page.type('timespanInput', '60', { confirm: true });
    await setSwitch('chkClements', true);
    assert.notDeepEqual(await screen(), entered);

    // The reset plan is unsaved: opening asks first.
    await giveFile(how, saved.name, saved.text);
    await answerReplaceQuestion('btnConfirmAccept');
    await waitForMessage('Plan opened.');
    assert.deepEqual(await screen(), entered, `opened through ${how}`);
    assert.equal(await unsaved(), false, 'opening clears the unsaved mark');
  }
  assert.match(await page.driver.getCurrentUrl(), /^(dosiris:|http:\/\/127\.0\.0\.1)/, 'the drop never navigated');
});

async function replaceQuestion() {
  return page.driver.executeScript(`
    const overlay = document.getElementById('modalConfirm');
    if (overlay.classList.contains('hidden')) return null;
    return {
      title: document.getElementById('confirmTitle').textContent,
      buttons: [...overlay.querySelectorAll('button')].map((b) => b.textContent),
      focused: document.activeElement?.id,
    };`);
}

// Waits for the question before replacing unsaved changes, checks it, and answers with a click.
async function answerReplaceQuestion(button) {
  await page.waitFor(async () => (await replaceQuestion()) !== null, 'the question before replacing the plan');
  assert.deepEqual(await replaceQuestion(), {
    title: 'Open another plan without saving this one?',
    buttons: ['Go back to the plan', 'Open without saving'],
    focused: 'btnConfirmCancel',
  });
  await page.click(button);
  await page.waitFor(async () => (await replaceQuestion()) === null, 'the question to close');
}

test('opening a plan over unsaved changes asks first: going back keeps them, by the button, a drop or the keyboard', async () => {
  const other = JSON.stringify({
    format: 'dosiris-plan', version: 1, patient: { name: 'Other', weight: '60' }, infusionUnit: 'mg_h', mode: 'RACEMIQUE',
    timeline: { interval: 10, count: 6 }, models: { domino: true, clements: true, kamp: true }, entries: [{ time: 0, bolusMg: 20 }],
  });
  await enterPlan();
  const before = await screen();
  for (const how of ['input', 'drop']) {
    await giveFile(how, 'other.dosiris', other);
    await answerReplaceQuestion('btnConfirmCancel');
    assert.deepEqual(await screen(), before, `kept after ${how}`);
    assert.equal(await unsaved(), true);
  }
  // Enter on the focused Cancel, then Escape: the plan stays each time.
  for (const key of ['Enter', 'Escape']) {
    await giveFile('input', 'other.dosiris', other);
    await page.waitFor(async () => (await replaceQuestion())?.focused === 'btnConfirmCancel', 'the question, Cancel focused');
    await page.pressFocused(key);
    await page.waitFor(async () => (await replaceQuestion()) === null, `${key} to close the question`);
    assert.deepEqual(await screen(), before, `kept after ${key}`);
  }
  await giveFile('drop', 'other.dosiris', other);
  await answerReplaceQuestion('btnConfirmAccept');
  await waitForMessage('Plan opened.');
  assert.equal(await page.value('patientName'), 'Other');
  assert.equal(await unsaved(), false);
});

test('a bad file leaves the plan as it was and says why, in the current language', async () => {
  await enterPlan();
  const before = await screen();
  const good = JSON.parse((await page.withModule('scripts/plan/planSession.js', (m) => JSON.stringify(m.currentPlan()))));
  const cases = [
    ['not JSON', 'hello', 'Plan not opened: the file is not valid JSON. The current plan is unchanged.'],
    ['not a plan', '{"app":{}}', 'Plan not opened: the file is not a Dosiris plan. The current plan is unchanged.'],
    ['newer', JSON.stringify({ ...good, version: 2 }), 'Plan not opened: it was saved by a newer version of Dosiris. The current plan is unchanged.'],
    ['count 501', JSON.stringify({ ...good, timeline: { interval: 5, count: 501 } }), 'Plan not opened: a value is out of range (weight, interval of at least 1, at most 500 intervals, times). The current plan is unchanged.'],
    ['not UTF-8', [0x7b, 0xff, 0x7d], 'Plan not opened: the file could not be read. The current plan is unchanged.'],
    ['too large', `${JSON.stringify(good)}${' '.repeat(1024 * 1024)}`, 'Plan not opened: the file is larger than 1 MiB. The current plan is unchanged.'],
  ];
  for (const [what, content, text] of cases) {
    await giveFile('input', `${what}.dosiris`, content);
    await waitForMessage(text);
    assert.equal((await message()).kind, 'error', what);
    assert.deepEqual(await screen(), before, what);
  }
  await page.select('selectLang', 'fr');
  await page.waitFor(async () => (await message())?.text === 'Plan non ouvert : le fichier dépasse 1 Mio. Le plan en cours est inchangé.', 'the message in French');
  // Shown over the header, the message takes no click meant for a control beneath it.
  const underMessage = await page.driver.executeScript(() => {
    const box = document.getElementById('planMessage').getBoundingClientRect();
    return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)?.closest('#planMessage') === null;
  });
  assert.equal(underMessage, true);
});
