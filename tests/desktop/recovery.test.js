// The recovery copy in the real window: a bolus typed with real keys is kept on disk within a
// second; after kill -9 the next start asks, Enter restores; Discard leaves a fresh plan and no
// question after; a lost web process reloads the same window with the plan; copies that are not
// plans are set aside; a folder that cannot be made is said so while the plan still edits.
// Driven with xdotool under Xvfb, in a private HOME.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { scriptResult, startApp } from '../support/appScript.js';
import { profilesForFile } from '../support/profile.js';
import { commandName, descendants } from '../support/processTree.js';
import { waitUntil } from '../support/wait.js';
import { findWindow, xdotool } from './support/windows.js';

const newProfile = profilesForFile('dosiris-recovery-');
const SCREENSHOTS = process.env.DOSIRIS_RECOVERY_SCREENSHOTS ?? '';

const recoveryFolder = (profile) => path.join(profile.dir, '.local', 'state', 'com.dosiris.desktop', 'recovery');
const copiesIn = (folder) => (existsSync(folder) ? readdirSync(folder).filter((name) => name.endsWith('.dosiris-recovery')) : []);

async function screenshot(windowId, name) {
  if (!SCREENSHOTS) return;
  await promisify(execFile)('import', ['-window', String(windowId), path.join(SCREENSHOTS, name)]);
}

// Reports where the first bolus cell is, then waits for it to hold what the test types.
// A page reloaded after a lost web process reports what it shows instead.
const TYPE_BOLUS = `
  await untilAppReady();
  if (document.getElementById('recoveryStatus').textContent !== '') {
    // The restored bolus drawn: a concentration above zero on the chart.
    const drawn = () => Chart.getChart('pkChart').data.datasets.some((set) => set.data.some((p) => (typeof p === 'object' && p !== null ? p.y : p) > 0));
    await until(drawn, 'the curves of the restored plan');
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return {
      bolus: document.getElementById('bolus_0').value,
      status: document.getElementById('recoveryStatus').textContent,
      unsaved: window.dosirisPlanUnsaved(),
    };
  }
  const field = document.getElementById('bolus_0');
  field.scrollIntoView({ block: 'center' });
  const box = field.getBoundingClientRect();
  console.log('bolus-field-centre ' + Math.round(box.x + box.width / 2) + ' ' + Math.round(box.y + box.height / 2));
  await until(() => document.activeElement === field, 'the click on the bolus field');
  console.log('bolus-field-focused');
  await until(() => document.activeElement !== field && field.value === '35', 'the typed bolus, committed');
  console.log('bolus-typed');
  /*then*/
  return field.value;`;

// then: more of the script, run once the bolus is in; its result is left to the caller.
async function typeBolus(profile, env = {}, then = '') {
  const app = startApp({ env: { ...profile.env, LANGUAGE: 'en', ...env }, script: TYPE_BOLUS.replace('/*then*/', then) });
  const main = await findWindow(app.pid);
  const [, x, y] = (await app.waitForLine(/bolus-field-centre (\d+) (\d+)/, 30000)).match(/bolus-field-centre (\d+) (\d+)/);
  await xdotool('windowfocus', '--sync', main);
  await xdotool('mousemove', '--window', main, x, y, 'click', '1');
  await app.waitForLine(/bolus-field-focused/, 10000);
  await xdotool('type', '--delay', '30', '35');
  await xdotool('key', 'Tab');
  if (then) await app.waitForLine(/bolus-typed/, 10000);
  else assert.equal(await scriptResult(app), '35');
  return { app, main };
}

const waitForCopyHolding = (folder, text) =>
  waitUntil(() => copiesIn(folder).some((name) => readFileSync(path.join(folder, name), 'utf8').includes(text)), {
    timeoutMs: 5000,
    message: `a recovery copy holding ${text}`,
  });

// Waits for the question, says what it shows, and once it is answered what the page holds.
const ANSWER_QUESTION = `
  const overlay = document.getElementById('modalRecovery');
  await until(() => !overlay.classList.contains('hidden'), 'the recovery question', 30000);
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  console.log('recovery-question ' + JSON.stringify({
    title: document.getElementById('recoveryTitle').textContent,
    details: [...document.querySelectorAll('#recoveryDetails li')].map((li) => li.textContent),
    focused: document.activeElement.id,
    role: overlay.firstElementChild.getAttribute('role'),
  }));
  await untilAppReady();
  return {
    bolus: document.getElementById('bolus_0').value,
    unsaved: window.dosirisPlanUnsaved(),
    status: document.getElementById('recoveryStatus').textContent,
  };`;

async function startAnswering(profile, keys, { lang = 'en', shot } = {}) {
  const app = startApp({ env: { ...profile.env, LANGUAGE: lang }, script: ANSWER_QUESTION });
  const main = await findWindow(app.pid);
  const line = await app.waitForLine(/^recovery-question |CONSOLE.*recovery-question /, 30000);
  const question = JSON.parse(line.slice(line.indexOf('recovery-question ') + 'recovery-question '.length));
  if (shot) await screenshot(main, shot);
  await xdotool('windowfocus', '--sync', main);
  for (const key of keys) await xdotool('key', key);
  return { app, main, question, result: await scriptResult(app) };
}

// The page's language, stored by a run of its own as the language menu stores it.
async function storeLanguage(profile, lang) {
  const app = startApp({ env: profile.env, script: `await untilAppReady(); localStorage.setItem('dosiris_lang', '${lang}'); return true;` });
  try {
    await scriptResult(app);
  } finally {
    await app.stop({ graceMs: 10000 });
  }
}

// kill -9 of the app and its web processes together, as a power cut would.
async function killHard(app) {
  app.kill('SIGKILL');
  await app.exit;
}

test('after kill -9 the next start asks; Enter restores the typed bolus as unsaved', async () => {
  const profile = newProfile();
  const folder = recoveryFolder(profile);
  await storeLanguage(profile, 'en');
  const { app } = await typeBolus(profile);
  try {
    await waitForCopyHolding(folder, '"bolusMg": 35');
    await killHard(app);
  } finally {
    await app.stop({ graceMs: 1000 });
  }
  const [left] = copiesIn(folder);
  const second = await startAnswering(profile, ['Return'], { shot: 'recovery-question-en.png' });
  try {
    assert.equal(second.question.role, 'dialog');
    assert.equal(second.question.focused, 'btnRecoveryRestore');
    assert.match(second.question.title, /Restore/);
    const [patient, weight, form, changed, file] = second.question.details;
    assert.deepEqual([patient, weight, form, file], ['Patient: unnamed plan', 'Weight: 70 kg', 'Form: Esketamine', 'File: never saved']);
    assert.match(changed, /^Last change: .*\d\d:\d\d/);
    assert.deepEqual(second.result, { bolus: '35', unsaved: true, status: '' });
    // The restored plan is this window's copy now; the one left behind is gone.
    await waitUntil(() => !copiesIn(folder).includes(left) && copiesIn(folder).length === 1, { message: 'the copy taken over' });
  } finally {
    await second.app.stop({ graceMs: 1000 });
  }
});

test('a session that ends (SIGTERM) keeps the copy for the next start', async () => {
  const profile = newProfile();
  const folder = recoveryFolder(profile);
  const { app } = await typeBolus(profile);
  try {
    await waitForCopyHolding(folder, '"bolusMg": 35');
    app.kill('SIGTERM');
    assert.equal((await app.exit).code, 0);
    assert.equal(copiesIn(folder).length, 1);
  } finally {
    await app.stop({ graceMs: 1000 });
  }
});

// A copy as a window that no longer runs leaves it: no process holds its lock.
function leaveCopy(folder, name, text) {
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, name), text);
}

const PLAN = {
  format: 'dosiris-plan',
  version: 1,
  patient: { name: 'Bed 4', weight: '72.5' },
  infusionUnit: 'mg_kg_h',
  mode: 'RACEMIQUE',
  timeline: { interval: 5, count: 60 },
  models: { domino: true, clements: true, kamp: true },
  entries: [{ time: 0, bolusMg: 20 }],
  recovery: { writtenAt: '2026-03-01T10:20:30.000Z', sourceFile: 'bed4.dosiris', savedSinceChange: false },
};

test('Discard leaves a fresh plan, and the start after asks nothing', async () => {
  const profile = newProfile();
  const folder = recoveryFolder(profile);
  await storeLanguage(profile, 'en');
  leaveCopy(folder, '4242-dead-w1.dosiris-recovery', JSON.stringify(PLAN));
  // Shift+Tab from Restore reaches Discard.
  const first = await startAnswering(profile, ['shift+Tab', 'Return']);
  try {
    assert.deepEqual(first.question.details, [
      'Patient: Bed 4',
      'Weight: 72.5 kg',
      'Form: Racemic',
      first.question.details[3],
      'File: bed4.dosiris',
    ]);
    assert.deepEqual(first.result, { bolus: '', unsaved: false, status: '' });
    assert.deepEqual(copiesIn(folder), []);
  } finally {
    await first.app.stop({ graceMs: 1000 });
  }
  const again = startApp({
    env: { ...profile.env, LANGUAGE: 'en' },
    script: `await untilAppReady(); return !document.getElementById('modalRecovery').classList.contains('hidden');`,
  });
  try {
    assert.equal(await scriptResult(again), false);
  } finally {
    await again.stop({ graceMs: 1000 });
  }
});

test('copies of two windows: each is offered, newest first, and restored as its own plan', async () => {
  const profile = newProfile();
  const folder = recoveryFolder(profile);
  await storeLanguage(profile, 'en');
  const older = { ...PLAN, patient: { name: 'Bed 1', weight: '60' }, entries: [{ time: 0, bolusMg: 10 }] };
  const newer = { ...PLAN, patient: { name: 'Bed 2', weight: '80' }, entries: [{ time: 0, bolusMg: 30 }] };
  leaveCopy(folder, '4245-gone-w1.dosiris-recovery', JSON.stringify(older));
  leaveCopy(folder, '4245-gone-w2.dosiris-recovery', JSON.stringify(newer));
  const past = new Date(Date.now() - 60000);
  utimesSync(path.join(folder, '4245-gone-w1.dosiris-recovery'), past, past);
  // A window holds one plan: the newest comes first and the other waits for the next start.
  const first = await startAnswering(profile, ['Return']);
  try {
    assert.equal(first.question.details[0], 'Patient: Bed 2');
    assert.equal(first.result.bolus, '30');
    assert.ok(copiesIn(folder).includes('4245-gone-w1.dosiris-recovery'), 'the other copy is kept');
    await killHard(first.app);
  } finally {
    await first.app.stop({ graceMs: 1000 });
  }
  // Bed 2, kept by the window that restored it, is asked again first: discarded, Bed 1 follows.
  const second = startApp({
    env: { ...profile.env, LANGUAGE: 'en' },
    script: `
      const overlay = document.getElementById('modalRecovery');
      const patient = () => document.querySelector('#recoveryDetails li')?.textContent;
      for (const expected of ['Patient: Bed 2', 'Patient: Bed 1']) {
        await until(() => !overlay.classList.contains('hidden') && patient() === expected, expected, 30000);
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        console.log('asked ' + expected);
      }
      await untilAppReady();
      return document.getElementById('bolus_0').value;`,
  });
  try {
    const main = await findWindow(second.pid);
    await second.waitForLine(/asked Patient: Bed 2/, 30000);
    await xdotool('windowfocus', '--sync', main);
    await xdotool('key', 'shift+Tab');
    await xdotool('key', 'Return');
    await second.waitForLine(/asked Patient: Bed 1/, 30000);
    await xdotool('key', 'Return');
    assert.equal(await scriptResult(second), '10');
  } finally {
    await second.stop({ graceMs: 1000 });
  }
});

test('a power cut mid-write: the whole older copy is restored, the cut temporary file ignored', async () => {
  const profile = newProfile();
  const folder = recoveryFolder(profile);
  leaveCopy(folder, '4243-dead-w1.dosiris-recovery', JSON.stringify(PLAN));
  leaveCopy(folder, '4243-dead-w1.dosiris-recovery.tmp', JSON.stringify(PLAN).slice(0, 40));
  const { app, result } = await startAnswering(profile, ['Return']);
  try {
    assert.equal(result.bolus, '20');
    assert.equal(result.unsaved, true);
  } finally {
    await app.stop({ graceMs: 1000 });
  }
});

test('copies that are not plans are set aside with the plan file reasons; start goes on', async () => {
  const profile = newProfile();
  const folder = recoveryFolder(profile);
  await storeLanguage(profile, 'en');
  const hostile = [
    ['1-a-w1', 'not json {'],
    ['1-a-w2', JSON.stringify(PLAN).slice(0, 100)],
    ['1-a-w3', JSON.stringify({ ...PLAN, version: 9 })],
    ['1-a-w4', JSON.stringify({ ...PLAN, timeline: { interval: 5, count: 100000 } })],
    ['1-a-w5', `${JSON.stringify(PLAN)}${' '.repeat(1024 * 1024)}`],
    ['1-a-w6', Buffer.from([0x7b, 0xff, 0xfe, 0x7d])],
    ['1-a-w7', JSON.stringify({ ...PLAN, format: 'other', patient: '<img src=x onerror=alert(1)>' })],
  ];
  for (const [name, content] of hostile) leaveCopy(folder, `${name}.dosiris-recovery`, content);
  const app = startApp({
    env: { ...profile.env, LANGUAGE: 'en' },
    script: `await untilAppReady(); return {
      asked: !document.getElementById('modalRecovery').classList.contains('hidden'),
      status: document.getElementById('recoveryStatus').textContent,
      images: document.querySelectorAll('img[src="x"]').length,
    };`,
  });
  try {
    const result = await scriptResult(app);
    assert.equal(result.asked, false);
    assert.equal(result.images, 0);
    assert.match(result.status, /^A recovery copy was set aside\. Plan not opened: /);
    const names = readdirSync(folder).sort();
    for (const [name] of hostile) {
      assert.ok(names.includes(`${name}.dosiris-recovery.set-aside`), `${name} set aside, not deleted`);
      assert.ok(!names.includes(`${name}.dosiris-recovery`), `${name} no longer offered`);
    }
  } finally {
    await app.stop({ graceMs: 1000 });
  }
});

test('a recovery folder that cannot be made: the warning shows and the plan still edits', async () => {
  const profile = newProfile();
  await storeLanguage(profile, 'en');
  // A file where the state folder should be.
  mkdirSync(path.join(profile.dir, '.local', 'state'), { recursive: true });
  writeFileSync(path.join(profile.dir, '.local', 'state', 'com.dosiris.desktop'), '');
  const { app } = await typeBolus(profile, {}, `
    const status = document.getElementById('recoveryStatus');
    await until(() => !status.hidden && status.textContent !== '', 'the warning');
    return { status: status.textContent, kind: status.dataset.kind, role: status.getAttribute('role'), unsaved: window.dosirisPlanUnsaved() };`);
  try {
    const result = await scriptResult(app);
    assert.match(result.status, /^Changes are not being kept for recovery: .+/);
    assert.equal(result.kind, 'error');
    assert.equal(result.role, 'status');
    assert.equal(result.unsaved, true);
  } finally {
    await app.stop({ graceMs: 1000 });
  }
});

function webProcessesOf(pid) {
  return descendants(pid).filter((child) => /WebKitWebProces/.test(commandName(child) ?? ''));
}

test('a lost web process: the same window reloads and shows the plan, and the status says so', async () => {
  const profile = newProfile();
  const folder = recoveryFolder(profile);
  await storeLanguage(profile, 'en');
  const { app, main } = await typeBolus(profile, { DOSIRIS_TEST_SCRIPT_EVERY_LOAD: '1' });
  try {
    await waitForCopyHolding(folder, '"bolusMg": 35');
    const [webProcess] = webProcessesOf(app.pid);
    assert.ok(webProcess, 'the app has a web process');
    const before = app.lines.length;
    process.kill(webProcess, 'SIGKILL');
    // The script runs again after the reload and reports what the page shows.
    let line;
    await waitUntil(() => (line = app.lines.slice(before).find((l) => /^dosiris-test-(result|error): /.test(l))) !== undefined, {
      timeoutMs: 30000,
      message: () => `the reloaded page's report in ${app.output()}`,
    });
    assert.ok(line.startsWith('dosiris-test-result: '), line);
    const result = JSON.parse(line.slice('dosiris-test-result: '.length));
    assert.equal(result.bolus, '35');
    assert.equal(result.unsaved, true);
    assert.match(result.status, /^The display stopped unexpectedly; the plan was restored as of \d\d:\d\d:\d\d$/);
    assert.deepEqual(await findWindow(app.pid), main);
    await screenshot(main, 'recovery-lost-display-en.png');
  } finally {
    await app.stop({ graceMs: 1000 });
  }
});

const QUESTION_TITLES = {
  fr: 'Restaurer le plan non enregistré ?',
  en: 'Restore the plan that was not saved?',
  cn: '恢复未保存的方案？',
};

test('the question speaks the page language, with both answers named', async () => {
  for (const [lang, title] of Object.entries(QUESTION_TITLES)) {
    const profile = newProfile();
    await storeLanguage(profile, lang);
    leaveCopy(recoveryFolder(profile), '4244-dead-w1.dosiris-recovery', JSON.stringify(PLAN));
    const { app, question, result } = await startAnswering(profile, ['shift+Tab', 'Return'], { shot: `recovery-question-${lang}.png` });
    try {
      assert.equal(question.title, title, lang);
      assert.equal(question.details.length, 5, lang);
      assert.ok(question.details.every((line) => line !== '' && !line.includes('plan.')), `${lang}: ${question.details}`);
      assert.equal(result.bolus, '', `${lang}: discarded`);
    } finally {
      await app.stop({ graceMs: 1000 });
    }
  }
});
