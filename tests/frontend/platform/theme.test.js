import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { THEME_NAMES, paletteOf } from '../../fixtures/themePalette.js';

// A storage and a root element that record what the module does to them.
const store = new Map();
globalThis.localStorage = {
  getItem: (k) => (store.has(k) ? store.get(k) : null),
  setItem: (k, v) => store.set(k, String(v)),
  removeItem: (k) => store.delete(k),
};
const rootAttributes = new Map();
globalThis.document = {
  documentElement: {
    setAttribute: (n, v) => rootAttributes.set(n, v),
    getAttribute: (n) => rootAttributes.get(n) ?? null,
  },
};

const { THEMES, getStoredTheme, applyTheme, onThemeApplied } = await import('../../../frontend/scripts/platform/theme.js');

const applied = [];
onThemeApplied((name) => applied.push(name));

beforeEach(() => {
  store.clear();
  rootAttributes.clear();
  applied.length = 0;
});

test('every theme the selector offers applies as itself and is remembered', () => {
  const html = readFileSync(new URL('../../../frontend/index.html', import.meta.url), 'utf8');
  const select = /<select[^>]*id="selectTheme"[^>]*>([\s\S]*?)<\/select>/.exec(html)[1];
  const offered = [...select.matchAll(/<option[^>]*value="([^"]*)"/g)].map((m) => m[1]);
  assert.deepEqual(offered, [...THEMES]);
  assert.deepEqual(offered, THEME_NAMES, 'each offered theme has a palette');
  for (const name of offered) {
    applyTheme(name);
    assert.equal(rootAttributes.get('data-theme'), name);
    assert.equal(store.get('dosiris_theme'), name);
    assert.equal(getStoredTheme(), name);
  }
});

test('a stored theme counts only when it is exactly a theme name', () => {
  const cases = [
    [undefined, 'dark'],
    ['dark', 'dark'],
    ['light', 'light'],
    ['monokai', 'monokai'],
    ['Dark', 'dark'],
    ['LIGHT', 'dark'],
    ['', 'dark'],
    [' light', 'dark'],
    ['solarized', 'dark'],
  ];
  for (const [stored, expected] of cases) {
    store.clear();
    if (stored !== undefined) store.set('dosiris_theme', stored);
    assert.equal(getStoredTheme(), expected, `stored ${JSON.stringify(stored)}`);
  }
});

test('applying a theme sets the root attribute, stores it and tells the chart', () => {
  const cases = [
    ['light', 'light'],
    ['monokai', 'monokai'],
    ['dark', 'dark'],
    ['Dark', 'dark'],
    ['', 'dark'],
    [undefined, 'dark'],
    [42, 'dark'],
  ];
  for (const [asked, expected] of cases) {
    applied.length = 0;
    applyTheme(asked);
    assert.equal(rootAttributes.get('data-theme'), expected, `asked ${String(asked)}`);
    assert.equal(store.get('dosiris_theme'), expected);
    assert.deepEqual(applied, [expected]);
  }
});

test('applying the theme in force stores it again and redraws the chart again', () => {
  applyTheme('light');
  store.delete('dosiris_theme');
  applyTheme('light');
  assert.equal(store.get('dosiris_theme'), 'light');
  assert.deepEqual(applied, ['light', 'light']);
});

test('a storage that refuses writes does not stop the theme from applying', () => {
  const saved = globalThis.localStorage.setItem;
  globalThis.localStorage.setItem = () => {
    throw new Error('QuotaExceededError');
  };
  try {
    applyTheme('monokai');
    assert.equal(rootAttributes.get('data-theme'), 'monokai');
    assert.deepEqual(applied, ['monokai']);
  } finally {
    globalThis.localStorage.setItem = saved;
  }
});

// The style sheet itself: each theme block lists the palette's tokens with the values as written.
function tokenBlocks(css) {
  const blocks = {};
  for (const match of css.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const selector = match[1].replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s+/g, ' ').trim();
    const tokens = {};
    for (const declaration of match[2].matchAll(/--([a-z0-9-]+)\s*:\s*([^;]+);/g)) tokens[declaration[1]] = declaration[2].trim();
    if (Object.keys(tokens).length > 0) blocks[selector] = tokens;
  }
  return blocks;
}

test('the style sheet gives every token of every theme as the palette states it', () => {
  const blocks = tokenBlocks(readFileSync(new URL('../../../frontend/css/styles.css', import.meta.url), 'utf8'));
  const selectorOf = {
    dark: ':root, :root[data-theme="dark"]',
    light: ':root[data-theme="light"]',
    monokai: ':root[data-theme="monokai"]',
    contrast: ':root[data-theme="contrast"]',
  };
  for (const theme of THEME_NAMES) {
    const block = blocks[selectorOf[theme]];
    const shared = Object.fromEntries(Object.keys(paletteOf(theme)).map((token) => [token, block?.[token]]));
    assert.deepEqual(shared, paletteOf(theme), theme);
    // Only the high-contrast theme sets colours of its own (ticks, tooltip, zones, accents).
    if (theme !== 'contrast') assert.deepEqual(Object.keys(block).sort(), Object.keys(paletteOf(theme)).sort(), theme);
  }
  assert.deepEqual(Object.keys(blocks).sort(), Object.values(selectorOf).sort(), 'no other block defines tokens');
});
