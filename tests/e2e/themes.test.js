// Themes in a real engine: the palette of each theme as the document computes it, an immediate
// restyle on a change, and the dark palette for a missing or unknown theme attribute.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { THEME_TOKENS, THEME_NAMES, paletteOf } from './support/palette.js';
import { sessionPerFile } from './support/perFile.js';

let session;
let page;

sessionPerFile(async (started) => {
  ({ session, page } = started);
  await page.waitReady();
}, { pageOptions: { osInput: true } });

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
  return page.driver.executeScript((v) => {
    const probe = document.createElement('div');
    probe.style.color = v;
    document.body.append(probe);
    const result = getComputedStyle(probe).color;
    probe.remove();
    return result;
  }, value);
}

test('every token of every theme is the value of the palette', async () => {
  for (const theme of THEME_NAMES) {
    await page.select('selectTheme', theme);
    assert.equal(await page.rootAttribute('data-theme'), theme);
    assert.deepEqual(await computedPalette(), paletteOf(theme), theme);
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
  await page.withModule('scripts/simulationState.js', (m) => m.setTimelineEntry(0, 'bolusMg', '35'));
  await page.click('btnRac');
  await page.driver.executeScript("document.getElementById('tableSection').open = true");
  await page.select('selectTheme', 'light');
  assert.equal(await page.driver.executeScript("return document.getElementById('tableSection').open"), true);
  const kept = await page.withModule('scripts/simulationState.js', (m) => [m.state.timelineInputs[0].bolusMg, m.state.currentMode]);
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
