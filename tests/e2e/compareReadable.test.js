// A reference plan beside the plan, read at every text size: the legend stays clear of the zoom's
// reset button, the readouts keep their column headings in sight over their figures and show a
// scroll bar within the window to reach every column (at 200 % in 1024 and 1280 px wide
// windows), and the chart's y-axis title fits along its axis with room to spare.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField } from './support/perFile.js';

const page = sessionPerFile({ openFirst: true });

const referencePlan = JSON.stringify({
  format: 'dosiris-plan',
  version: 1,
  patient: { name: 'Reference', weight: '70' },
  infusionUnit: 'mg_kg_h',
  mode: 'ESKETAMINE',
  timeline: { interval: 5, count: 60 },
  models: { domino: true, clements: true, kamp: true },
  entries: [{ time: 0, bolusMg: 20 }],
});

// The window at a size and text size, a plan typed and the reference taken through its input.
async function compareAt(width, height, size) {
  await page.session.setViewport(width, height);
  await page.open({ storage: { dosiris_lang: 'fr', dosiris_theme: 'dark', dosiris_text_size: size } });
  await page.typeKeys(bolusField(0), '35');
  await page.driver.executeScript((text) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([text], 'reference.dosiris'));
    const input = document.getElementById('compareFileInput');
    input.files = transfer.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }, referencePlan);
  await page.waitFor(() => page.isShown('btnCompareClear'), 'the reference');
  await page.viewsSettled();
}

const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;

test('zoomed in with a reference, no legend entry lies under the reset button', async () => {
  for (const [width, height, size] of [[1280, 800, '100'], [1024, 768, '200']]) {
    await compareAt(width, height, size);
    await page.driver.executeScript(() => document.getElementById('chartZoomArea').focus());
    await page.pressFocused('+');
    await page.waitFor(() => page.isShown('btnResetZoom'), 'the reset button');
    await page.viewsSettled();
    await page.nextFrames(3);
    const boxes = await page.driver.executeScript(() => {
      const chart = Chart.getChart('pkChart');
      const canvas = chart.canvas.getBoundingClientRect();
      const button = document.getElementById('btnResetZoom').getBoundingClientRect();
      return {
        button: { left: button.left, right: button.right, top: button.top, bottom: button.bottom },
        legend: chart.legend.legendHitBoxes.map((box, i) => ({
          text: chart.legend.legendItems[i].text,
          left: canvas.left + box.left, right: canvas.left + box.left + box.width,
          top: canvas.top + box.top, bottom: canvas.top + box.top + box.height,
        })),
      };
    });
    assert.equal(boxes.legend.length, 6, `${size} %`);
    const covered = boxes.legend.filter((box) => overlap(box, boxes.button)).map((box) => box.text);
    assert.deepEqual(covered, [], `${width} px, ${size} %: button ${JSON.stringify(boxes.button)}`);
  }
});

// The readouts region brought into view, then scrolled to its last row and its last column.
function readoutsGeometry() {
  const region = document.getElementById('readoutsScroll');
  // Its bottom edge to the window's.
  window.scrollBy(0, region.getBoundingClientRect().bottom - innerHeight);
  const header = document.getElementById('appHeader').getBoundingClientRect();
  const clearFrom = getComputedStyle(document.getElementById('appHeader')).position === 'sticky' ? header.bottom : 0;
  const box = region.getBoundingClientRect();
  const style = getComputedStyle(region);
  const borders = Number.parseFloat(style.borderTopWidth) + Number.parseFloat(style.borderBottomWidth);
  const scrollBar = region.offsetHeight - region.clientHeight - borders;
  region.scrollTop = region.scrollHeight;
  region.scrollLeft = region.scrollWidth;
  const heads = [...document.querySelectorAll('#readoutsHead th')];
  const last = heads.at(-1).getBoundingClientRect();
  const lastRow = document.querySelector('#readoutsBody tr:last-child').getBoundingClientRect();
  return {
    wider: region.scrollWidth > region.clientWidth,
    scrollBar,
    regionTop: box.top,
    regionBottom: box.bottom,
    regionRight: box.right,
    clearFrom,
    window: innerHeight,
    headTop: Math.min(...heads.map((th) => th.getBoundingClientRect().top)),
    lastHead: { text: heads.at(-1).textContent, right: last.right },
    lastRowBottom: lastRow.bottom,
  };
}

test('at 200 % the readouts show a scroll bar in the window, reach every column and keep their headings in sight', async () => {
  for (const width of [1024, 1280]) {
    await compareAt(width, 768, '200');
    const shown = await page.driver.executeScript(`return (${readoutsGeometry})()`);
    const where = `${width} px: ${JSON.stringify(shown)}`;
    assert.ok(shown.wider, where);
    // A scroll bar that takes room (not one that shows only while scrolling), inside the window.
    assert.ok(shown.scrollBar >= 6, where);
    assert.ok(shown.regionTop >= shown.clearFrom - 0.5 && shown.regionBottom <= shown.window + 0.5, where);
    // Scrolled to the end both ways: the last column and the last row are reached, the headings
    // still at the region's top.
    assert.ok(shown.lastHead.right <= shown.regionRight + 0.5, where);
    assert.ok(shown.lastRowBottom <= shown.regionBottom + 0.5, where);
    assert.ok(Math.abs(shown.headTop - shown.regionTop) <= 1, where);
  }
});

test('at 200 % with a reference the chart\'s y-axis title fits along its axis', async () => {
  for (const width of [1024, 1280]) {
    await compareAt(width, 768, '200');
    await page.chartAnimationDone();
    const fit = await page.driver.executeScript(() => {
      const chart = Chart.getChart('pkChart');
      const y = chart.scales.y;
      const title = y.options.title;
      const { ctx } = chart;
      ctx.save();
      ctx.font = `${title.font.size}px ${Chart.defaults.font.family}`;
      const length = ctx.measureText(title.text).width;
      ctx.restore();
      return { length, axis: y.bottom - y.top, left: y.left, line: title.font.size };
    });
    // Centred on the axis with a line of room at either end, clear of the legend and the ticks.
    assert.ok(fit.length <= fit.axis - 2 * fit.line && fit.left >= 0, `${width} px: ${JSON.stringify(fit)}`);
  }
});
