// Host benchmark: launch to page "load" and to the first complete paint after it, and the
// whole process tree's proportional memory (host + WebKit processes), for the real front end
// and for the same host serving a one-line page; medians over 10 runs after 3 warm-ups, under
// both hardware-acceleration policies (the basis of the app's choice: off on a software
// renderer, WebKit's default on a GPU); and the stripped size of <build>/dosiris. Measures
// only; never fails on a figure.
// Uses the test build's timing hooks (DOSIRIS_TEST_TIMING, DOSIRIS_TEST_MINIMAL_PAGE,
// DOSIRIS_TEST_HW_ACCEL); starts its own virtual display when there is none.
import { execFileSync, spawnSync } from 'node:child_process';
import { rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { AUTOMATION_BINARY, SHIPPED_BINARY } from '../tests/support/appScript.js';
import { startProcess } from '../tests/support/childProcess.js';
import { descendants, isAlive, settledPssKiB } from '../tests/support/processTree.js';
import { scratchProfile } from '../tests/support/profile.js';
import { becomesTrue, waitUntil } from '../tests/support/wait.js';

const WARMUPS = 3;
const RUNS = 10;
const SOFTWARE_POLICY = 'never'; // the app's choice on a software renderer
const OTHER_POLICY = 'always';

if (!process.env.DISPLAY && !process.env.WAYLAND_DISPLAY && !process.env.DOSIRIS_BENCH_INNER) {
  const result = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1920x1200x24 -noreset', process.execPath, fileURLToPath(import.meta.url)], {
    stdio: 'inherit',
    env: { ...process.env, DOSIRIS_BENCH_INNER: '1' },
  });
  process.exit(result.status ?? 1);
}


// WebKit's processes end on their own once the app's connection to them closes, up to a second
// or so after the app. One still running would share the profile with the next run, and keeps
// writing into it (Mesa's shader cache, under acceleration "always") while it is removed.
async function endOfTree(pids) {
  const running = () => pids.filter(isAlive);
  if (await becomesTrue(() => running().length === 0, { timeoutMs: 10000, intervalMs: 50 })) return;
  for (const pid of running()) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // ended meanwhile
    }
  }
  await becomesTrue(() => running().length === 0, { timeoutMs: 5000, intervalMs: 50 });
}

async function oneRun({ minimal, policy }, profileEnv) {
  const env = { ...process.env, ...profileEnv, DOSIRIS_TEST_TIMING: '1', DOSIRIS_TEST_HW_ACCEL: policy };
  if (minimal) env.DOSIRIS_TEST_MINIMAL_PAGE = '1';
  const start = process.hrtime.bigint(); // CLOCK_MONOTONIC, the clock the host prints
  const app = startProcess(AUTOMATION_BINARY, [], { env });
  const marks = {};
  const readMark = (line) => {
    const m = line.match(/^dosiris-timing (load|paint) (\d+)$/);
    if (m) marks[m[1]] = Number(BigInt(m[2]) - start) / 1e6;
  };
  app.onLine(readMark);
  try {
    await waitUntil(() => (marks.load && marks.paint) || app.exited, { timeoutMs: 60000, intervalMs: 5, message: 'the load and paint marks' });
  } catch {
    // counted as a run without a mark
  }
  // Memory is read once the process tree has stopped growing.
  const pss = await settledPssKiB(() => [app.pid, ...descendants(app.pid)], { timeoutMs: 5000, intervalMs: 250 });
  const tree = [app.pid, ...descendants(app.pid)];
  await app.stop();
  await endOfTree(tree);
  return { load: marks.load, paint: marks.paint, pssMiB: pss.kib / 1024 };
}

const median = (values) => {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (!sorted.length) return NaN;
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function measure(variant) {
  const profile = scratchProfile('dosiris-bench-');
  const { HOME, ...profileEnv } = profile.env; // the user's home stays, only the XDG folders move
  try {
    for (let i = 0; i < WARMUPS; i++) await oneRun(variant, profileEnv);
    const runs = [];
    for (let i = 0; i < RUNS; i++) runs.push(await oneRun(variant, profileEnv));
    return {
      load: median(runs.map((r) => r.load)),
      paint: median(runs.map((r) => r.paint)),
      pssMiB: median(runs.map((r) => r.pssMiB)),
      missed: runs.filter((r) => !r.load || !r.paint).length,
    };
  } finally {
    profile.remove();
  }
}

function strippedSize(file) {
  const out = path.join(tmpdir(), `dosiris-stripped-${process.pid}`);
  try {
    execFileSync('strip', ['-o', out, file]);
    return statSync(out).size;
  } finally {
    rmSync(out, { force: true });
  }
}

const fmt = (n, digits = 0) => (Number.isFinite(n) ? n.toFixed(digits) : 'n/a');
// DOSIRIS_BENCH_HOST_POLICIES=never (or always) measures one policy, for quicker runs while
// iterating; the default measures both.
const policies = (process.env.DOSIRIS_BENCH_HOST_POLICIES ?? `${SOFTWARE_POLICY},${OTHER_POLICY}`)
  .split(',')
  .map((policy) => policy.trim())
  .filter((policy) => policy === SOFTWARE_POLICY || policy === OTHER_POLICY);
const variants = policies.flatMap((policy) => [
  { label: `real front end (acceleration ${policy})`, minimal: false, policy },
  { label: `one-line page (acceleration ${policy})`, minimal: true, policy },
]);
console.log(`host benchmark: medians of ${RUNS} runs after ${WARMUPS} warm-ups, warm profile`);
const results = [];
for (const variant of variants) {
  const r = await measure(variant);
  results.push(r);
  console.log(`  ${variant.label.padEnd(46)} load ${fmt(r.load).padStart(5)} ms  paint ${fmt(r.paint).padStart(5)} ms  PSS ${fmt(r.pssMiB, 1).padStart(6)} MiB${r.missed ? `  (${r.missed} runs without a mark)` : ''}`);
}
const ratio = (a, b) => fmt(a / b, 2);
policies.forEach((policy, i) => {
  const [real, minimal] = [results[2 * i], results[2 * i + 1]];
  console.log(`  real / one-line (${policy}): load x${ratio(real.load, minimal.load)}  paint x${ratio(real.paint, minimal.paint)}  PSS x${ratio(real.pssMiB, minimal.pssMiB)}`);
});
if (policies.length === 2) {
  const [soft, other] = [results[0], results[2]];
  console.log(`  acceleration ${policies[1]} / ${policies[0]} (real front end): load x${ratio(other.load, soft.load)}  paint x${ratio(other.paint, soft.paint)}  PSS x${ratio(other.pssMiB, soft.pssMiB)}`);
}
console.log(`  stripped size of ${path.relative(process.cwd(), SHIPPED_BINARY) || SHIPPED_BINARY}: ${(strippedSize(SHIPPED_BINARY) / 1024).toFixed(0)} KiB (unstripped ${(statSync(SHIPPED_BINARY).size / 1024).toFixed(0)} KiB)`);
