// The timeline entry grid in the running app: cells, the two rate looks, the focus rule and the
// rebuilds (resolution, language).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { paintedColours, sameColour, withColourProbe } from '../support/colour.js';
import { sessionPerFile, FRENCH_DARK, bolusField, rateField } from './support/perFile.js';

const page = sessionPerFile({ openEach: FRENCH_DARK });

// Everything the grid shows, read in one pass.
// The fields away from the one typed in follow a keystroke one frame later.
async function readGrid() {
  await page.viewsSettled();
  return page.driver.executeScript(() => {
    const grid = document.getElementById('timelineGrid');
    return [...grid.children].map((cell) => {
      const rate = cell.querySelector('input[data-field="perfRate"]');
      const bolus = cell.querySelector('input[data-field="bolusMg"]');
      return {
        heading: cell.firstElementChild.textContent,
        captions: [...cell.querySelectorAll('label')].map((l) => l.textContent),
        bolus: bolus.value,
        rate: rate.value,
        explicit: rate.classList.contains('rate-explicit'),
        carried: rate.classList.contains('rate-carried'),
        idx: [bolus.dataset.idx, rate.dataset.idx],
        types: [bolus.type, rate.type],
        inputModes: [bolus.inputMode, rate.inputMode],
        placeholders: [bolus.placeholder, rate.placeholder],
      };
    });
  });
}

async function fieldLook(selector) {
  await page.animationsDone(selector); // colour changes ease over 0.15 s
  return page.driver.executeScript(withColourProbe(`
    const field = document.querySelector(arguments[0]);
    const s = getComputedStyle(field);
    return {
      color: shownRgba(field, 'color'),
      background: shownRgba(field, 'background-color'),
      border: shownRgba(field, 'border-top-color'),
      weight: s.fontWeight,
      style: s.fontStyle,
    };`), selector);
}

function assertColour(actual, expected, what) {
  assert.ok(sameColour(actual, expected), `${what}: ${actual} instead of ${expected}`);
}

// Leaves the grid and runs one update (the active mode button recomputes without changing a look).
async function blurAndUpdate() {
  await page.click('btnEsk');
  await page.viewsSettled();
}

test('the default grid has 61 empty cells from 0 to 300 min, every rate carried', async () => {
  const cells = await readGrid();
  assert.equal(cells.length, 61);
  cells.forEach((cell, i) => {
    assert.equal(cell.heading, `${i * 5} min`);
    assert.deepEqual(cell.idx, [String(i), String(i)]);
    assert.deepEqual(cell.types, ['text', 'text']);
    assert.deepEqual(cell.inputModes, ['decimal', 'decimal']);
    assert.deepEqual(cell.placeholders, ['0', '0']);
    assert.equal(cell.bolus, '');
    assert.equal(cell.rate, '');
    assert.ok(cell.carried && !cell.explicit, `cell ${i} carried`);
  });
  assert.deepEqual(cells[0].captions, await page.withModule('scripts/platform/i18n.js', (m) => [m.t('timeline.bolus'), m.t('timeline.perf')]));
  const cellBox = await page.rect('#timelineGrid > :first-child');
  assert.ok(cellBox.width >= 80 - 0.5, `cell width ${cellBox.width}`);
});

test('the carried look uses the theme tokens and the explicit look the fixed cyan', async () => {
  const carried = await fieldLook(rateField(0));
  const [text3, surface3, borderSoft] = await paintedColours(page.driver, ['var(--text-3)', 'var(--surface-3)', 'var(--border-soft)']);
  assertColour(carried.color, text3, 'carried text');
  assertColour(carried.background, surface3, 'carried background');
  assertColour(carried.border, borderSoft, 'carried border');
  assert.deepEqual([carried.weight, carried.style], ['400', 'italic']);

  await page.type(rateField(0), '2');
  await page.click(bolusField(5));
  const explicit = await fieldLook(rateField(0));
  const [pale, dark, cyan] = await paintedColours(page.driver, [
    'oklch(91.7% 0.08 205.041)', 'oklch(30.2% 0.056 229.695 / 0.9)', 'oklch(78.9% 0.154 211.53)',
  ]);
  assertColour(explicit.color, pale, 'explicit text');
  assertColour(explicit.background, dark, 'explicit background');
  assertColour(explicit.border, cyan, 'explicit border');
  assert.deepEqual([explicit.weight, explicit.style], ['700', 'normal']);
});

test('0.3 at 0 min turns explicit at its first keystroke and carries into every later field', async () => {
  await page.click(rateField(0));
  await page.keys(rateField(0), '0');
  let cells = await readGrid();
  assert.ok(cells[0].explicit, 'explicit from the first numeric keystroke');
  await page.keys(rateField(0), '.3');
  cells = await readGrid();
  assert.equal(cells[0].rate, '0.3');
  assert.ok(cells[0].explicit);
  for (const cell of cells.slice(1)) {
    assert.equal(cell.rate, '0.3', cell.heading);
    assert.ok(cell.carried, cell.heading);
  }

  // An explicit stop at 15 min empties every later field; 5 and 10 min still carry 0.3.
  await page.type(rateField(3), '0');
  cells = await readGrid();
  assert.deepEqual(cells.slice(0, 4).map((c) => [c.rate, c.explicit]), [['0.3', true], ['0.3', false], ['0.3', false], ['0', true]]);
  for (const cell of cells.slice(4)) assert.deepEqual([cell.rate, cell.carried], ['', true], cell.heading);
});

test('a focused field is never rewritten; it is written once focus has left and an update ran', async () => {
  await page.type(rateField(0), '0.3');
  await page.type(rateField(3), '0');

  // Clearing the explicit stop while typing: carried look at once, but the field stays empty.
  await page.keys(rateField(3), '\b');
  let cells = await readGrid();
  assert.deepEqual([cells[3].rate, cells[3].carried], ['', true]);
  assert.equal(cells[4].rate, '0.3', 'the rate carries on past the cleared stop');
  await blurAndUpdate();
  cells = await readGrid();
  assert.deepEqual([cells[3].rate, cells[3].carried], ['0.3', true]);

  // "1.50" stays as typed through its own updates, then reads 1.5.
  await page.type(bolusField(2), '1.50');
  assert.equal(await page.value(bolusField(2)), '1.50');
  await blurAndUpdate();
  assert.equal(await page.value(bolusField(2)), '1.5');

  // A bolus of 0 is no bolus: the field empties once left.
  await page.type(bolusField(4), '0');
  assert.equal(await page.value(bolusField(4)), '0');
  await blurAndUpdate();
  assert.equal(await page.value(bolusField(4)), '');
});

test('a field showing a carried rate takes the focus with its whole text selected: a typed 0 replaces it', async () => {
  await page.typeKeys(rateField(0), '0.3');
  await blurAndUpdate();
  // A real click on the middle of the carried "0.3", then "0": the infusion stops there.
  await page.click(rateField(3));
  await page.waitFor(async () => (await page.driver.executeScript(() => {
    const field = document.activeElement;
    return field?.selectionStart === 0 && field.selectionEnd === field.value.length && field.value === '0.3';
  })), 'the carried rate to be selected whole after the click');
  await page.typeFocused('0');
  assert.equal(await page.value(rateField(3)), '0');
  // By key: Tab from the bolus field of 35 min into its carried rate, then "1" replaces it.
  await page.click(bolusField(2));
  await page.pressFocused('Tab');
  await page.waitFor(async () => (await page.driver.executeScript(() => document.activeElement?.id)) === 'rate_2', 'the focus on the rate at 10 min');
  await page.typeFocused('1');
  assert.equal(await page.value(rateField(2)), '1');
  await blurAndUpdate();
  const cells = await readGrid();
  assert.deepEqual(cells.slice(0, 5).map((c) => [c.rate, c.explicit]), [['0.3', true], ['0.3', false], ['1', true], ['0', true], ['', false]]);
  // A typed rate is edited as usual: a click leaves a caret, and a key adds to the text.
  await page.click(rateField(2));
  await page.typeFocused('5');
  assert.ok(['15', '51'].includes(await page.value(rateField(2))), await page.value(rateField(2)));
});

test('negative entries show as typed, marked as no dose; the rate before them carries on', async () => {
  await page.type(rateField(0), '0.3');
  await page.type(rateField(5), '-2');
  await page.type(bolusField(1), '-5');
  await blurAndUpdate();
  const cells = await readGrid();
  assert.deepEqual([cells[5].rate, cells[5].explicit], ['-2', false]);
  assert.equal(cells[4].rate, '0.3');
  for (const cell of cells.slice(6)) assert.deepEqual([cell.rate, cell.carried], ['0.3', true], cell.heading);
  assert.equal(cells[1].bolus, '-5');
  const invalid = await page.driver.executeScript(() => ['bolus_1', 'rate_5', 'bolus_2'].map((id) => document.getElementById(id).getAttribute('aria-invalid')));
  assert.deepEqual(invalid, ['true', 'true', null]);
});

test('weight and unit changes keep every look and text', async () => {
  await page.type(rateField(1), '0.3');
  await page.type(bolusField(2), '35');
  await page.click('btnEsk');
  const before = await readGrid();
  await page.type('patientWeight', '82');
  // With a rate typed, a new unit asks first: the numbers are kept.
  await page.select('infusionUnitSelect', 'mg_h');
  await page.waitFor(() => page.isShown('modalUnitQuestion'), 'the unit question');
  await page.click('btnUnitKeep');
  await page.click('btnEsk');
  assert.deepEqual(await readGrid(), before);
});

test('a focused cell is outlined in amber with a soft glow', async () => {
  await page.click(bolusField(0));
  await page.animationsDone('#timelineGrid > :first-child');
  const [border, glow] = await page.driver.executeScript(() => {
    const s = getComputedStyle(document.querySelector('#timelineGrid > :first-child'));
    return [s.borderTopColor, s.boxShadow];
  });
  assert.equal(border, 'rgba(245, 158, 11, 0.8)');
  assert.match(glow, /rgba\(245, 158, 11, 0\.15\).*10px|10px.*rgba\(245, 158, 11, 0\.15\)/);
});

test('resolution changes rebuild the grid with the entries still on a time point', async () => {
  await page.type(rateField(0), '0.3');
  await page.type('timerInput', '10', { confirm: true });
  let cells = await readGrid();
  assert.equal(cells.length, 61);
  assert.deepEqual([cells[0].heading, cells[60].heading], ['0 min', '600 min']);
  assert.deepEqual([cells[0].rate, cells[0].carried], ['0.3', false]);
  assert.ok(cells.slice(1).every((c) => c.rate === '0.3' && c.bolus === '' && c.carried));

  await page.type('timespanInput', '1', { confirm: true });
  cells = await readGrid();
  assert.deepEqual(cells.map((c) => c.heading), ['0 min', '10 min']);
  assert.deepEqual(cells.map((c) => [c.rate, c.carried]), [['0.3', false], ['0.3', true]]);
  const grid = await page.rect('timelineGrid');
  const first = await page.rect('#timelineGrid > :first-child');
  const second = await page.rect('#timelineGrid > :last-child');
  assert.ok(Math.abs(first.width - second.width) < 1, 'the two cells share the width');
  assert.ok(first.width + second.width > grid.width * 0.9, 'and fill the card');
});

// A grid made smaller and larger again shows cells that were out of the document meanwhile: they
// must come back empty, with the times, names and descriptions of the moment.
test('cells shown again after a smaller grid take the language, times and emptiness of the moment', async () => {
  await page.type(bolusField(40), '12,5');
  await page.type(rateField(40), '0.3');
  await page.type('timespanInput', '1', { confirm: true });
  await page.waitFor(() => page.isShown('btnConfirmAccept'), 'the question before dropping the entry at 200 min');
  await page.click('btnConfirmAccept');
  await page.select('selectLang', 'en');
  await page.waitFor(async () => (await readGrid())[0].captions[1] === 'Infusion rate', 'the English captions', 5000);
  await page.type('timerInput', '10', { confirm: true });
  await page.type('timespanInput', '60', { confirm: true });
  const cells = await readGrid();
  assert.equal(cells.length, 61);
  assert.deepEqual([cells[40].heading, cells[60].heading], ['400 min', '600 min']);
  assert.ok(cells.every((c) => c.bolus === '' && c.rate === '' && c.carried && c.captions[1] === 'Infusion rate'));
  const named = await page.driver.executeScript(() => {
    const rate = document.getElementById('rate_40');
    return [
      document.getElementById('bolus_40').getAttribute('aria-label'),
      rate.getAttribute('aria-label'),
      document.getElementById(rate.getAttribute('aria-describedby')).textContent,
    ];
  });
  assert.equal(named[0], 'Bolus at 400 min, mg');
  assert.match(named[1], /400 min/);
  assert.equal(named[2], 'Acts from 390 to 400 min');
});

test('a language change re-captions every cell and keeps every typed value', async () => {
  await page.type(rateField(0), '0.3');
  await page.type(rateField(3), '0');
  await page.type(bolusField(2), '1.50');
  await page.click('btnEsk');
  const before = await readGrid();
  await page.select('selectLang', 'en');
  await page.waitFor(async () => (await readGrid())[0].captions[1] === 'Infusion rate', 'the English captions', 5000);
  const afterChange = await readGrid();
  assert.equal(afterChange.length, 61);
  afterChange.forEach((cell, i) => {
    assert.deepEqual(cell.captions, ['Bolus (mg)', 'Infusion rate']);
    assert.deepEqual(
      { bolus: cell.bolus, rate: cell.rate, explicit: cell.explicit },
      { bolus: before[i].bolus, rate: before[i].rate, explicit: before[i].explicit },
      cell.heading,
    );
  });
  assert.equal(afterChange[2].bolus, '1.5');
});

// ---- the grid as a spreadsheet: pasted runs of numbers and moves from the keyboard ----

// The id of the field with focus.
async function focusedId() {
  return page.driver.executeScript(() => document.activeElement?.id ?? null);
}

// Rate column of the table, the chart's series and the last results' series, once both views
// have caught up.
async function viewsAfterUpdate() {
  await page.viewsSettled();
  const table = await page.driver.executeScript(() => [...document.getElementById('dataTableBody').rows].map((row) => row.cells[2].textContent));
  const chart = await page.driver.executeScript(() => Chart.getChart('pkChart').data.datasets.map((d) => d.data));
  const results = await page.withModule('scripts/state/simulationState.js', (m) =>
    m.MODEL_SERIES.map(({ key }) => m.state.currentSimulationData[key]?.map((p) => p.cp)).filter(Boolean));
  return { table, chart, results };
}

async function shownMessage() {
  return page.driver.executeScript("const m = document.getElementById('planMessage'); return m.hidden ? null : { text: m.textContent, kind: m.dataset.kind }");
}

async function pressUndo() {
  await page.driver.executeScript(
    "(document.activeElement || document.body).dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true, bubbles: true, cancelable: true }))",
  );
}

test('a row of rates pasted at 10 min fills 10, 15 and 20 min as one edit that one undo takes back', async () => {
  const before = await viewsAfterUpdate();
  await page.click(rateField(2));
  await page.paste(rateField(2), '0.3\t0.2\t0.1');

  const cells = await readGrid();
  assert.deepEqual(cells.slice(0, 6).map((c) => [c.rate, c.explicit]), [['', false], ['', false], ['0.3', true], ['0.2', true], ['0.1', true], ['0.1', false]]);
  for (const cell of cells.slice(5)) assert.deepEqual([cell.rate, cell.carried], ['0.1', true], cell.heading);
  assert.equal(await focusedId(), 'rate_2', 'the focus stays in the field pasted into');
  assert.equal(await shownMessage(), null, 'nothing was left out');

  const after = await viewsAfterUpdate();
  assert.deepEqual(after.table.slice(0, 6), ['0', '0', '0.3', '0.2', '0.1', '0.1']);
  assert.deepEqual(after.chart, after.results, 'the chart shows the new results');
  assert.ok(after.chart.every((series) => series[3] > 0), 'the infusion raises every curve');
  assert.equal(await page.withModule('scripts/plan/planSession.js', (m) => m.hasUnsavedChanges()), true);

  await pressUndo();
  assert.deepEqual(await viewsAfterUpdate(), before, 'one Ctrl+Z takes the whole paste back');
  assert.ok((await readGrid()).every((c) => c.rate === '' && c.carried));
});

test('a paste leaves out text that is not a number and values past the last time point, and says so', async () => {
  // A French spreadsheet's column: decimal commas and CRLF line ends.
  await page.click(rateField(0));
  await page.paste(rateField(0), '0,3\r\n0,2\r\n');
  assert.deepEqual((await readGrid()).slice(0, 3).map((c) => [c.rate, c.explicit]), [['0.3', true], ['0.2', true], ['0.2', false]]);
  assert.equal(await shownMessage(), null);

  await page.type(bolusField(59), '7');
  await page.paste(bolusField(58), '35\tabc\t10\t5\t6');
  const cells = await readGrid();
  assert.deepEqual(cells.slice(58).map((c) => c.bolus), ['35', '7', '10'], 'the text\'s time point keeps its bolus');
  const expected = await page.withModule('scripts/platform/i18n.js', (m) => m.t('timeline.paste_not_number_past_end'));
  assert.deepEqual(await shownMessage(), { text: expected, kind: 'error' });
  assert.match(expected, /^Collage : /, 'in the language in use');
});

test('Enter and Shift+Enter move along the time points and commit; Up and Down move between bolus and rate', async () => {
  await page.type(bolusField(2), '1.50');
  await page.press(bolusField(2), 'Enter');
  assert.equal(await focusedId(), 'bolus_3');
  // A field left is rewritten with the other cells, in the frame after the one that shows the move.
  await page.waitFor(async () => (await page.value(bolusField(2))) === '1.5', 'committed: the field left shows its value');
  await page.press(bolusField(3), 'Enter', { shift: true });
  assert.equal(await focusedId(), 'bolus_2');

  // No stepping of the values on the way.
  await page.press(bolusField(2), 'ArrowDown');
  assert.equal(await focusedId(), 'rate_2');
  await page.press(rateField(2), 'ArrowDown');
  assert.equal(await focusedId(), 'rate_2', 'nothing below the rate');
  await page.press(rateField(2), 'ArrowUp');
  assert.equal(await focusedId(), 'bolus_2');
  await page.press(bolusField(2), 'ArrowUp');
  assert.equal(await focusedId(), 'bolus_2', 'nothing above the bolus');
  const cells = await readGrid();
  assert.deepEqual([cells[2].bolus, cells[2].rate], ['1.5', '']);

  // At the last time point Enter still commits what was typed.
  await page.type(rateField(60), '0.5');
  await page.press(rateField(60), 'Enter');
  assert.equal(await focusedId(), 'rate_60');
  const entries = await page.withModule('scripts/state/simulationState.js', (m) => m.state.timelineInputs.filter((e) => e.bolusMg !== 0 || e.perfRate !== ''));
  assert.deepEqual(entries, [{ time: 10, bolusMg: 1.5, perfRate: '' }, { time: 300, bolusMg: 0, perfRate: 0.5 }]);

  // Enter through a field that shows a carried rate moves on and leaves the rate carried.
  await page.type(rateField(0), '0.3');
  await page.press(rateField(0), 'Enter');
  await page.press(rateField(1), 'Enter');
  assert.equal(await focusedId(), 'rate_2');
  assert.equal(await page.value(rateField(1)), '0.3');
  const passed = await page.withModule('scripts/state/simulationState.js', (m) => m.state.timelineInputs[1].perfRate);
  assert.equal(passed, '', 'still carried, not an entry of its own');
});

test('Left and Right leave a field only from the edge of its text', async () => {
  await page.type(rateField(2), '0.3');
  await page.press(rateField(2), 'ArrowLeft');
  assert.equal(await focusedId(), 'rate_2', 'the caret moved inside the text');
  await page.press(rateField(2), 'ArrowRight');
  assert.equal(await focusedId(), 'rate_2', 'the caret is back at the end');
  await page.press(rateField(2), 'ArrowRight');
  assert.equal(await focusedId(), 'rate_3');
  // A field reached by a move takes the next move, as a spreadsheet's cell does.
  await page.press(rateField(3), 'ArrowRight');
  assert.equal(await focusedId(), 'rate_4');
  await page.press(rateField(4), 'ArrowLeft');
  assert.equal(await focusedId(), 'rate_3');
  assert.equal(await page.value(rateField(2)), '0.3');

  // An empty field is at both edges; a field clicked into is left to its caret.
  await page.click(bolusField(5));
  await page.press(bolusField(5), 'ArrowLeft');
  assert.equal(await focusedId(), 'bolus_4');
  await page.click(rateField(3));
  await page.press(rateField(3), 'ArrowRight');
  assert.equal(await focusedId(), 'rate_3');
});
