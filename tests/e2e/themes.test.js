// Themes in a real engine: the palette of each theme as the document computes it, an immediate
// restyle on a change, and the dark palette for a missing or unknown theme attribute.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { computedColours, withColourProbe } from '../support/colour.js';
import { THEME_TOKENS, THEME_NAMES, paletteOf } from '../fixtures/themePalette.js';
import { sessionPerFile } from './support/perFile.js';

const page = sessionPerFile();

async function computedPalette() {
  return page.driver.executeScript((tokens) => {
    const style = getComputedStyle(document.documentElement);
    return Object.fromEntries(tokens.map((token) => [token, style.getPropertyValue(`--${token}`).trim()]));
  }, Object.keys(THEME_TOKENS));
}

// The colours that a few themed elements actually show.
async function shownColours() {
  return page.driver.executeScript(() => {
    const colour = (selector, property) => getComputedStyle(document.querySelector(selector)).getPropertyValue(property);
    return {
      page: colour('body', 'background-color'),
      root: colour('html', 'background-color'),
      header: colour('header', 'background-color'),
      text: colour('body', 'color'),
      card: colour('#chartCard', 'background-color'),
      label: colour('label[for="patientWeight"]', 'color'),
    };
  });
}

// The colour a token value gives once the engine has computed it.
async function computedColour(value) {
  return (await computedColours(page.driver, [value]))[0];
}

// Where each token shows at rest, element by element: { colour property: token }. The chart's
// three tokens show in the chart's own options.
const TOKEN_USES = [
  ['body', { 'background-color': 'bg', color: 'text-1' }],
  ['header', { 'background-color': 'surface-1' }],
  ['#chartCard', { 'background-color': 'surface-2', 'border-top-color': 'border' }],
  ['#timelineGrid > :first-child', { 'background-color': 'surface-3' }],
  ['#modalCalc > div', { 'background-color': 'surface-modal' }],
  ['#btnOpenCalc', { 'background-color': 'btn-bg', 'border-top-color': 'border-soft' }],
  ['#dataTableBody tr:first-child td:first-child', { color: 'text-2' }],
  ['label[for="patientWeight"]', { color: 'text-3' }],
  ['#selectTheme option', { 'background-color': 'option-bg' }],
  ['#dataTableBody tr:nth-child(1)', { 'background-color': 'row-alt-1' }],
  ['#dataTableBody tr:nth-child(2)', { 'background-color': 'row-alt-2' }],
];
// Only under the pointer or on the grid's scrollbar: checked as the document's own value.
const TOKENS_NOT_SHOWN_AT_REST = ['btn-bg-hover', 'scroll-track', 'scroll-thumb', 'scroll-thumb-hover'];

// Each token's colour where it is used, against the palette's value, both as painted.
async function tokensInUse(palette) {
  await page.animationsDone(); // the buttons ease their colours
  return page.driver.executeScript(withColourProbe(`
    const [uses, palette] = arguments;
    const shown = {};
    for (const [selector, properties] of uses) {
      for (const [property, token] of Object.entries(properties)) shown[token] = shownRgba(document.querySelector(selector), property);
    }
    const options = Chart.getChart('pkChart').config.options;
    shown['chart-grid'] = rgbaOf(options.scales.y.grid.color);
    shown['chart-text'] = rgbaOf(options.scales.y.title.color);
    shown['chart-legend'] = rgbaOf(options.plugins.legend.labels.color);
    const [bolus, rate] = Chart.getChart('doseChart').config.data.datasets;
    shown['dose-bolus'] = rgbaOf(bolus.backgroundColor);
    shown['dose-rate'] = rgbaOf(rate.borderColor);
    // Nothing is typed: every interval's rate is carried.
    shown['dose-rate-carried'] = rgbaOf(rate.segment.borderColor({ p0DataIndex: 0, p1DataIndex: 1 }));
    const expected = Object.fromEntries(Object.keys(shown).map((token) => [token, rgbaOf(palette[token])]));
    return { shown, expected };`), TOKEN_USES, palette);
}

test('every token of every theme colours what it is used for', async () => {
  for (const theme of THEME_NAMES) {
    await page.select('selectTheme', theme);
    assert.equal(await page.rootAttribute('data-theme'), theme);
    const palette = paletteOf(theme);
    const { shown, expected } = await tokensInUse(palette);
    assert.deepEqual(
      Object.keys(THEME_TOKENS).filter((token) => !(token in shown) && !TOKENS_NOT_SHOWN_AT_REST.includes(token)),
      [],
      'every token is looked at',
    );
    for (const token of Object.keys(shown)) assert.deepEqual(shown[token], expected[token], `${theme} ${token}`);
    const document = await computedPalette();
    for (const token of TOKENS_NOT_SHOWN_AT_REST) assert.equal(document[token], palette[token], `${theme} ${token}`);
  }
});

test('a theme change recolours the document at once and is stored', async () => {
  for (const theme of ['light', 'monokai', 'dark']) {
    await page.select('selectTheme', theme);
    // Read in the same task as nothing else: no waiting for a redraw is needed.
    const shown = await shownColours();
    const palette = paletteOf(theme);
    assert.equal(shown.page, await computedColour(palette.bg), `${theme} page`);
    assert.equal(shown.root, await computedColour(palette.bg), `${theme} root`);
    assert.equal(shown.header, await computedColour(palette['surface-1']), `${theme} header`);
    assert.equal(shown.text, await computedColour(palette['text-1']), `${theme} text`);
    assert.equal(shown.card, await computedColour(palette['surface-2']), `${theme} card`);
    assert.equal(shown.label, await computedColour(palette['text-3']), `${theme} label`);
    assert.equal(await page.storage('dosiris_theme'), theme);
  }
});

test('a theme change keeps the entries, the mode, the language and an open table', async () => {
  await page.withModule('scripts/state/simulationState.js', (m) => m.setTimelineEntry(0, 'bolusMg', '35'));
  await page.click('btnRac');
  await page.driver.executeScript("document.getElementById('tableSection').open = true");
  await page.select('selectTheme', 'light');
  assert.equal(await page.driver.executeScript("return document.getElementById('tableSection').open"), true);
  const kept = await page.withModule('scripts/state/simulationState.js', (m) => [m.state.timelineInputs[0].bolusMg, m.state.currentMode]);
  assert.deepEqual(kept, [35, 'RACEMIQUE']);
  assert.equal(await page.rootAttribute('lang'), 'fr');
  await page.select('selectTheme', 'dark');
});

test('a missing or unknown theme attribute shows the dark palette', async () => {
  await page.select('selectTheme', 'light');
  for (const attribute of [null, 'solarized', 'Light']) {
    await page.driver.executeScript((a) => {
      if (a === null) document.documentElement.removeAttribute('data-theme');
      else document.documentElement.setAttribute('data-theme', a);
    }, attribute);
    assert.deepEqual(await computedPalette(), paletteOf('dark'), String(attribute));
  }
  await page.select('selectTheme', 'dark');
});

test('fixed colours stay the same in every theme', async () => {
  const fixed = async () =>
    page.driver.executeScript(() => {
      const colour = (selector, property) => getComputedStyle(document.querySelector(selector)).getPropertyValue(property);
      return [
        colour('#weightWarning', 'color'),
        colour('#btnExportCSVNav', 'background-color'),
        colour('#btnRaz', 'color'),
        colour('th[data-i18n="table.col_domino"]', 'color'),
        colour('th[data-i18n="table.col_kamp"]', 'color'),
      ];
    });
  await page.select('selectTheme', 'dark');
  const dark = await fixed();
  for (const theme of ['light', 'monokai']) {
    await page.select('selectTheme', theme);
    assert.deepEqual(await fixed(), dark, theme);
  }
  await page.select('selectTheme', 'dark');
});
