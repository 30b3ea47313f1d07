// Random use of the whole window: thousands of actions (grid typing with digits, junk, huge and
// negative numbers, weight, unit, model switches, mode, resolution, reset, theme, language), each
// followed by a check, inside the page, that the table, the chart and the grid all show what the
// engine gives for the state's entries, and that no "NaN" or "Infinity" shows anywhere.
// The run is seeded (the same fixed seed as the property tests unless DOSIRIS_RANDOM_SEED names
// another, or "fresh"); a failure prints the seed and the last actions:
//   DOSIRIS_RANDOM_SEED=<seed> DOSIRIS_RANDOM_ACTIONS=<n> node --test tests/e2e/randomInteraction.test.js
// Every 1,000 actions it prints "random interaction: <n> actions done" (the soak reads the memory
// there). DOSIRIS_RANDOM_PROBE_EVERY=<n> also prints, after a forced garbage collection, the
// page's counts every n actions (DOM nodes, chart instances, undo steps, grids built and old ones
// not yet collected), the JavaScript heap (in WebKit with the most numerous kinds of object; in
// Chromium with the DevTools DOM counters) and each process's PSS, to find what grows.
// DOSIRIS_RANDOM_MEMORY=1 (the soak's) prints the memory of the engine's processes at each
// milestone and at the end, read at a quiet moment and in one state: the plan set aside and the
// grid the run starts with shown, the views settled, after a forced collection, and once the
// total has settled; then the plan comes back. Chromium collects through DevTools; WebKit through
// the test build's dosirisCollectGarbage(), which these two switches ask the app for.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { By, Key } from './support/page.js';
import { typeInPage } from '../support/input.js';
import { sessionPerFile, FRENCH_DARK } from './support/perFile.js';
import { readFileSync } from 'node:fs';
import { commandName, descendants, pssKiB, settledPssKiB } from '../support/processTree.js';
import { chosenSeed } from '../support/seed.js';

const SEED = chosenSeed(process.env.DOSIRIS_RANDOM_SEED);
const ACTIONS = Number.parseInt(process.env.DOSIRIS_RANDOM_ACTIONS ?? '', 10) || 1000;
const PROBE_EVERY = Number.parseInt(process.env.DOSIRIS_RANDOM_PROBE_EVERY ?? '', 10) || 0;
const QUIET_MEMORY = process.env.DOSIRIS_RANDOM_MEMORY === '1';
const MILESTONE = 1000;

// The app reads it when the session starts, which the next line begins at once.
if (QUIET_MEMORY || PROBE_EVERY > 0) process.env.DOSIRIS_TEST_FORCED_COLLECTION = '1';
const page = sessionPerFile({ openFirst: FRENCH_DARK });

// mulberry32: small, fast, and the same sequence for the same seed everywhere.
function prng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const GRID_TEXTS = [
  '3', '12', '35', '0.3', '1.50', '0', '00012', '2.25', '0.05', '7',
  'abc', '--', '1e', '.', 'e5', '1,5', '+4',
  '1e300', '99999999999999999999999', '1e999', '123456789012', '5e15',
  '-5', '-0.3', '-1e300', '-0', '',
];
const WEIGHT_TEXTS = ['70', '0', '', '-5', '250', '1e3', 'abc', '35.5', '29.9', '120', '1e308'];
const TIMER_TEXTS = ['1', '2', '5', '10', '15', '0', 'abc', '7', '-3'];
const COUNT_TEXTS = ['1', '2', '5', '12', '30', '60', '60', '100', '500', '0', '900', 'x'];
const UNITS = ['mg_kg_h', 'mcg_kg_min', 'mg_h'];
const THEMES = ['dark', 'light', 'monokai'];
const LANGS = ['fr', 'en', 'cn'];
const SWITCHES = ['chkDomino', 'chkClements', 'chkKamp'];

function makeAction(random, pointCount) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  // A large grid makes every keystroke costly: leave it again soon.
  // A resolution that would drop entries asks first: `drop` is the answer.
  if (pointCount > 101 && random() < 0.15) return { kind: 'confirm', selector: '#timespanInput', text: pick(COUNT_TEXTS), drop: random() < 0.5 };
  const roll = random();
  if (roll < 0.55) {
    // A grid field, often one of the first four (whose rate carries the furthest); the page
    // turns the position into an index of the grid it has at that moment.
    const field = random() < 0.5 ? 'bolusMg' : 'perfRate';
    return { kind: 'type', field, pos: random(), early: random() < 0.3, text: pick(GRID_TEXTS), append: random() < 0.2 };
  }
  if (roll < 0.61) return { kind: 'type', selector: '#patientWeight', text: pick(WEIGHT_TEXTS), append: false };
  // With rates typed, a new unit asks first; the action says the answer.
  if (roll < 0.66) return { kind: 'select', selector: '#infusionUnitSelect', value: pick(UNITS), unitAnswer: pick(['btnUnitConvert', 'btnUnitKeep', 'btnUnitCancel']) };
  if (roll < 0.75) return { kind: 'click', selector: `#${pick(SWITCHES)}` };
  if (roll < 0.81) return { kind: 'click', selector: pick(['#btnEsk', '#btnRac']) };
  if (roll < 0.86) {
    const timer = random() < 0.5;
    return { kind: 'confirm', selector: timer ? '#timerInput' : '#timespanInput', text: pick(timer ? TIMER_TEXTS : COUNT_TEXTS), drop: random() < 0.5 };
  }
  if (roll < 0.9) return { kind: 'click', selector: '#btnRaz' };
  if (roll < 0.95) return { kind: 'select', selector: '#selectTheme', value: pick(THEMES) };
  return { kind: 'select', selector: '#selectLang', value: pick(LANGS) };
}

// The control an action acts on; a grid position becomes an index of the grid in the page now.
function resolveTarget(action) {
  if (!action.field) return action.selector;
  const count = document.getElementById('timelineGrid').children.length;
  const idx = Math.floor(action.pos * (action.early ? Math.min(count, 4) : count));
  action.selector = `#timelineGrid input[data-idx="${idx}"][data-field="${action.field}"]`;
  return action.selector;
}

// The same action raised in the page, keystroke by keystroke with the shared in-page typing: for
// an engine whose WebDriver has no input simulation (the WebKitGTK driver). Thousands of
// actions are raised in batches here rather than through the X display one by one. True when it
// answered a question whose answer is still to apply.
function simulateInPage(action) {
  const selector = resolveTarget(action);
  const element = document.querySelector(selector);
  if (!element) return;
  if (action.kind === 'click') {
    element.focus();
    element.click();
  } else if (action.kind === 'select') {
    element.focus();
    element.value = action.value;
    element.dispatchEvent(new Event('input', { bubbles: true }));
    element.dispatchEvent(new Event('change', { bubbles: true }));
    if (action.unitAnswer && !document.getElementById('modalUnitQuestion').classList.contains('hidden')) {
      document.getElementById(action.unitAnswer).click();
    }
  } else {
    typeInPage(selector, action.text, action.kind === 'confirm', action.append);
    // The question before dropping entries opens at once. Its answer applies in the question's
    // promise continuation, so the caller lets that run before it waits for the views.
    if (action.kind === 'confirm' && !document.getElementById('modalConfirm').classList.contains('hidden')) {
      document.getElementById(action.drop ? 'btnConfirmAccept' : 'btnConfirmCancel').click();
      return true;
    }
  }
}

// Everything the views show against what the engine gives for the state's entries. Runs in the
// page with the app's own module instances (cached on window by the set-up).
function checkInPage() {
  const { pk, st } = window.__randomCheck;
  // Leaving a grid field runs nothing: a field typed into keeps its text until the first update
  // after it was left. Each update stores a new results record, so a field left while the
  // current record was already in force may still show the text as typed. (An update that lands
  // while the field still has focus, a language's catalogue arriving late for one, leaves it so.)
  const data = st.state.currentSimulationData;
  const isStale = (field) => window.__randomLeft.get(field)?.deref() === data;
  const problems = [];
  const bad = (text) => /NaN|Infinity|undefined|null/.test(text);
  const fmt = pk.formatNumber;
  const inputs = st.state.timelineInputs;
  const weightKg = st.effectiveWeight();
  const unit = st.effectiveUnit();
  const events = pk.processTimelineEvents(inputs, weightKg, unit);
  const series = st.MODEL_SERIES.map(({ model, switchId }) =>
    st.isModelEnabled(switchId) ? pk.generateSimulationData({ model, weightKg, timelineInputs: inputs, infusionUnit: unit }) : null,
  );

  // Table: every row, every cell.
  const rows = [...document.getElementById('dataTableBody').rows];
  if (rows.length !== events.length) problems.push(`table has ${rows.length} rows for ${events.length} points`);
  events.forEach((event, i) => {
    const want = [
      `${event.time} min`,
      event.bolusMg === 0 ? '-' : fmt(event.bolusMg),
      fmt(event.infusionRate),
      ...series.map((points) => (points === null ? '-' : points[i].cp === null ? 'OVER' : fmt(points[i].cp))),
    ];
    const got = rows[i] ? [...rows[i].cells].map((c) => c.textContent) : [];
    if (got.join('|') !== want.join('|')) problems.push(`row ${i}: ${got.join(' ')} instead of ${want.join(' ')}`);
    if (got.some(bad)) problems.push(`row ${i} shows ${got.join(' ')}`);
    if (rows[i] && rows[i].className !== (i % 2 === 0 ? 'row-alt-1' : 'row-alt-2')) problems.push(`row ${i} background ${rows[i].className}`);
  });

  // Chart: one curve per enabled model with the engine's values, the scale from the finite peak.
  const chart = Chart.getChart('pkChart');
  const present = series.filter((points) => points !== null);
  const datasets = chart.data.datasets;
  if (datasets.length !== present.length) problems.push(`chart has ${datasets.length} curves for ${present.length} models`);
  let peak = 0;
  present.forEach((points, k) => {
    const data = datasets[k]?.data ?? [];
    points.forEach((p, i) => {
      if (data[i] !== p.cp) problems.push(`curve ${k} point ${i}: ${data[i]} instead of ${p.cp}`);
      if (p.cp !== null && p.cp > peak) peak = p.cp;
    });
    if (data.some((v) => v !== null && !Number.isFinite(v))) problems.push(`curve ${k} holds a non-finite value`);
  });
  const max = peak > 0 ? Math.ceil(peak * 1.1) : 50;
  if (chart.scales.y.max !== max) problems.push(`chart maximum ${chart.scales.y.max} instead of ${max}`);
  if (chart.data.labels.length !== events.length) problems.push(`chart has ${chart.data.labels.length} labels`);
  for (const [key, band] of Object.entries(chart.config.options.plugins.annotation.annotations)) {
    if (!Number.isFinite(band.yMin) || !Number.isFinite(band.yMax) || band.yMax > max || bad(String(band.label.content))) {
      problems.push(`band ${key}: ${band.yMin}-${band.yMax} ${band.label.content}`);
    }
  }

  // Grid: looks follow the events; every field but the focused one shows the state.
  const focused = document.activeElement;
  const cells = document.getElementById('timelineGrid').children;
  if (cells.length !== inputs.length) problems.push(`grid has ${cells.length} cells for ${inputs.length} points`);
  for (const field of document.querySelectorAll('#timelineGrid input')) {
    const i = Number(field.dataset.idx);
    const entry = inputs[i];
    const event = events[i];
    if (bad(field.value)) problems.push(`field ${i} ${field.dataset.field} shows ${field.value}`);
    if (field.dataset.field === 'perfRate') {
      const explicit = field.classList.contains('rate-explicit');
      if (explicit !== event.isExplicit) problems.push(`rate field ${i} look ${explicit ? 'explicit' : 'carried'}`);
      if (field === focused || isStale(field)) continue;
      // A text that is no dose stays in its field as typed (the state keeps it), marked.
      const want = entry.invalidText?.perfRate ?? (event.isExplicit ? fmt(entry.perfRate) : event.infusionRate > 0 ? fmt(event.infusionRate) : '');
      if (field.value !== want) problems.push(`rate field ${i}: "${field.value}" instead of "${want}"`);
    } else if (field !== focused && !isStale(field)) {
      const want = entry.invalidText?.bolusMg ?? (entry.bolusMg === 0 ? '' : fmt(entry.bolusMg));
      if (field.value !== want) problems.push(`bolus field ${i}: "${field.value}" instead of "${want}"`);
    }
  }
  // Every grid the page builds is remembered weakly: the probe counts the old ones still alive.
  const firstCell = cells[0];
  const grids = (window.__randomGrids ??= { last: null, refs: [] });
  if (firstCell && firstCell !== grids.last) {
    grids.last = firstCell;
    grids.refs.push(new WeakRef(firstCell));
  }
  return { problems: problems.slice(0, 8), points: inputs.length };
}

// The chart's update, the table and the grid's fields away from the one typed in follow an
// action one frame after the frame that shows it.
function whenViewsSettled() {
  const { chart, table, grid } = window.__randomCheck;
  // A page that stops drawing frames is checked as it is after 10 s rather than waited on.
  return new Promise((resolve) => {
    const watchdog = setTimeout(resolve, 10000);
    const poll = () => (chart.chartUpdatePending() || table.tableWritePending() || grid.gridRestylePending() ? requestAnimationFrame(poll) : (clearTimeout(watchdog), resolve()));
    poll();
  });
}

// Simulated actions are raised in batches: each action is still checked in the page right after
// it, but the driver's round trip is paid once per batch.
const SIMULATED_BATCH = 5;

// One round trip for a real action's preparation and the previous action's check: runs the check
// and, for the next action, scrolls its control clear of the sticky header and focuses a field.
function checkAndPrepare(next) {
  const result = checkInPage();
  if (next) {
    const element = document.querySelector(resolveTarget(next));
    result.selector = next.selector;
    if (element) {
      element.scrollIntoView({ block: 'center', inline: 'center' });
      // Typing goes to the focused field. An element handed back to the driver stays referenced
      // by its DevTools session until the page goes: a grid field returned at every action kept
      // every grid the run ever built. Only fixed controls are handed back, to be clicked.
      if (next.kind === 'type' || next.kind === 'confirm') element.focus();
      else result.element = element;
    }
  }
  return result;
}

async function performRealPrepared(action, element) {
  if (action.kind === 'select') {
    // The option itself is clicked: the drop-down list it would open first only costs a popup
    // window per action, and the page gets the same input and change events.
    await element.findElement(By.css(`option[value="${action.value}"]`)).click();
    const asked = action.unitAnswer && (await page.driver.executeScript("return !document.getElementById('modalUnitQuestion').classList.contains('hidden')"));
    if (asked) await page.driver.findElement(By.id(action.unitAnswer)).click();
    return;
  }
  if (action.kind === 'click') {
    await element.click();
    return;
  }
  // The field already has focus: select its text (unless appending), then type.
  let keys = page.driver.actions({ async: true });
  if (!action.append) keys = keys.keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL);
  if (action.text !== '') keys = keys.sendKeys(action.text);
  else if (!action.append) keys = keys.sendKeys(Key.DELETE);
  if (action.kind === 'confirm') keys = keys.sendKeys(Key.TAB);
  await keys.perform();
  if (action.kind !== 'confirm') return;
  // A resolution that would drop entries asks first; the action says the answer.
  const asked = await page.driver.executeScript("return !document.getElementById('modalConfirm').classList.contains('hidden')");
  if (asked) await page.driver.findElement(By.id(action.drop ? 'btnConfirmAccept' : 'btnConfirmCancel')).click();
}

// The page's own counts, read in the page.
function pageCountsInPage() {
  const undo = window.__randomCheck.undo;
  return {
    domElements: document.getElementsByTagName('*').length,
    charts: Object.keys(Chart.instances).length,
    undoSteps: undo ? undo.undoDepth() : null,
    gridsBuilt: window.__randomGrids?.refs.length ?? 0,
    oldGridsAlive: (window.__randomGrids?.refs ?? []).filter((ref) => {
      const cell = ref.deref();
      return cell !== undefined && !cell.isConnected;
    }).length,
  };
}

// A full, synchronous garbage collection in the page's engine. WebKit's answers with its
// collector's figures afterwards (heap size, object counts by type); Chromium's with nothing.
async function collectGarbage() {
  if (page.session.engine !== 'chromium') return page.driver.executeScript('return dosirisCollectGarbage()');
  await page.driver.sendAndGetDevToolsCommand('HeapProfiler.collectGarbage', {});
  return null;
}

// What a probe prints after a forced collection: the page's counts and the heap.
async function probe(n) {
  const chromium = page.session.engine === 'chromium';
  const cdp = (command, params = {}) => page.driver.sendAndGetDevToolsCommand(command, params);
  const collected = await collectGarbage();
  const counts = await page.driver.executeScript(`return (${pageCountsInPage})()`);
  if (collected) {
    const mostObjects = Object.entries(collected.objectTypeCounts ?? {}).sort((a, b) => b[1] - a[1]).slice(0, 10);
    Object.assign(counts, {
      heapMiB: +(collected.heapSize / 2 ** 20).toFixed(2),
      extraMemoryMiB: +(collected.extraMemorySize / 2 ** 20).toFixed(2),
      objects: collected.objectCount,
      mostObjects: Object.fromEntries(mostObjects),
    });
  }
  if (chromium) {
    const heap = await cdp('Runtime.getHeapUsage');
    const dom = await cdp('Memory.getDOMCounters');
    Object.assign(counts, { heapUsedMiB: +(heap.usedSize / 2 ** 20).toFixed(2), ...dom });
  }
  console.log(`random interaction probe after ${n} actions: ${JSON.stringify({ ...counts, pssMiB: pssByProcess() })}`);
}

// The memory of this run's engine processes by kind (a Chromium helper by its --type).
function pssByProcess() {
  const kinds = {};
  for (const pid of descendants(process.pid)) {
    let kind = commandName(pid);
    if (kind === null || kind === 'node') continue;
    try {
      const type = readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([\w-]+)/);
      if (type) kind += `:${type[1]}`;
    } catch {
      continue;
    }
    kinds[kind] = +((kinds[kind] ?? 0) + pssKiB([pid]) / 1024).toFixed(1);
  }
  return kinds;
}

// Milestones and probes fall due when the count of actions done passes a multiple.
// Returns whether the page was rebuilt meanwhile (a memory reading), so that an element prepared
// for the next action must be looked up again.
async function afterActions(before, after) {
  const passed = (every) => every > 0 && Math.floor(after / every) > Math.floor(before / every);
  let rebuilt = false;
  if (passed(MILESTONE)) {
    const milestone = Math.floor(after / MILESTONE) * MILESTONE;
    rebuilt = await printQuietMemory(`after ${milestone} actions`);
    console.log(`random interaction: ${milestone} actions done`);
  }
  if (passed(PROBE_EVERY)) await probe(after);
  return rebuilt;
}

// The engine's processes: everything this test started but node itself.
function enginePids() {
  return descendants(process.pid).filter((pid) => {
    const name = commandName(pid);
    return name !== null && name !== 'node';
  });
}

// A reading taken in the middle of an update holds that update's garbage, and one sample of a
// browser's several processes moves by tens of MiB: the soak compares readings taken alike, once
// the views have settled, after a forced collection, and once the total has stopped moving.
async function printQuietMemory(when) {
  if (!QUIET_MEMORY) return false;
  // A reading at 501 time points holds ten times the cells and rows of one at 61: every reading is
  // taken at the grid the run starts with, so that what it shows is what the run kept.
  await setPlanAside(true);
  await page.viewsSettled();
  await collectGarbage();
  const { kib, settled } = await settledPssKiB(enginePids, { timeoutMs: 20000, intervalMs: 1000 });
  console.log(`random interaction memory ${when}: ${(kib / 1024).toFixed(1)} MiB${settled ? '' : ' (not settled)'}`);
  await setPlanAside(false);
  await page.viewsSettled();
  return true;
}

// aside: keep the plan shown (its file text, in the page) and show the start's grid instead (5 min,
// 60 intervals, nothing typed); otherwise put the kept plan back.
function setPlanAside(aside) {
  return page.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const aside = arguments[0];
     const base = document.baseURI;
     Promise.all(['scripts/plan/planFile.js', 'scripts/plan/planSession.js'].map((name) => import(new URL(name, base).href)))
       .then(([file, session]) => {
         if (aside) {
           window.__randomPlanAside = file.serialisePlan(session.currentPlan());
           document.activeElement?.blur?.();
           for (const [id, value] of [['timerInput', '5'], ['timespanInput', '60']]) {
             const field = document.getElementById(id);
             field.value = value;
             field.dispatchEvent(new Event('change', { bubbles: true }));
           }
         } else {
           const parsed = file.parsePlan(window.__randomPlanAside);
           if (!parsed.ok) throw new Error('the plan set aside does not read back: ' + JSON.stringify(parsed));
           session.applyPlan(parsed.plan);
         }
         done(null);
       })
       .catch((error) => done(String(error && error.stack || error)));`,
    aside,
  ).then((error) => {
    if (error) throw new Error(error);
  });
}

// A safety net against a session that stops answering, never a speed check: a long run (the soak's
// 10,000 actions on a busy machine) gets room in proportion to its length.
const TIME_LIMIT_MS = Math.max(30 * 60 * 1000, ACTIONS * 600);

test(`random interaction (seed ${SEED}, ${ACTIONS} actions)`, { timeout: TIME_LIMIT_MS }, async (t) => {
  t.diagnostic(`random interaction seed ${SEED} on ${page.session.engine}; replay with DOSIRIS_RANDOM_SEED=${SEED}`);
  console.log(`random interaction seed ${SEED} (${page.session.engine}, ${ACTIONS} actions)`);
  await page.withModule('scripts/state/simulationState.js', async (st) => {
    const script = (name) => import(new URL(`scripts/${name}`, document.baseURI).href);
    const [pk, chart, table, grid, undo] = await Promise.all(
      ['engine/pkCore.js', 'views/chartManager.js', 'views/dataTable.js', 'views/grid/timelineGrid.js', 'plan/undoHistory.js'].map(script),
    );
    window.__randomCheck = { pk, st, chart, table, grid, undo };
  });
  // The page-side helpers, installed once; they call each other by name.
  await page.driver.executeScript(`
    const resolveTarget = (${resolveTarget});
    const typeInPage = (${typeInPage});
    const simulateInPage = (${simulateInPage});
    const checkInPage = (${checkInPage});
    const checkAndPrepare = (${checkAndPrepare});
    const whenViewsSettled = (${whenViewsSettled});
    window.__random = { simulateInPage, checkInPage, checkAndPrepare, whenViewsSettled };
    // Each grid field left, with the results record in force when it was left: weakly, since only
    // its identity is compared (a record no longer held is not the current one), and a whole
    // record kept for each of up to 1,002 fields is memory of the test's that the soak counts.
    window.__randomLeft = new WeakMap();
    document.addEventListener('focusout', (event) => {
      const data = window.__randomCheck.st.state.currentSimulationData;
      if (event.target.closest?.('#timelineGrid')) window.__randomLeft.set(event.target, data && new WeakRef(data));
    }, true);`);
  const settledCheckAndPrepare = (next) =>
    page.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const next = arguments[0];
       window.__random.whenViewsSettled().then(() => done(window.__random.checkAndPrepare(next)));`,
      next,
    );

  // With real input every key and click waits for the renderer, which spends each frame of the
  // chart's update animation redrawing the curves: with the animation, an action cost ~0.6 s.
  // What is checked is the data the views show, the same with or without the animation, so the
  // run asks for less motion (the chart then updates at once); the in-page actions of the other
  // engine keep the animation running.
  if (page.session.engine === 'chromium') {
    await page.driver.sendDevToolsCommand('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-motion', value: 'reduce' }] });
    await page.waitFor(() => page.driver.executeScript("return Chart.getChart('pkChart').options.animation === false"), 'the chart to follow the wish for less motion');
  }
  const random = prng(SEED);
  const recent = [];
  let points = 61;
  const fail = (n, problems) =>
    assert.deepEqual(problems, [], `after action ${n} (seed ${SEED}); last actions:\n${recent.join('\n')}`);
  const remember = (action) => {
    recent.push(JSON.stringify(action));
    if (recent.length > 12) recent.shift();
  };
  const started = Date.now();

  // Real input where the engine's driver has it.
  const simulated = !page.input.webDriverInput;
  if (simulated) t.diagnostic('this engine has no WebDriver input: actions are raised in the page');
  let n = 0;
  let action = makeAction(random, points);
  let prepared = await settledCheckAndPrepare(simulated ? null : action);
  fail(-1, prepared.problems);
  if (!simulated) action = { ...action, selector: prepared.selector };
  for (; !simulated && n < ACTIONS; n++) {
    remember(action);
    try {
      await performRealPrepared(action, prepared.element);
    } catch (error) {
      throw new Error(`action ${n} ${recent.at(-1)} (seed ${SEED}): ${error.message}`);
    }
    const next = n + 1 < ACTIONS ? makeAction(random, points) : null;
    prepared = await settledCheckAndPrepare(next);
    fail(n, prepared.problems);
    if (await afterActions(n, n + 1)) {
      prepared = await settledCheckAndPrepare(next);
      fail(n, prepared.problems);
    }
    points = prepared.points;
    if (next) action = { ...next, selector: prepared.selector };
  }

  // Otherwise the same actions as DOM events, checked after each one.
  if (simulated) {
    while (n < ACTIONS) {
      const batch = [];
      for (let k = 0; k < SIMULATED_BATCH && n + k < ACTIONS; k++) {
        batch.push(k === 0 ? action : makeAction(random, points));
      }
      const results = await page.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const batch = arguments[0];
         (async () => {
           const results = [];
           for (const action of batch) {
             if (window.__random.simulateInPage(action)) await new Promise((resolve) => setTimeout(resolve, 0));
             await window.__random.whenViewsSettled();
             const result = window.__random.checkInPage();
             result.selector = action.selector;
             results.push(result);
             if (result.problems.length) break;
           }
           return results;
         })().then(done, (error) => done([{ problems: [String(error && error.stack || error)], points: 0 }]));`,
        batch,
      );
      results.forEach((result, k) => {
        remember({ ...batch[k], selector: result.selector });
        fail(n + k, result.problems);
      });
      await afterActions(n, n + batch.length);
      n += batch.length;
      points = results.at(-1).points;
      action = makeAction(random, points);
    }
  }
  // Printed at once (a diagnostic is printed only when the test ends, after the session may
  // have begun to close): the soak's last memory figure is taken here.
  await printQuietMemory('at the end');
  console.log(`random interaction: all ${ACTIONS} actions done`);
  t.diagnostic(`${ACTIONS} actions in ${((Date.now() - started) / 1000).toFixed(1)} s`);

  // Let a pending catalogue load finish, then look at the console.
  await page.waitFor(
    () => page.driver.executeScript(`
      const tags = { fr: 'fr', en: 'en', cn: 'zh-Hans' };
      return document.documentElement.getAttribute('lang') === tags[document.getElementById('selectLang').value];`),
    'the chosen language to be applied',
  );
  await page.viewsSettled();
  const final = await page.driver.executeScript('return window.__random.checkInPage()');
  assert.deepEqual(final.problems, []);
  assert.deepEqual(await page.session.consoleErrors(), []);
});
