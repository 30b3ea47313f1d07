// Keystroke cost in both engines, as ratios against a floor measured in the same run: the time
// from a key event in the 0 min rate field (whose rate carries into every later field) to the
// next painted frame, against the same for a plain text field with no handler while nothing
// animates, in the same page at the same grid. The floor is what the engine costs anyway; the
// ratio is what the page adds, and stays comparable across machines and loads where absolute
// times do not. Both at the largest grid (interval 1 min, 500 intervals, 501 points) and at the
// grid the page starts with (61 points), all three models, table open; at both grids also the
// guard: the rate field, and the patient name field, against the plain field typed while the
// chart animates (the chart's animation is what any edit brings, so this ratio is what the
// field's own work adds on top, target <= 1.25x; the name is typed while a rate edit keeps the
// chart animating, as it is while a plan is being computed); at the largest grid the memory (PSS) of the engine's processes
// before and after a long run of keystrokes. Measures only; never fails on a figure.
//
// Measured in the page: the key's events are raised there (the WebKitGTK driver has no input
// simulation, so both engines are driven the same way). The moment after the frame that shows
// the key was painted is the earlier of two marks, both asked for from a frame callback
// requested just before the key's events: a message posted from it, and the start of the next
// frame's callbacks, which runs before the page's own work of that frame (requested later).
// WebKit delivers the message only after the next frame whenever the page has asked for one, so
// alone it charged a field with the frame after its echo; Chromium starts the next frame only at
// the next vsync, so there the message is the earlier. The message alone is printed beside, as
// it was measured before. Timed keystrokes are spaced like
// quick typing, so the chart's update animation of one keystroke is still running at the next.
// Each gap is longer by a random part of a slow frame (seeded, the seed printed): with equal gaps
// the keystrokes fell on the same point of the animation's frames for long stretches, and the
// median gave that point rather than the frame as a whole. The guard's fields are typed in
// alternating blocks, so that a change in the machine's speed during the run falls on both.
//
// DOSIRIS_BENCH_ENGINES=chromium (or webkit) measures one engine; DOSIRIS_BENCH_KEYSTROKES and
// DOSIRIS_BENCH_MEMORY_KEYSTROKES change the number of timed keystrokes per field and of
// keystrokes between the two memory readings; DOSIRIS_BENCH_SEED the gaps' seed.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildFile } from '../tests/support/buildDir.js';
import { commandName, descendants, settledPssKiB } from '../tests/support/processTree.js';

const SELF = fileURLToPath(import.meta.url);
const countFromEnv = (name, fallback) => Number.parseInt(process.env[name] ?? '', 10) || fallback;
const KEYSTROKES = countFromEnv('DOSIRIS_BENCH_KEYSTROKES', 120);
const MEMORY_KEYSTROKES = countFromEnv('DOSIRIS_BENCH_MEMORY_KEYSTROKES', 1000);
const WARM_UP = 10;
const GAP_MS = 120;
// A slow frame at the largest grid, with the chart animating.
const GAP_JITTER_MS = 50;
const SEED = countFromEnv('DOSIRIS_BENCH_SEED', 20261217);
// The guard's keystrokes per field, typed in this many blocks, alternating between the fields.
const GUARD_BLOCKS = 4;
const BLOCK_WARM_UP = 4;
const MEMORY_GOAL_PERCENT = 5;

const RATE_FIELD = '#timelineGrid input[data-idx="0"][data-field="perfRate"]';
const NAME_FIELD = '#patientName';
// The default grid is the resolution the page starts with (simulationState.js: 5 min, 60 intervals).
const LARGEST_GRID = { name: 'largest grid', timerMin: 1, timespanCount: 500, goals: { median: 1.25, p95: 1.5 } };
const DEFAULT_GRID = { name: 'default grid', timerMin: 5, timespanCount: 60, goals: { median: 1.1 } };
// The keystroke guard: rate field against the plain field typed while the chart animates.
const ANIMATING_GUARD_TARGET = 1.25;

// The engine's processes hang below its WebDriver server, which this process started.
const DRIVER_COMMANDS = new Set(['chromedriver', 'WebKitWebDriver']);

// Browsers need a display: run again under a private Xvfb when there is none.
if (!process.env.DISPLAY && !process.env.DOSIRIS_BENCH_UNDER_XVFB) {
  const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1920x1200x24', process.execPath, SELF], {
    stdio: 'inherit',
    env: { ...process.env, DOSIRIS_BENCH_UNDER_XVFB: '1' },
  });
  process.exit(run.status ?? 1);
}

process.env.SE_OFFLINE = 'true';

// Runs in the page: all three models on, the grid's resolution set through its own fields (as
// a user would), the table open.
async function setUpGridInPage(timerMin, timespanCount) {
  const st = await import(new URL('scripts/state/simulationState.js', document.baseURI).href);
  for (const id of ['chkDomino', 'chkClements', 'chkKamp']) {
    const box = document.getElementById(id);
    if (!box.checked) {
      box.checked = true;
      box.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }
  if (st.state.timerMin !== timerMin || st.state.timespanCount !== timespanCount) {
    for (const [id, value] of [['timerInput', timerMin], ['timespanInput', timespanCount]]) {
      const field = document.getElementById(id);
      field.value = String(value);
      field.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }
  const section = document.getElementById('tableSection');
  if (section) section.open = true;
  window.scrollTo(0, 0);
}

// Runs in the page: types into one field and times each keystroke to the next painted frame.
// target: a selector, 'plain' (a field of our own with no handler, typed once the chart has
// stopped animating) or 'plain-animating' (the same field, the chart animating as it does while
// the rate is typed). gapMs 0 types at every frame. animateChart keeps the chart animating while
// a field of the page is typed, as 'plain-animating' does.
async function typeInPage(target, { keystrokes, warmUp, gapMs, jitterMs = 0, seed = 1, animateChart = false }) {
  const st = await import(new URL('scripts/state/simulationState.js', document.baseURI).href);
  const plain = target.startsWith('plain');
  const animating = target === 'plain-animating' || animateChart;
  let field;
  if (plain) {
    field = document.createElement('input');
    field.type = 'text';
    field.id = 'benchPlainField';
    document.getElementById('timelineCard').prepend(field);
  } else {
    field = document.querySelector(target);
  }
  field.scrollIntoView({ block: 'center', inline: 'nearest' });
  field.focus();
  field.value = '';

  // The pause between two keystrokes is the typing speed being measured, not a wait.
  const typingGap = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // mulberry32: the same gaps on every run with the same seed.
  let prng = seed >>> 0;
  const random = () => {
    prng = (prng + 0x6d2b79f5) >>> 0;
    let x = Math.imul(prng ^ (prng >>> 15), 1 | prng);
    x = (x + Math.imul(x ^ (x >>> 7), 61 | x)) ^ x;
    return ((x ^ (x >>> 14)) >>> 0) / 4294967296;
  };
  // Resolves with { painted, message } once both marks are in, so that the typing keeps the
  // rhythm it had when the message was the only mark.
  const afterNextPaint = () =>
    new Promise((resolve) => {
      let nextFrame = null;
      let message = null;
      const settle = () => {
        if (nextFrame !== null && message !== null) resolve({ painted: Math.min(nextFrame, message), message });
      };
      requestAnimationFrame(() => {
        requestAnimationFrame(() => {
          nextFrame = performance.now();
          settle();
        });
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          message = performance.now();
          settle();
        };
        channel.port2.postMessage(null);
      });
    });
  // The floor is the engine alone: the animation of an earlier update (a grid change, the rate
  // field's last keystroke) must be over before it is timed.
  const chartIdle = async () => {
    while (globalThis.Chart?.animator.running(globalThis.Chart.getChart('pkChart'))) await afterNextPaint();
  };

  const latencies = [];
  const messageLatencies = [];
  const handler = [];
  let text = '1';
  for (let n = 0; n < warmUp + keystrokes; n++) {
    if (n === warmUp && plain && !animating) await chartIdle();
    // Type a digit, then delete it: the rate changes at every keystroke.
    const backspace = n % 2 === 1;
    const key = backspace ? 'Backspace' : String(2 + (n % 8));
    const next = backspace ? text.slice(0, -1) || '1' : text + key;
    await typingGap(gapMs > 0 ? gapMs + random() * jitterMs : 0);
    // Asked for before the key's events, so that its next frame's mark comes before the page's work.
    const paintMarks = afterNextPaint();
    const t0 = performance.now();
    field.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    field.value = next;
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: backspace ? 'deleteContentBackward' : 'insertText', data: backspace ? null : key }));
    const t1 = performance.now();
    field.dispatchEvent(new KeyboardEvent('keyup', { key, bubbles: true, cancelable: true }));
    const { painted, message } = await paintMarks;
    text = next;
    if (n >= warmUp) {
      latencies.push(painted - t0);
      messageLatencies.push(message - t0);
      handler.push(t1 - t0);
    }
    if (animating) st.setTimelineEntry(0, 'perfRate', n % 2 === 0 ? '0.3' : '0.35');
  }
  if (plain) field.remove();
  return { latencies, messageLatencies, handler, points: st.state.timelineInputs.length, rows: document.getElementById('dataTableBody').rows.length };
}

async function runInPage(driver, pageFunction, ...args) {
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     (${pageFunction})(...Array.prototype.slice.call(arguments, 0, -1)).then(done, (e) => done({ error: String(e && e.stack || e) }));`,
    ...args,
  );
  if (result?.error) throw new Error(result.error);
  return result;
}

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: quantile(sorted, 0.5), p95: quantile(sorted, 0.95) };
}

function printTimes(engine, grid, what, run) {
  const paint = summary(run.latencies);
  const sync = summary(run.handler);
  console.log(
    `${engine.padEnd(8)} ${grid.name} ${what.padEnd(34)} keystroke→paint median ${paint.median.toFixed(1)} ms, p95 ${paint.p95.toFixed(1)} ms` +
      ` (handler median ${sync.median.toFixed(1)} ms) over ${run.latencies.length} keystrokes`,
  );
}

function printRatios(engine, grid, rate, floor) {
  const r = summary(rate.latencies);
  const f = summary(floor.latencies);
  const figure = (name) => {
    const goal = grid.goals[name] === undefined ? '' : ` (goal <= ${grid.goals[name]})`;
    return `${name} x${(r[name] / f[name]).toFixed(2)}${goal}`;
  };
  console.log(`${engine.padEnd(8)} ${grid.name}: rate/floor ${figure('median')}, ${figure('p95')}`);
}

// The rate field against the floor, measured one after the other in the same page at one grid.
async function measureGrid(driver, engine, grid) {
  await runInPage(driver, setUpGridInPage, grid.timerMin, grid.timespanCount);
  let run = 0;
  const timed = (target, keystrokes, warmUp, animateChart = false) =>
    runInPage(driver, typeInPage, target, { keystrokes, warmUp, gapMs: GAP_MS, jitterMs: GAP_JITTER_MS, seed: SEED + run++, animateChart });
  // The floor first: the memory reading that follows the largest grid's runs then comes, as it
  // always has, straight after typing that updates the page.
  const floor = await timed('plain', KEYSTROKES, WARM_UP);
  const blocks = { rate: [], name: [], animating: [] };
  const perBlock = Math.max(1, Math.round(KEYSTROKES / GUARD_BLOCKS));
  for (let block = 0; block < GUARD_BLOCKS; block++) {
    blocks.rate.push(await timed(RATE_FIELD, perBlock, block === 0 ? WARM_UP : BLOCK_WARM_UP));
    blocks.name.push(await timed(NAME_FIELD, perBlock, block === 0 ? WARM_UP : BLOCK_WARM_UP, true));
    blocks.animating.push(await timed('plain-animating', perBlock, block === 0 ? WARM_UP : BLOCK_WARM_UP));
  }
  const joined = (runs) => ({
    ...runs.at(-1),
    latencies: runs.flatMap((r) => r.latencies),
    messageLatencies: runs.flatMap((r) => r.messageLatencies),
    handler: runs.flatMap((r) => r.handler),
  });
  const rate = joined(blocks.rate);
  const name = joined(blocks.name);
  const animating = joined(blocks.animating);
  console.log(`${engine.padEnd(8)} ${grid.name}: ${rate.points} points, table rows: ${rate.rows}, all three models`);
  printTimes(engine, grid, 'rate field at 0 min (all updates)', rate);
  printTimes(engine, grid, 'patient name, chart animating', name);
  printTimes(engine, grid, 'plain text field, no handler', floor);
  printTimes(engine, grid, 'plain text field, chart animating', animating);
  printRatios(engine, grid, rate, floor);
  printGuard(engine, grid, 'rate field', rate, animating);
  printGuard(engine, grid, 'name field', name, animating);
}

function printGuard(engine, grid, what, typed, animating) {
  const ratio = (marks) => (summary(typed[marks]).median / summary(animating[marks]).median).toFixed(2);
  console.log(
    `${engine.padEnd(8)} ${grid.name}: keystroke guard, ${what} / plain field while the chart animates, median` +
      ` x${ratio('latencies')} (target ≤ ${ANIMATING_GUARD_TARGET}×); by the message alone x${ratio('messageLatencies')}`,
  );
}

// The WebDriver server and everything below it: browser or app, and their web, network and GPU
// processes. Looked up at each reading, since an engine may start or end helpers in between.
function engineProcesses() {
  const driver = descendants(process.pid).find((pid) => DRIVER_COMMANDS.has(commandName(pid)));
  if (driver === undefined) throw new Error('no WebDriver server found among this process\'s children');
  return [driver, ...descendants(driver)];
}

const settledEnginePss = () => settledPssKiB(engineProcesses, { timeoutMs: 10000, intervalMs: 500 });

async function measureMemory(driver, engine, grid) {
  await runInPage(driver, setUpGridInPage, grid.timerMin, grid.timespanCount);
  const before = await settledEnginePss();
  // Typed like the timed keystrokes, one per frame: the memory is of typing, not of its pace.
  await runInPage(driver, typeInPage, RATE_FIELD, { keystrokes: MEMORY_KEYSTROKES, warmUp: 0, gapMs: 0 });
  const after = await settledEnginePss();
  const mib = (pss) => `${(pss.kib / 1024).toFixed(1)} MiB${pss.settled ? '' : ' (not settled)'}`;
  const growth = ((after.kib - before.kib) / before.kib) * 100;
  console.log(
    `${engine} PSS before ${mib(before)}, after ${MEMORY_KEYSTROKES.toLocaleString('en-US')} keystrokes ${mib(after)},` +
      ` growth ${growth.toFixed(1)} % (goal <= ${MEMORY_GOAL_PERCENT} %)`,
  );
}

async function benchEngine(engine) {
  process.env.DOSIRIS_ENGINE = engine;
  // The launcher reads the engine when it is first imported: one fresh import per engine.
  const { Session } = await import(`../tests/e2e/support/engines.js?engine=${engine}`);
  const { AppPage } = await import('../tests/e2e/support/page.js');
  const session = await Session.start();
  try {
    const driver = session.driver;
    await new AppPage(session).waitReady(20000);
    await driver.manage().setTimeouts({ script: 10 * 60 * 1000 });
    await measureGrid(driver, engine, LARGEST_GRID);
    // Right after the largest grid's runs, so no grid change's garbage lies between the readings.
    await measureMemory(driver, engine, LARGEST_GRID);
    await measureGrid(driver, engine, DEFAULT_GRID);
  } finally {
    await session.stop();
  }
}

const wanted = (process.env.DOSIRIS_BENCH_ENGINES ?? 'chromium,webkit').split(',');
const engines = [];
if (wanted.includes('chromium') && existsSync(buildFile('dosiris-serve'))) engines.push('chromium');
if (wanted.includes('webkit') && existsSync(buildFile('dosiris-automation'))) engines.push('webkit');
if (engines.length === 0) console.log('keystroke bench: no build found, nothing measured');
console.log(
  'keystroke bench: key event to next painted frame in the 0 min rate field, as ratios against the floor' +
    ' (a plain text field with no handler, nothing animating, measured in the same run, page and grid);' +
    ` ${KEYSTROKES} keystrokes per field, ${GAP_MS} to ${GAP_MS + GAP_JITTER_MS} ms apart (seed ${SEED}), the guard's fields` +
    ` in ${GUARD_BLOCKS} alternating blocks; PSS of the engine's processes before and after` +
    ` ${MEMORY_KEYSTROKES.toLocaleString('en-US')} keystrokes at the largest grid`,
);
for (const engine of engines) {
  try {
    await benchEngine(engine);
  } catch (error) {
    console.log(`${engine}: not measured: ${error.message.split('\n')[0]}`);
  }
}
