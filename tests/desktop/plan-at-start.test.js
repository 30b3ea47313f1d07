// `dosiris PLAN`: the host hands the named file to the page once, the page opens it as if the
// user had chosen it, and a bad or unreadable file leaves the default plan with its message.
// A file dragged onto the window from another application opens the same way, and the page
// stays.
// The test build takes the same argument through the same host code and lets a script look.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { AUTOMATION_BINARY, SHIPPED_BINARY, scriptResult, withPageWaits } from '../support/appScript.js';
import { buildFile } from '../support/buildDir.js';
import { startProcess } from '../support/childProcess.js';
import { profilesForFile } from '../support/profile.js';
import { becomesTrue } from '../support/wait.js';
import { closeWindowLikeWindowManager, findWindow, xdotool } from './support/windows.js';

const profile = profilesForFile('dosiris-plan-');

const PLAN = {
  format: 'dosiris-plan',
  version: 1,
  patient: { name: 'Bed 4 (Réveil)', weight: '72.5' },
  infusionUnit: 'mg_h',
  mode: 'RACEMIQUE',
  timeline: { interval: 10, count: 6 },
  models: { domino: true, clements: false, kamp: true },
  entries: [{ time: 0, bolusMg: 35 }, { time: 20, perfRate: 12 }],
};

// What the page shows once started, and what a second request for the plan gets.
const LOOK = `
  await untilAppReady();
  const value = (id) => document.getElementById(id).value;
  const message = document.getElementById('planMessage');
  const again = await fetch('/plan-at-start');
  return {
    controls: ['patientName', 'patientWeight', 'infusionUnitSelect', 'timerInput', 'timespanInput'].map(value),
    switches: ['chkDomino', 'chkClements', 'chkKamp'].map((id) => document.getElementById(id).checked),
    times: [...document.querySelectorAll('#timelineGrid .timeline-time')].map((e) => e.textContent),
    bolus0: document.querySelector('#timelineGrid input[data-idx="0"][data-field="bolusMg"]').value,
    rate3: document.querySelector('#timelineGrid input[data-idx="3"][data-field="perfRate"]').value,
    message: message.hidden ? null : message.textContent,
    second: { status: again.status, type: again.headers.get('Content-Type') },
  };`;

async function look(args) {
  const { env } = profile();
  const app = startProcess(AUTOMATION_BINARY, args, {
    env: { ...process.env, ...env, DOSIRIS_TEST_SCRIPT: withPageWaits(`localStorage.setItem('dosiris_lang', 'en'); ${LOOK}`) },
  });
  try {
    return await scriptResult(app);
  } finally {
    await app.stop({ graceMs: 10000 });
  }
}

function planFile(name, content) {
  const { dir } = profile();
  const file = path.join(dir, name);
  writeFileSync(file, content);
  return file;
}

test('the plan named on the command line is shown at start, and handed over only once', async () => {
  const seen = await look([planFile('bed 4.dosiris', JSON.stringify(PLAN)), 'ignored-second-argument']);
  assert.deepEqual(seen.controls, ['Bed 4 (Réveil)', '72.5', 'mg_h', '10', '6']);
  assert.deepEqual(seen.switches, [true, false, true]);
  assert.deepEqual(seen.times, ['0 min', '10 min', '20 min', '30 min', '40 min', '50 min', '60 min']);
  assert.equal(seen.bolus0, '35');
  assert.equal(seen.rate3, '12', 'the rate typed at 20 min carries into 30 min');
  assert.equal(seen.second.status, 404);
  assert.notEqual(seen.second.type, 'application/x-dosiris-plan');
});

test('without an argument the default plan shows and nothing is said', async () => {
  const seen = await look([]);
  assert.deepEqual(seen.controls, ['', '70', 'mg_kg_h', '5', '60']);
  assert.equal(seen.message, null);
});

test('a bad, too large or unreadable file leaves the default plan with its message', async () => {
  const cases = [
    [planFile('text.dosiris', 'hello'), 'Plan not opened: the file is not valid JSON. The current plan is unchanged.'],
    [planFile('big.dosiris', `${JSON.stringify(PLAN)}${' '.repeat(1024 * 1024)}`), 'Plan not opened: the file is larger than 1 MiB. The current plan is unchanged.'],
    [path.join(profile().dir, 'missing.dosiris'), 'Plan not opened: the file could not be read. The current plan is unchanged.'],
  ];
  for (const [file, message] of cases) {
    const seen = await look([file]);
    assert.deepEqual(seen.controls, ['', '70', 'mg_kg_h', '5', '60'], file);
    assert.equal(seen.message, message, file);
  }
});

test('the shipped app opens a plan file and, nothing changed since, closes at once with status 0', async () => {
  const { env } = profile();
  const host = startProcess(SHIPPED_BINARY, [planFile('plan.dosiris', JSON.stringify(PLAN))], { env: { ...process.env, ...env } });
  try {
    const id = await findWindow(host.pid);
    await closeWindowLikeWindowManager(id);
    assert.ok(await becomesTrue(() => host.exited, { timeoutMs: 5000 }), 'the process ended after the close');
    const { code } = await host.exit;
    assert.equal(code, 0);
  } finally {
    host.kill('SIGKILL');
  }
});

test('a plan file dragged onto the window from another application opens, and the page stays', async () => {
  const { env } = profile();
  const file = planFile('dragged.dosiris', JSON.stringify(PLAN));
  const script = `
    await untilAppReady();
    console.log('ready-for-drop');
    await until(() => document.getElementById('patientName').value === 'Bed 4 (Réveil)', 'the dropped plan', 30000);
    return { href: location.href, switches: ['chkDomino', 'chkClements', 'chkKamp'].map((id) => document.getElementById(id).checked) };`;
  const app = startProcess(AUTOMATION_BINARY, [], { env: { ...process.env, ...env, DOSIRIS_TEST_SCRIPT: withPageWaits(script) } });
  const source = startProcess(buildFile('dosiris-test-drag-source'), [file]);
  try {
    await findWindow(app.pid);
    await app.waitForLine(/ready-for-drop/, 30000);
    // No window manager: both windows open at the origin, so the source moves beside the app.
    const sourceWindow = await findWindow(source.pid, 'drag-source');
    await xdotool('windowmove', '--sync', sourceWindow, '1500', '100');
    // Paced by the drag itself: on once it has begun, released once the window has accepted it
    // (a release before the window's answer cancels the drop).
    await xdotool('mousemove', '1600', '200', 'mousedown', '1');
    await xdotool('mousemove', '1550', '400');
    await source.waitForLine(/^drag-begin$/, 10000);
    const accepted = () => source.lines.includes('drag-accepted');
    for (const x of [1450, 1300, 1100, 900, 700, 600]) {
      await xdotool('mousemove', String(x), '400');
      if (accepted()) break;
    }
    // Small moves over the window until it answers: each one asks it again.
    for (let step = 0; !accepted() && step < 200; step++) {
      await xdotool('mousemove', String(600 - (step % 20)), String(400 + (step % 7)));
      await becomesTrue(accepted, { timeoutMs: 100 });
    }
    await source.waitForLine(/^drag-accepted$/, 1000);
    await xdotool('mouseup', '1');
    const seen = await scriptResult(app);
    assert.equal(seen.href, 'dosiris://localhost/index.html');
    assert.deepEqual(seen.switches, [true, false, true]);
  } finally {
    await source.stop({ graceMs: 1000 });
    await app.stop({ graceMs: 10000 });
  }
});
