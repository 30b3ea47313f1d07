// Runs the randomised interaction test in one engine for a long run and reports the proportional
// set size (PSS) of the engine's processes (driver, app or browser and their children; not node,
// not the X server) when the actions start and when they end. The test prints its seed when its
// actions start; the "after" figure is the last sample (every 2 s) taken, with all the session's
// processes alive, before the runner reports the test's end.
// Usage: node tests/soak/interaction.js <webkit|chromium> <actions> <seed>
// Last line: "interaction <engine>: <actions> actions, seed <seed>, PSS <before> -> <after> MiB, <result>"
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
    env: { ...process.env, DOSIRIS_ENGINE: engine, DOSIRIS_RANDOM_ACTIONS: actions, DOSIRIS_RANDOM_SEED: seed, SE_OFFLINE: 'true' },
    stdio: ['ignore', 'pipe', 'inherit'],
  },
);

let before = null;
let last = null;
let after = null;
let timer = null;
let pending = '';
child.stdout.on('data', (chunk) => {
  process.stdout.write(chunk);
  pending += chunk;
  const lines = pending.split('\n');
  pending = lines.pop();
  for (const line of lines) {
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
    if (after === null && before !== null && /# Subtest: random interaction|\d+ actions in [\d.]+ s/.test(line)) {
      // By the time the runner reports the end, the session may already be closing: the figure
      // is the last sample taken while the actions ran.
      clearInterval(timer);
      after = last;
      console.error(`[soak] after, sampled at ${last.at}: ${JSON.stringify(last)}`);
    }
  }
});

child.on('exit', (code) => {
  clearInterval(timer);
  const pss = before ? `PSS ${mib(before.kib)} -> ${mib((after ?? last).kib)} MiB (${before.processes} processes)` : 'PSS not sampled';
  console.log(`interaction ${engine}: ${actions} actions, seed ${seed}, ${pss}, ${code === 0 ? 'passed' : `FAILED (exit ${code})`}`);
  process.exitCode = code === 0 ? 0 : 1;
});
