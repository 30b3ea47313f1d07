// The window's layout at several viewport sizes: the column split at 64rem and 80rem, the
// icon-only header buttons below 40rem, the chart card's height rule and the sticky header.
// A screenshot of each size is kept under <build dir>/test-artifacts/<engine>/.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile } from './support/perFile.js';

const page = sessionPerFile();

async function measure() {
  return page.driver.executeScript(() => {
    const box = (selector) => {
      const r = document.querySelector(selector).getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    };
    const main = document.querySelector('main');
    const style = getComputedStyle(main);
    const shown = (selector) => {
      const element = document.querySelector(selector);
      return getComputedStyle(element).display !== 'none' && element.getBoundingClientRect().width > 0;
    };
    return {
      viewport: [window.innerWidth, window.innerHeight],
      inner: main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight),
      side: box('#sidePanel'),
      content: box('#contentColumn'),
      chartCard: box('#chartCard'),
      chart: box('#pkChart'),
      captions: ['nav.calculator', 'nav.export_csv', 'nav.raz'].map((key) => shown(`[data-i18n="${key}"]`)),
      icons: ['#btnOpenCalc', '#btnExportCSVNav', '#btnRaz'].map((id) => shown(`${id} > span[aria-hidden="true"]`)),
    };
  });
}

// The chart follows its card's new size a frame after a resize: measures until two frames in a
// row give the same layout.
async function settledLayout() {
  let previous = null;
  let current = await measure();
  await page.waitFor(async () => {
    await page.nextFrames(2);
    [previous, current] = [current, await measure()];
    return JSON.stringify(previous) === JSON.stringify(current);
  }, 'the layout to settle');
  return current;
}

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) <= 1.5, `${what}: ${actual} is not ${expected}`);

// Width of `span` of 12 equal columns with 24 px gaps in a row `inner` px wide.
const columns = (inner, span) => ((inner - 11 * 24) / 12) * span + 24 * (span - 1);

const cases = [
  // [width, height, side panel columns (0: stacked), captions shown, chart card height]
  [1280, 800, 2, true, 450],
  [1100, 800, 3, true, 450],
  [1000, 800, 0, true, 450],
  [600, 800, 0, false, 450],
  [1280, 1000, 2, true, 630],
];

for (const [width, height, sideColumns, captions, chartHeight] of cases) {
  test(`layout at ${width} x ${height}`, async () => {
    await page.session.setViewport(width, height);
    await page.driver.executeScript('window.scrollTo(0, 0)');
    const m = await settledLayout();
    assert.deepEqual(m.viewport, [width, height]);
    if (sideColumns > 0) {
      near(m.side.width, columns(m.inner, sideColumns), 'side panel width');
      near(m.content.width, columns(m.inner, 12 - sideColumns), 'content column width');
      near(m.side.y, m.content.y, 'side panel beside the content');
      assert.ok(m.side.x < m.content.x);
    } else {
      near(m.side.width, m.inner, 'side panel full width');
      near(m.content.width, m.inner, 'content column full width');
      assert.ok(m.content.y >= m.side.y + m.side.height, 'side panel above the content');
    }
    assert.deepEqual(m.captions, [captions, captions, captions], 'header button captions');
    assert.deepEqual(m.icons, [true, true, true], 'header button icons');
    near(m.chartCard.height, chartHeight, 'chart card height');
    assert.ok(m.chart.height >= 280, `chart surface ${m.chart.height} px high`);
    assert.ok(m.chart.width > 0 && m.chart.width <= m.chartCard.width);
    await page.session.screenshot(`layout-${width}x${height}`);
  });
}

test('the header stays at the top while the page scrolls', async () => {
  await page.session.setViewport(1280, 800);
  await page.driver.executeScript('window.scrollTo(0, 600)');
  await page.waitFor(() => page.driver.executeScript('return window.scrollY > 0'), 'the page to scroll');
  const [scrolled, headerTop] = await page.driver.executeScript(
    "return [window.scrollY, document.querySelector('header').getBoundingClientRect().top]",
  );
  assert.ok(scrolled > 0, 'the page scrolls');
  assert.equal(headerTop, 0);
  await page.driver.executeScript('window.scrollTo(0, 0)');
});
