// The high-contrast theme in a real engine: chosen from the selector, kept over a restart of the
// page, and painted on the chart's canvas in its own colours: edged bands under white labels,
// ticks, grid lines and axis titles; another theme then gives the chart its own colours back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CLINICAL_THRESHOLDS } from '../../frontend/scripts/engine/pkCore.js';
import { paletteOf } from '../fixtures/themePalette.js';
import { sheetTokens } from '../support/contrast.js';
import { sameColour, withColourProbe } from '../support/colour.js';
import { sessionPerFile, FRENCH_DARK, bolusField } from './support/perFile.js';

const page = sessionPerFile({ openEach: FRENCH_DARK });
const TOKENS = sheetTokens('contrast');
const ZONES = CLINICAL_THRESHOLDS.ESKETAMINE.zones;

// What the page shows of the theme, in one round trip.
async function themeShown() {
  return page.driver.executeScript(withColourProbe(`
    const select = document.getElementById('selectTheme');
    return {
      attribute: document.documentElement.getAttribute('data-theme'),
      selected: select.value,
      optionText: select.selectedOptions[0].textContent,
      stored: localStorage.getItem('dosiris_theme'),
      page: shownRgba(document.body, 'background-color'),
      text: shownRgba(document.body, 'color'),
      card: shownRgba(document.getElementById('chartCard'), 'background-color'),
    };`));
}

test('the high-contrast theme applies from the selector and is still in force after a restart', async () => {
  await page.select('selectTheme', 'contrast');
  const expected = { page: [0, 0, 0, 255], text: [255, 255, 255, 255], card: [10, 10, 10, 255] };
  for (const moment of ['chosen', 'after a restart']) {
    const shown = await themeShown();
    assert.deepEqual(
      { ...shown, page: undefined, text: undefined, card: undefined },
      { attribute: 'contrast', selected: 'contrast', optionText: 'Contraste élevé', stored: 'contrast', page: undefined, text: undefined, card: undefined },
      moment,
    );
    for (const key of Object.keys(expected)) assert.ok(sameColour(shown[key], expected[key]), `${moment} ${key}: ${shown[key]}`);
    if (moment === 'chosen') await page.open();
  }
  assert.equal(paletteOf('contrast').bg, '#000000');
});

// The chart's options and what its canvas shows: for each band tall enough to look at, the pixels
// around its label's centre and along its lower boundary (each band's edge line straddles its
// box, and the band above is drawn later, so a band's edge shows at its bottom); the tick labels
// left of the plot; a grid line.
async function chartPainted() {
  await page.viewsSettled();
  await page.chartAnimationDone();
  return page.driver.executeScript(withColourProbe(`
    const chart = Chart.getChart('pkChart');
    const canvas = chart.canvas;
    const { left, right, top, bottom } = chart.chartArea;
    const y = chart.scales.y;
    const pixels = (x0, y0, x1, y1) => {
      const found = [];
      for (let py = Math.round(y0); py <= Math.round(y1); py++) {
        for (let px = Math.round(x0); px <= Math.round(x1); px++) found.push(canvasPixel(canvas, px, py));
      }
      return found;
    };
    const options = chart.config.options;
    const bands = Object.entries(options.plugins.annotation.annotations).map(([key, band]) => {
      const upper = y.getPixelForValue(band.yMax);
      const lower = y.getPixelForValue(band.yMin);
      const middle = (upper + lower) / 2;
      const centre = (left + right) / 2;
      return {
        key, height: lower - upper, onGridLine: y.ticks.some((tick) => tick.value === band.yMin), fill: band.backgroundColor, edge: band.borderColor, edgeWidth: band.borderWidth,
        label: band.label.color,
        aroundLabel: pixels(centre - 30, middle - 4, centre + 30, middle + 4),
        alongEdge: [0.3, 0.6, 0.9].flatMap((f) => pixels(left + f * (right - left) - 8, lower - 2, left + f * (right - left) + 8, lower + 2)),
      };
    });
    const ticks = y.ticks.map((_, i) => y.getPixelForTick(i));
    return {
      bands,
      tickColour: chart.scales.y.options.ticks.color,
      titleColour: options.scales.y.title.color,
      gridColour: options.scales.y.grid.color,
      legendColour: options.plugins.legend.labels.color,
      tooltip: [options.plugins.tooltip.backgroundColor, options.plugins.tooltip.bodyColor, options.plugins.tooltip.borderColor],
      tickLabels: pixels(left - 40, top, left - 10, bottom),
      yTitle: pixels(0, top, Math.max(0, y.left + 16), bottom),
      // The library aligns a 1-px line to the pixel grid: it lands on the row of its tick or the next.
      gridLine: pixels(right - 12, ticks.at(-2) - 1, right - 4, ticks.at(-2) + 1),
    };`));
}

const rgba = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).concat(255);
const contains = (pixels, colour, tolerance = 6) => pixels.some((pixel) => sameColour(pixel, colour, tolerance));

test('the chart is painted in the theme: edged bands, white labels, ticks, grid and axis titles', async () => {
  // 5 mg: a peak near 600 ng/mL, so that five bands are tall enough to hold their label.
  await page.type(bolusField(0), '5');
  await page.select('selectTheme', 'contrast');
  const chart = await chartPainted();
  assert.deepEqual(
    [chart.tickColour, chart.titleColour, chart.gridColour, chart.legendColour, chart.tooltip],
    [TOKENS['chart-tick'], TOKENS['chart-text'], TOKENS['chart-grid'], TOKENS['chart-legend'],
      [TOKENS['chart-tooltip-bg'], TOKENS['chart-tooltip-text'], TOKENS['chart-tooltip-border']]],
  );
  const tall = chart.bands.filter((band) => band.height >= 30);
  assert.ok(tall.length >= 4, `${tall.length} bands tall enough to look at`);
  for (const band of chart.bands) {
    const zone = ZONES[Number(band.key.slice('zone_'.length))];
    const own = { fill: TOKENS[`zone-${zone.zoneKey}-fill`], edge: TOKENS[`zone-${zone.zoneKey}-edge`] };
    assert.deepEqual([band.fill, band.edge, band.edgeWidth, band.label], [own.fill, own.edge, 2, TOKENS['zone-label']], band.key);
  }
  for (const band of tall) {
    assert.ok(contains(band.aroundLabel, rgba(band.label)), `${band.key}: its label is drawn in ${band.label}`);
    assert.ok(contains(band.aroundLabel, rgba(band.fill), 3), `${band.key}: its fill ${band.fill} is drawn`);
  }
  // Where a band starts on a grid line, the grid line is drawn over its edge.
  const edged = tall.filter((band) => !band.onGridLine);
  assert.ok(edged.length >= 2, `${edged.length} band edges off the grid lines`);
  for (const band of edged) assert.ok(contains(band.alongEdge, rgba(band.edge), 3), `${band.key}: its edge ${band.edge} is drawn`);
  assert.ok(contains(chart.tickLabels, rgba(TOKENS['chart-tick'])), 'tick labels');
  assert.ok(contains(chart.yTitle, rgba(TOKENS['chart-text'])), 'axis title');
  assert.ok(contains(chart.gridLine, rgba(TOKENS['chart-grid']), 3), 'grid line');
  await page.driver.executeScript('document.activeElement?.blur(); window.scrollTo(0, 0)');
  await page.session.screenshot('chart-bolus-5mg-contrast');

  // Back to dark: the bands' own colours, unedged, and the library's default ticks.
  await page.select('selectTheme', 'dark');
  const dark = await chartPainted();
  assert.equal(dark.tickColour, '#666');
  for (const band of dark.bands) {
    const zone = ZONES[Number(band.key.slice('zone_'.length))];
    assert.deepEqual([band.fill, band.edgeWidth, band.label], [zone.color, 0, zone.textHex], band.key);
  }
  assert.ok(dark.bands.filter((band) => band.height >= 30).every((band) => contains(band.aroundLabel, rgba(band.fill), 3)));
});
