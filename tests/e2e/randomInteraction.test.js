// Random use of the whole window: thousands of actions (grid typing with digits, junk, huge and
// negative numbers, weight, unit, model switches, mode, resolution, reset, theme, language), each
// followed by a check, inside the page, that the table, the chart and the grid all show what the
// engine gives for the state's entries, and that no "NaN" or "Infinity" shows anywhere.
// The run is seeded; a failure prints the seed and the last actions:
//   DOSIRIS_RANDOM_SEED=<seed> DOSIRIS_RANDOM_ACTIONS=<n> node --test tests/e2e/randomInteraction.test.js
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Session } from './support/engines.js';
import { AppPage, By, Key } from './support/page.js';

const SEED = Number.parseInt(process.env.DOSIRIS_RANDOM_SEED ?? '', 10) || (Date.now() % 2 ** 31);
const ACTIONS = Number.parseInt(process.env.DOSIRIS_RANDOM_ACTIONS ?? '', 10) || 2000;

let session;
let page;

before(async () => {
  session = await Session.start();
  page = new AppPage(session);
  await page.open({ storage: { dosiris_lang: 'fr', dosiris_theme: 'dark' } });
});

after(async () => {
  await session?.stop();
});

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
  const roll = random();
  if (roll < 0.55) {
    const field = random() < 0.5 ? 'bolusMg' : 'perfRate';
    const idx = random() < 0.3 ? Math.floor(random() * Math.min(pointCount, 4)) : Math.floor(random() * pointCount);
    const selector = `#timelineGrid input[data-idx="${idx}"][data-field="${field}"]`;
    return { kind: 'type', selector, text: pick(GRID_TEXTS), append: random() < 0.2 };
  }
  if (roll < 0.61) return { kind: 'type', selector: '#patientWeight', text: pick(WEIGHT_TEXTS), append: false };
  if (roll < 0.66) return { kind: 'select', selector: '#infusionUnitSelect', value: pick(UNITS) };
  if (roll < 0.75) return { kind: 'click', selector: `#${pick(SWITCHES)}` };
  if (roll < 0.81) return { kind: 'click', selector: pick(['#btnEsk', '#btnRac']) };
  if (roll < 0.86) {
    const timer = random() < 0.5;
    return { kind: 'confirm', selector: timer ? '#timerInput' : '#timespanInput', text: pick(timer ? TIMER_TEXTS : COUNT_TEXTS) };
  }
  if (roll < 0.9) return { kind: 'click', selector: '#btnRaz' };
  if (roll < 0.95) return { kind: 'select', selector: '#selectTheme', value: pick(THEMES) };
  return { kind: 'select', selector: '#selectLang', value: pick(LANGS) };
}

// The same action as DOM events raised in the page, keystroke by keystroke: for an engine whose
// WebDriver has no input simulation (the WebKitGTK driver).
function simulateInPage(action) {
  const element = document.querySelector(action.selector);
  if (!element) return;
  const fire = (type) => element.dispatchEvent(new Event(type, { bubbles: true }));
  if (action.kind === 'click') {
    element.focus();
    element.click();
  } else if (action.kind === 'select') {
    element.focus();
    element.value = action.value;
    fire('input');
    fire('change');
  } else {
    element.focus();
    let text = action.append ? element.value : '';
    if (!action.append && element.value !== '') {
      element.value = '';
      fire('input');
    }
    for (const key of action.text) {
      text += key;
      element.value = text;
      fire('input');
    }
    if (action.kind === 'confirm') {
      fire('change');
      element.blur();
    }
  }
}

let simulated = false;

const SIDE_PANEL = /^#(patientWeight|infusionUnitSelect|timerInput|timespanInput|chkDomino|chkClements|chkKamp)$/;

async function performReal(action) {
  // The sticky header may cover a side-panel control that the driver scrolls to the top edge.
  if (SIDE_PANEL.test(action.selector)) {
    await page.driver.executeScript("document.querySelector(arguments[0]).scrollIntoView({ block: 'center' })", action.selector);
  }
  if (action.kind === 'select') {
    await page.select(action.selector, action.value);
    return;
  }
  const element = await page.driver.findElement(By.css(action.selector));
  if (action.kind === 'click') {
    await element.click();
    return;
  }
  const keys = action.append ? [action.text] : [Key.chord(Key.CONTROL, 'a'), action.text === '' ? Key.DELETE : action.text];
  if (action.kind === 'confirm') keys.push(Key.TAB);
  await element.sendKeys(...keys.filter((k) => k !== ''));
}

// Everything the views show against what the engine gives for the state's entries. Runs in the
// page with the app's own module instances (cached on window by the set-up).
// `stale`: the grid field typed into last when no update has run since focus left it; it may
// still show the text as typed.
function checkInPage(stale) {
  const { pk, st } = window.__randomCheck;
  const staleField = stale ? document.querySelector(stale) : null;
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
      if (field === focused || field === staleField) continue;
      const want = event.isExplicit ? fmt(entry.perfRate) : event.infusionRate > 0 ? fmt(event.infusionRate) : '';
      if (field.value !== want) problems.push(`rate field ${i}: "${field.value}" instead of "${want}"`);
    } else if (field !== focused && field !== staleField) {
      const want = entry.bolusMg === 0 ? '' : fmt(entry.bolusMg);
      if (field.value !== want) problems.push(`bolus field ${i}: "${field.value}" instead of "${want}"`);
    }
  }
  return { problems: problems.slice(0, 8), points: inputs.length };
}

test(`random interaction (seed ${SEED}, ${ACTIONS} actions)`, { timeout: 15 * 60 * 1000 }, async (t) => {
  t.diagnostic(`random interaction seed ${SEED} on ${session.engine}; replay with DOSIRIS_RANDOM_SEED=${SEED}`);
  console.log(`random interaction seed ${SEED} (${session.engine}, ${ACTIONS} actions)`);
  await page.withModule('scripts/simulationState.js', async (st) => {
    const pk = await import(new URL('scripts/pkCore.js', document.baseURI).href);
    window.__randomCheck = { pk, st };
  });

  const random = prng(SEED);
  const recent = [];
  let points = 61;
  let stale = null;
  const started = Date.now();
  for (let n = 0; n < ACTIONS; n++) {
    const action = makeAction(random, points);
    recent.push(JSON.stringify(action));
    if (recent.length > 12) recent.shift();
    // Every action but a theme or language choice runs an update at once, which rewrites the
    // field typed into before (a language choice updates only once its catalogue has loaded).
    if (action.kind === 'type' && action.selector.startsWith('#timelineGrid')) stale = action.selector;
    else if (!['#selectTheme', '#selectLang'].includes(action.selector)) stale = null;
    let result;
    if (!simulated) {
      try {
        await performReal(action);
      } catch (error) {
        if (error?.name !== 'UnsupportedOperationError') throw new Error(`action ${n} ${recent.at(-1)} (seed ${SEED}): ${error.message}`);
        simulated = true;
        t.diagnostic('this engine has no WebDriver input: actions are raised as DOM events in the page');
      }
    }
    if (simulated) {
      result = await page.driver.executeScript(
        `(${simulateInPage})(arguments[0]); return (${checkInPage})(arguments[1]);`,
        action,
        stale,
      );
    } else {
      result = await page.driver.executeScript(`return (${checkInPage})(arguments[0]);`, stale);
    }
    points = result.points;
    assert.deepEqual(result.problems, [], `after action ${n} (seed ${SEED}); last actions:\n${recent.join('\n')}`);
  }
  t.diagnostic(`${ACTIONS} actions in ${((Date.now() - started) / 1000).toFixed(1)} s`);

  // Let a pending catalogue load finish, then look at the console.
  await page.settle(500);
  const final = await page.driver.executeScript(`return (${checkInPage})(arguments[0]);`, stale);
  assert.deepEqual(final.problems, []);
  assert.deepEqual(await session.consoleErrors(), []);
});
