// The page's side of the recovery copy, in both engines: a typed bolus reaches the host's folder
// within a second with what a restore needs, a plan back at its saved state leaves no copy, and a
// copy left by a window that no longer runs is offered at start (focus on Restore, Enter restores
// it as unsaved; Discard removes it).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { sessionPerFile, bolusField } from './support/perFile.js';
import { waitUntil } from '../support/wait.js';

// Both hosts (dosiris-serve, and the test build's WebDriver windows) keep the copies here.
const FOLDER = mkdtempSync(path.join(tmpdir(), 'dosiris-e2e-recovery-'));
process.env.DOSIRIS_TEST_RECOVERY_DIR = FOLDER;
test.after(() => rmSync(FOLDER, { recursive: true, force: true }));

const ENGLISH = Object.freeze({ dosiris_lang: 'en', dosiris_theme: 'dark' });
const page = sessionPerFile({ openEach: ENGLISH });

const copies = () => (existsSync(FOLDER) ? readdirSync(FOLDER).filter((name) => name.endsWith('.dosiris-recovery')) : []);
const ownCopies = () => copies().filter((name) => !name.startsWith('4242-'));

test('a typed bolus is kept within a second, and a plan back at its saved state leaves no copy', async () => {
  assert.deepEqual(ownCopies(), [], 'a plan never touched leaves none');
  await page.typeKeys(bolusField(0), '35');
  await page.pressFocused('Tab');
  const typedAt = Date.now();
  let copy = null;
  await waitUntil(
    () => {
      const [name] = ownCopies();
      copy = name ? readFileSync(path.join(FOLDER, name), 'utf8') : null;
      return copy?.includes('"bolusMg": 35') ?? false;
    },
    { timeoutMs: 3000, intervalMs: 20, message: 'the copy holding the bolus' },
  );
  assert.ok(Date.now() - typedAt < 1500, `kept after ${Date.now() - typedAt} ms`);
  const kept = JSON.parse(copy);
  assert.equal(kept.format, 'dosiris-plan');
  assert.deepEqual(kept.entries, [{ time: 0, bolusMg: 35 }]);
  assert.equal(kept.recovery.sourceFile, null);
  assert.equal(kept.recovery.savedSinceChange, false);
  assert.ok(Math.abs(Date.parse(kept.recovery.writtenAt) - Date.now()) < 60000, kept.recovery.writtenAt);

  // Undo brings the plan back to the screen as started: nothing left to recover.
  await page.click('btnUndo');
  await waitUntil(() => ownCopies().length === 0, { timeoutMs: 3000, message: 'the copy removed' });
});

test('a typed patient name is kept too, before the field is left', async () => {
  await page.typeKeys('patientName', 'Bed 12');
  await waitUntil(() => ownCopies().some((name) => readFileSync(path.join(FOLDER, name), 'utf8').includes('"name": "Bed 12"')), {
    timeoutMs: 3000,
    message: 'the copy holding the name',
  });
});

const LEFT = '4242-gone-w1.dosiris-recovery';
const PLAN = {
  format: 'dosiris-plan',
  version: 1,
  patient: { name: 'Bed 7', weight: '64' },
  infusionUnit: 'mg_kg_h',
  mode: 'ESKETAMINE',
  timeline: { interval: 5, count: 60 },
  models: { domino: true, clements: true, kamp: true },
  entries: [{ time: 0, bolusMg: 20 }, { time: 10, perfRate: 0.3 }],
  recovery: { writtenAt: '2026-03-01T10:20:30.000Z', sourceFile: null, savedSinceChange: false },
};

async function reloadAsked() {
  mkdirSync(FOLDER, { recursive: true });
  writeFileSync(path.join(FOLDER, LEFT), JSON.stringify(PLAN));
  await page.driver.get(page.baseUrl);
  await page.waitFor(() => page.isShown('modalRecovery'), 'the recovery question', 15000);
  return page.driver.executeScript(() => ({
    focused: document.activeElement.id,
    details: [...document.querySelectorAll('#recoveryDetails li')].map((li) => li.textContent),
  }));
}

test('a copy left behind is offered at start; Enter restores it as unsaved', async () => {
  const shown = await reloadAsked();
  assert.equal(shown.focused, 'btnRecoveryRestore');
  assert.deepEqual(shown.details.slice(0, 3), ['Patient: Bed 7', 'Weight: 64 kg', 'Form: Esketamine']);
  await page.pressFocused('Enter');
  await page.waitReady();
  assert.equal(await page.value(bolusField(0)), '20');
  assert.equal(await page.value(`#timelineGrid input[data-idx="2"][data-field="perfRate"]`), '0.3');
  assert.equal(await page.driver.executeScript(() => window.dosirisPlanUnsaved()), true);
  await waitUntil(() => !copies().includes(LEFT) && ownCopies().length === 1, { message: 'the copy taken over' });
});

test('Discard removes the copy and keeps the fresh plan', async () => {
  await reloadAsked();
  await page.pressFocused('Tab', { shift: true });
  assert.equal(await page.driver.executeScript(() => document.activeElement.id), 'btnRecoveryDiscard');
  await page.pressFocused('Enter');
  await page.waitReady();
  assert.equal(await page.value(bolusField(0)), '');
  assert.ok(!copies().includes(LEFT));
});
