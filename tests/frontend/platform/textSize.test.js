import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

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

const { TEXT_SIZES, getStoredTextSize, applyTextSize, onTextSizeApplied, textScale } = await import(
  '../../../frontend/scripts/platform/textSize.js'
);

const applied = [];
onTextSizeApplied((size) => applied.push(size));

beforeEach(() => {
  store.clear();
  rootAttributes.clear();
  applied.length = 0;
});

test('every size the selector offers applies as itself, has a root font size and is remembered', () => {
  const html = readFileSync(new URL('../../../frontend/index.html', import.meta.url), 'utf8');
  const css = readFileSync(new URL('../../../frontend/css/styles.css', import.meta.url), 'utf8');
  const select = /<select[^>]*id="selectTextSize"[^>]*>([\s\S]*?)<\/select>/.exec(html)[1];
  const offered = [...select.matchAll(/<option[^>]*value="([^"]*)"/g)].map((m) => m[1]);
  assert.deepEqual(offered, [...TEXT_SIZES]);
  assert.deepEqual(offered, ['100', '125', '150', '200']);
  for (const size of offered) {
    applyTextSize(size);
    assert.equal(rootAttributes.get('data-text-size'), size);
    assert.equal(store.get('dosiris_text_size'), size);
    assert.equal(getStoredTextSize(), size);
    assert.equal(textScale(), Number(size) / 100);
    if (size !== '100') assert.match(css, new RegExp(`:root\\[data-text-size="${size}"\\] \\{\\s*font-size: ${size}%;`), size);
  }
});

test('a stored or asked size counts only when it is exactly one of the sizes; anything else is 100 %', () => {
  const cases = [
    [undefined, '100'],
    ['125', '125'],
    ['200', '200'],
    ['200%', '100'],
    [' 150', '100'],
    ['175', '100'],
    ['', '100'],
    ['2', '100'],
  ];
  for (const [value, expected] of cases) {
    store.clear();
    if (value !== undefined) store.set('dosiris_text_size', value);
    assert.equal(getStoredTextSize(), expected, `stored ${JSON.stringify(value)}`);
    applied.length = 0;
    assert.equal(applyTextSize(value), expected);
    assert.equal(rootAttributes.get('data-text-size'), expected);
    assert.deepEqual(applied, [expected], 'the chart is told');
  }
  assert.equal(applyTextSize(200), '100', 'a number is not a stored value');
});

test('an unknown root attribute reads as the normal size; a refusing storage still applies', () => {
  rootAttributes.set('data-text-size', 'huge');
  assert.equal(textScale(), 1);
  const saved = globalThis.localStorage.setItem;
  globalThis.localStorage.setItem = () => {
    throw new Error('QuotaExceededError');
  };
  try {
    applyTextSize('150');
    assert.equal(rootAttributes.get('data-text-size'), '150');
    assert.equal(textScale(), 1.5);
  } finally {
    globalThis.localStorage.setItem = saved;
  }
});
