// The text size in a real engine, in a 1280 x 800 viewport: the choice enlarges the page's
// text and controls and is kept over a restart of the page; at 200 % no two controls overlap,
// the page does not run out sideways, every control can be scrolled to and is then drawn
// uncovered, the grid scrolls and takes typing, and each dialog scrolls inside itself to its
// last field.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, FRENCH_DARK, bolusField } from './support/perFile.js';

const page = sessionPerFile({
  openEach: FRENCH_DARK,
  prepare: (p) => p.session.setViewport(1280, 800),
});

async function sizeShown() {
  return page.driver.executeScript(() => ({
    attribute: document.documentElement.getAttribute('data-text-size'),
    selected: document.getElementById('selectTextSize').value,
    stored: localStorage.getItem('dosiris_text_size'),
    rootFont: getComputedStyle(document.documentElement).fontSize,
    labelFont: getComputedStyle(document.querySelector('label[for="patientWeight"]')).fontSize,
    buttonHeight: document.getElementById('btnOpenCalc').getBoundingClientRect().height,
    name: document.getElementById('selectTextSize').getAttribute('aria-label'),
  }));
}

test('the text size applies from its selector, enlarges text and controls, and survives a restart', async () => {
  const normal = await sizeShown();
  assert.deepEqual([normal.attribute, normal.selected, normal.rootFont, normal.labelFont, normal.name], ['100', '100', '16px', '12px', 'Taille du texte']);
  await page.select('selectTextSize', '200');
  for (const moment of ['chosen', 'after a restart']) {
    const large = await sizeShown();
    assert.deepEqual(
      [large.attribute, large.selected, large.stored, large.rootFont, large.labelFont],
      ['200', '200', '200', '32px', '24px'],
      moment,
    );
    assert.ok(large.buttonHeight >= 1.8 * normal.buttonHeight, `${moment}: button ${large.buttonHeight} px high, was ${normal.buttonHeight}`);
    if (moment === 'chosen') await page.open();
  }
  await page.select('selectLang', 'en');
  await page.waitFor(async () => (await sizeShown()).name === 'Text size', 'the English name of the text-size selector');
});

test('an unknown stored text size opens at 100 %', async () => {
  for (const stored of ['175', '200%', 'large']) {
    await page.open({ storage: { dosiris_text_size: stored } });
    const shown = await sizeShown();
    assert.deepEqual([shown.attribute, shown.selected, shown.rootFont], ['100', '100', '16px'], stored);
  }
});

// Every control drawn on the page: its box, and whether, scrolled into view, it lies in the
// viewport with its centre showing itself (or a part of itself) and its text not cut.
function controlsInPage(scope) {
  const root = scope ? document.querySelector(scope) : document;
  const selector = 'button, input, select, textarea, summary, a[href], [tabindex]:not([tabindex="-1"])';
  const drawn = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const controls = [...root.querySelectorAll(selector)].filter(drawn);
  const name = (element) => element.id || `${element.tagName.toLowerCase()}${element.dataset.idx ? `[${element.dataset.idx}:${element.dataset.field}]` : ''}`;
  const boxes = controls.map((element) => {
    const r = element.getBoundingClientRect();
    return { name: name(element), left: r.left + scrollX, top: r.top + scrollY, right: r.right + scrollX, bottom: r.bottom + scrollY, element };
  });
  const overlaps = [];
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, b] = [boxes[i], boxes[j]];
      if (a.element.contains(b.element) || b.element.contains(a.element)) continue;
      const width = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const height = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (width > 0.5 && height > 0.5) overlaps.push(`${a.name} / ${b.name}`);
    }
  }
  const unreachable = [];
  const cut = [];
  for (const { name: label, element } of boxes) {
    // The links to the page's areas are drawn only while one of them has the focus.
    if (element.closest('#skipLinks')) element.focus();
    element.scrollIntoView({ block: 'center', inline: 'center' });
    const r = element.getBoundingClientRect();
    // A scroll region larger than the window (the readouts at 200 %) is reached when the part of
    // it the window shows is itself: it is judged by that part.
    const larger = r.width > innerWidth || r.height > innerHeight;
    const shown = larger
      ? { left: Math.max(r.left, 0), top: Math.max(r.top, 0), right: Math.min(r.right, innerWidth), bottom: Math.min(r.bottom, innerHeight) }
      : r;
    const inside = larger
      ? shown.right > shown.left && shown.bottom > shown.top
      : r.width > 0 && r.height > 0 && r.left >= -0.5 && r.top >= -0.5 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
    const hit = document.elementFromPoint((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
    if (!inside || !(hit === element || element.contains(hit))) unreachable.push(`${label} (${inside ? `covered by ${hit?.id || hit?.tagName}` : 'outside the viewport'})`);
    if (element.tagName === 'BUTTON' && element.scrollWidth > element.clientWidth + 1) cut.push(label);
    if (element.closest('#skipLinks')) element.blur();
  }
  return {
    count: boxes.length,
    overlaps,
    unreachable,
    cut,
    pageWidth: document.documentElement.scrollWidth,
    viewport: [innerWidth, innerHeight],
  };
}

// Grid cells out of view skip their layout until first shown ([content-visibility:auto]) and
// only then take their real height: each is brought into view once, a few frames apart, so that
// the boxes compared are the ones a user sees.
async function showEveryGridCell() {
  await page.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const grid = document.getElementById('timelineGrid');
    grid.scrollIntoView({ block: 'center' });
    const frames = (n) => new Promise((resolve) => { const step = () => (n-- > 0 ? requestAnimationFrame(step) : resolve()); step(); });
    (async () => {
      for (let left = 0; left < grid.scrollWidth; left += grid.clientWidth / 2) {
        grid.scrollLeft = left;
        await frames(2);
      }
      grid.scrollLeft = 0;
      window.scrollTo(0, 0);
      await frames(2);
    })().then(() => done());`);
}

test('at 200 % in 1280 x 800: no control overlaps another, none is cut off, all can be reached', async () => {
  await page.select('selectTextSize', '200');
  await showEveryGridCell();
  const layout = await page.driver.executeScript(`return (${controlsInPage})(null)`);
  assert.deepEqual(layout.viewport, [1280, 800]);
  assert.ok(layout.count > 100, `${layout.count} controls looked at`);
  assert.deepEqual(layout.overlaps, []);
  assert.deepEqual(layout.unreachable, []);
  assert.deepEqual(layout.cut, []);
  assert.ok(layout.pageWidth <= 1280, `the page is ${layout.pageWidth} px wide`);
  const header = await page.rect('body > header');
  assert.ok(header.height > 100, `the header wraps over several rows (${header.height} px)`);
});

test('at 200 % the grid scrolls to its last point and takes typing there', async () => {
  await page.select('selectTextSize', '200');
  const last = bolusField(60);
  await page.type(last, '12');
  const grid = await page.driver.executeScript(() => {
    const element = document.getElementById('timelineGrid');
    return { scrolled: element.scrollLeft, wider: element.scrollWidth > element.clientWidth };
  });
  assert.ok(grid.wider && grid.scrolled > 0, JSON.stringify(grid));
  const typed = await page.withModule('scripts/state/simulationState.js', (m) => m.state.timelineInputs[60].bolusMg);
  assert.equal(typed, 12);
});

// [button that opens it, its box, its last field, its close button]
const DIALOGS = [
  ['btnOpenCalc', '#modalCalc > div', 'calcStockConc', 'btnCloseCalc'],
  ['btnTarget', '#modalTarget > div', 'targetMaxRate', 'btnCloseTarget'],
];

test('at 200 % each dialog scrolls inside itself to its last field, which then works', async () => {
  await page.select('selectTextSize', '200');
  for (const [opener, box, field, close] of DIALOGS) {
    await page.click(opener);
    await page.waitFor(() => page.isShown(box), `${opener}: the dialog`);
    await page.animationsDone();
    const before = await page.driver.executeScript((sel) => {
      const element = document.querySelector(sel);
      return { overflows: element.scrollHeight > element.clientHeight, pageScroll: scrollY };
    }, box);
    assert.ok(before.overflows, `${opener}: the dialog is taller than the window at 200 %`);
    const reached = await page.driver.executeScript(`
      const [boxSelector, fieldId] = arguments;
      const box = document.querySelector(boxSelector);
      const field = document.getElementById(fieldId);
      field.scrollIntoView({ block: 'center' });
      const r = field.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return { boxScroll: box.scrollTop, inside: r.top >= 0 && r.bottom <= innerHeight, hit: hit === field };`, box, field);
    assert.ok(reached.boxScroll > 0 && reached.inside && reached.hit, `${opener}: ${JSON.stringify(reached)}`);
    await page.type(field, '25');
    assert.equal(await page.value(field), '25');
    await page.click(close);
    await page.waitFor(async () => !(await page.isShown(box)), `${opener}: the dialog to close`);
  }
});
