// Keystroke cost at the largest grid (interval 1 min, 500 intervals, 501 points, all three
// models, table open), in both engines: the time from a key event in the 0 min rate field (whose
// rate carries into all 500 later fields) to the next painted frame, and the same for a plain
// text field with no handler as the floor of what the engine costs anyway, idle and while the
// chart's update animation runs.
//
// Measured in the page: the key's events are raised there (the WebKitGTK driver has no input
// simulation, so both engines are driven the same way), then requestAnimationFrame and a message
// posted from it mark the moment after that frame was painted. Keystrokes are spaced like quick
// typing, so the chart's update animation of one keystroke is still running at the next.
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { buildFile } from '../tests/support/buildDir.js';

const SELF = fileURLToPath(import.meta.url);
const KEYSTROKES = Number.parseInt(process.env.DOSIRIS_BENCH_KEYSTROKES ?? '', 10) || 120;
const WARM_UP = 10;
const GAP_MS = 120;

// Browsers need a display: run again under a private Xvfb when there is none.
if (!process.env.DISPLAY && !process.env.DOSIRIS_BENCH_UNDER_XVFB) {
  const run = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1920x1200x24', process.execPath, SELF], {
    stdio: 'inherit',
    env: { ...process.env, DOSIRIS_BENCH_UNDER_XVFB: '1' },
  });
  process.exit(run.status ?? 1);
}

process.env.SE_OFFLINE = 'true';

// Runs in the page: prepares the largest grid, then times keystrokes in one field.
async function inPage(selectorOrPlain, keystrokes, warmUp, gapMs) {
  const st = await import(new URL('scripts/simulationState.js', document.baseURI).href);
  for (const id of ['chkDomino', 'chkClements', 'chkKamp']) {
    const box = document.getElementById(id);
    if (!box.checked) {
      box.checked = true;
      box.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }
  if (st.state.timerMin !== 1 || st.state.timespanCount !== 500) {
    for (const [id, value] of [['timerInput', '1'], ['timespanInput', '500']]) {
      const field = document.getElementById(id);
      field.value = value;
      field.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }
  const section = document.getElementById('tableSection');
  if (section) section.open = true;
  window.scrollTo(0, 0);

  let field;
  const plain = selectorOrPlain.startsWith('plain');
  // The chart keeps the library's update animation: a keystroke in a rate field lands while the
  // previous one's animation is still drawing. The same plain field with the chart animating the
  // same way (the rate changed after each keystroke) is the floor that animation leaves.
  const animating = selectorOrPlain === 'plain-animating';
  if (plain) {
    field = document.createElement('input');
    field.type = 'text';
    field.id = 'benchPlainField';
    document.getElementById('timelineCard').prepend(field);
  } else {
    field = document.querySelector(selectorOrPlain);
  }
  field.scrollIntoView({ block: 'center', inline: 'nearest' });
  field.focus();
  field.value = '';

  // The pause between two keystrokes is the typing speed being measured, not a wait.
  const typingGap = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const afterNextPaint = () =>
    new Promise((resolve) => {
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(null);
      });
    });

  const latencies = [];
  const handler = [];
  let text = '1';
  for (let n = 0; n < warmUp + keystrokes; n++) {
    // Type a digit, then delete it: the rate changes at every keystroke.
    const backspace = n % 2 === 1;
    const key = backspace ? 'Backspace' : String(2 + (n % 8));
    const next = backspace ? text.slice(0, -1) || '1' : text + key;
    await typingGap(gapMs);
    const t0 = performance.now();
    field.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    field.value = next;
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: backspace ? 'deleteContentBackward' : 'insertText', data: backspace ? null : key }));
    const t1 = performance.now();
    field.dispatchEvent(new KeyboardEvent('keyup', { key, bubbles: true, cancelable: true }));
    const painted = await afterNextPaint();
    text = next;
    if (n >= warmUp) {
      latencies.push(painted - t0);
      handler.push(t1 - t0);
    }
    if (animating) st.setTimelineEntry(0, 'perfRate', n % 2 === 0 ? '0.3' : '0.35');
  }
  if (plain) field.remove();
  return { latencies, handler, points: st.state.timelineInputs.length, rows: document.getElementById('dataTableBody').rows.length };
}

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: quantile(sorted, 0.5), p95: quantile(sorted, 0.95) };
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
    const run = async (target) => {
      const result = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         (${inPage})(arguments[0], arguments[1], arguments[2], arguments[3]).then(done, (e) => done({ error: String(e && e.stack || e) }));`,
        target, KEYSTROKES, WARM_UP, GAP_MS,
      );
      if (result.error) throw new Error(result.error);
      return result;
    };
    await driver.manage().setTimeouts({ script: 10 * 60 * 1000 });
    const rate = await run('#timelineGrid input[data-idx="0"][data-field="perfRate"]');
    const plain = await run('plain');
    const plainAnimating = await run('plain-animating');
    const line = (what, r) => {
      const paint = summary(r.latencies);
      const sync = summary(r.handler);
      console.log(
        `${engine.padEnd(8)} ${what.padEnd(34)} keystroke→paint median ${paint.median.toFixed(1)} ms, p95 ${paint.p95.toFixed(1)} ms` +
          ` (handler median ${sync.median.toFixed(1)} ms) over ${r.latencies.length} keystrokes`,
      );
    };
    console.log(`${engine.padEnd(8)} grid: ${rate.points} points, table rows: ${rate.rows}, all three models`);
    line('rate field at 0 min (all updates)', rate);
    line('plain text field, no handler', plain);
    line('plain text field, chart animating', plainAnimating);
  } finally {
    await session.stop();
  }
}

// DOSIRIS_BENCH_ENGINES=chromium (or webkit) measures one engine only.
const wanted = (process.env.DOSIRIS_BENCH_ENGINES ?? 'chromium,webkit').split(',');
const engines = [];
if (wanted.includes('chromium') && existsSync(buildFile('dosiris-serve'))) engines.push('chromium');
if (wanted.includes('webkit') && existsSync(buildFile('dosiris-automation'))) engines.push('webkit');
if (engines.length === 0) console.log('keystroke bench: no build found, nothing measured');
console.log(`keystroke bench: ${KEYSTROKES} keystrokes per field, ${GAP_MS} ms apart, goal: median within one 60 Hz frame (16.7 ms)`);
for (const engine of engines) {
  try {
    await benchEngine(engine);
  } catch (error) {
    console.log(`${engine}: not measured: ${error.message.split('\n')[0]}`);
  }
}
