// Runs the randomised interaction test in one engine for a long run and reports the proportional
// set size (PSS) of the engine's processes (driver, app or browser and their children; not node,
// not the X server) when the actions start, after the first 1,000 actions and when they end, with
// the growth from the 1,000th action to the end as a ratio: the first thousand fill the caches
// and the engine's pools, so growth after them is what a long day would keep adding. The test
// prints its seed when its actions start and a line every 1,000 actions. The figures after 1,000
// and at the end are the test's own quiet readings (DOSIRIS_RANDOM_MEMORY=1: the start's grid
// shown, views settled, a forced collection, the total settled); without them, the
// samples taken here when those lines arrive (the "end" one the last sample, every 2 s, taken
// with all the session's processes alive before the runner reports the test's end).
// Usage: node tests/soak/interaction.js <webkit|chromium> <actions> <seed>
// Last line: "interaction <engine>: <actions> actions, seed <seed>, PSS <start> MiB, after 1,000
// <at1000> MiB, end <end> MiB, growth x<end/at1000>, <result>"
import { spawn } from 'node:child_process';
import { commandName, descendants, pssKiB } from '../support/processTree.js';

const [engine, actions, seed] = process.argv.slice(2);
const NOT_ENGINE = new Set(['node', 'Xvfb', 'xvfb-run', 'xauth']);
const SAMPLE_MS = 2000;

function sample(root) {
  const pids = descendants(root).filter((pid) => {
    const name = commandName(pid);
    return name !== null && !NOT_ENGINE.has(name);
  });
  return { processes: pids.length, kib: pssKiB(pids), at: new Date().toISOString() };
}

const mib = (kib) => (kib / 1024).toFixed(1);

const child = spawn(
  'xvfb-run',
  ['-a', '-s', '-screen 0 1920x1200x24 -noreset', process.execPath, '--test', '--test-concurrency=1', 'tests/e2e/randomInteraction.test.js'],
  {
    env: {
      ...process.env,
      DOSIRIS_ENGINE: engine,
      DOSIRIS_RANDOM_ACTIONS: actions,
      DOSIRIS_RANDOM_SEED: seed,
      DOSIRIS_RANDOM_MEMORY: '1',
      SE_OFFLINE: 'true',
    },
    stdio: ['ignore', 'pipe', 'inherit'],
  },
);

let before = null;
let atMilestone = null;
let last = null;
let after = null;
let timer = null;
let pending = '';
// The test's own readings, in KiB: { 1000: …, end: … }.
const quiet = {};
child.stdout.on('data', (chunk) => {
  process.stdout.write(chunk);
  pending += chunk;
  const lines = pending.split('\n');
  pending = lines.pop();
  for (const line of lines) {
    const reading = line.match(/random interaction memory (after 1000 actions|at the end): ([\d.]+) MiB/);
    if (reading) quiet[reading[1] === 'at the end' ? 'end' : 1000] = Number(reading[2]) * 1024;
    if (before === null && /random interaction seed \d+/.test(line)) {
      before = sample(child.pid);
      console.error(`[soak] before: ${JSON.stringify(before)}`);
      last = before;
      timer = setInterval(() => {
        const now = sample(child.pid);
        // Once the session is being stopped its processes go: keep the last full picture.
        if (now.processes >= before.processes) last = now;
      }, SAMPLE_MS);
    }
    if (atMilestone === null && before !== null && /random interaction: 1000 actions done/.test(line)) {
      atMilestone = sample(child.pid);
      console.error(`[soak] after 1,000 actions: ${JSON.stringify(atMilestone)}`);
    }
    if (after === null && before !== null && /random interaction: all \d+ actions done|# Subtest: random interaction|\d+ actions in [\d.]+ s/.test(line)) {
      // Taken when the test says its actions are done; failing that, when the runner reports
      // the end, by which time the session may be closing: then the last sample taken while the
      // actions ran.
      clearInterval(timer);
      if (/all \d+ actions done/.test(line)) last = sample(child.pid);
      after = last;
      console.error(`[soak] after, sampled at ${last.at}: ${JSON.stringify(last)}`);
    }
  }
});

child.on('exit', (code) => {
  clearInterval(timer);
  const quietRun = quiet[1000] !== undefined && quiet.end !== undefined;
  const milestoneKiB = quietRun ? quiet[1000] : atMilestone?.kib;
  const endKiB = quietRun ? quiet.end : (after ?? last)?.kib;
  const growth = milestoneKiB ? `, growth x${(endKiB / milestoneKiB).toFixed(2)} from 1,000 to the end` : '';
  const pss = before
    ? `PSS ${mib(before.kib)} MiB at the start, ${milestoneKiB ? `${mib(milestoneKiB)} MiB` : 'not sampled'} after 1,000, ` +
      `${mib(endKiB)} MiB at the end${growth} (${before.processes} processes${quietRun ? '; read at quiet moments' : ''})`
    : 'PSS not sampled';
  console.log(`interaction ${engine}: ${actions} actions, seed ${seed}, ${pss}, ${code === 0 ? 'passed' : `FAILED (exit ${code})`}`);
  process.exitCode = code === 0 ? 0 : 1;
});
