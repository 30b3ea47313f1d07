// The translation engine under node, with storage, navigator, fetch and the document replaced
// by small fakes. Each case imports a fresh instance of the module, since the initial language
// is decided when the module loads.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const store = new Map();
let systemLanguage;
let fetched;
let fetchAnswer;
let logged;
let instance = 0;

const catalogueFile = (lang) => readFileSync(new URL(`../../../frontend/locales/${lang}.json`, import.meta.url), 'utf8');

// fetchAnswer(url) returns the body text, or throws to fail the request.
function fakeFetch(url) {
  fetched.push(url);
  return (async () => {
    const body = fetchAnswer(url);
    return { status: 200, json: async () => JSON.parse(body) };
  })();
}

class FakeElement {
  constructor(attributes, text) {
    this.attributes = new Map(Object.entries(attributes));
    this.textContent = text;
  }
  getAttribute(name) {
    return this.attributes.has(name) ? this.attributes.get(name) : null;
  }
  setAttribute(name, value) {
    this.attributes.set(name, String(value));
  }
  set innerHTML(_markup) {
    throw new Error('texts must never be set as markup');
  }
}

let elements;
const root = new FakeElement({ lang: 'fr' }, '');

const originals = {};
beforeEach(() => {
  store.clear();
  systemLanguage = 'fr-FR';
  fetched = [];
  logged = [];
  fetchAnswer = (url) => catalogueFile(url.match(/([^/]+)\.json$/)[1]);
  elements = [];
  root.attributes.set('lang', 'fr');
  for (const name of ['localStorage', 'navigator', 'fetch', 'document']) originals[name] = Object.getOwnPropertyDescriptor(globalThis, name);
  Object.defineProperty(globalThis, 'localStorage', {
    configurable: true,
    value: {
      getItem: (k) => (store.has(k) ? store.get(k) : null),
      setItem: (k, v) => store.set(k, String(v)),
    },
  });
  Object.defineProperty(globalThis, 'navigator', { configurable: true, get: () => ({ language: systemLanguage }) });
  Object.defineProperty(globalThis, 'fetch', { configurable: true, writable: true, value: fakeFetch });
  Object.defineProperty(globalThis, 'document', {
    configurable: true,
    value: {
      documentElement: root,
      querySelectorAll: (selector) => {
        const name = selector.slice(1, -1);
        return elements.filter((e) => e.getAttribute(name) !== null);
      },
    },
  });
  originals.consoleError = console.error;
  console.error = (...args) => logged.push(args);
});

afterEach(() => {
  console.error = originals.consoleError;
  for (const [name, descriptor] of Object.entries(originals)) {
    if (name === 'consoleError') continue;
    if (descriptor) Object.defineProperty(globalThis, name, descriptor);
    else delete globalThis[name];
  }
});

async function freshI18n() {
  instance += 1;
  return import(`../../../frontend/scripts/platform/i18n.js?instance=${instance}`);
}

test('initial language: a stored choice as it stands, else English only for an English system', async () => {
  const cases = [
    // [stored value (undefined: nothing), system language, expected]
    [undefined, 'en-US', 'en'],
    [undefined, 'en-GB', 'en'],
    [undefined, 'en', 'en'],
    [undefined, 'de-DE', 'fr'],
    [undefined, 'zh-CN', 'fr'],
    [undefined, 'fr-FR', 'fr'],
    [undefined, 'EN-US', 'fr'],
    [undefined, '', 'fr'],
    ['cn', 'en-US', 'cn'],
    ['fr', 'en-US', 'fr'],
    ['', 'en-GB', 'en'],
    ['', 'de-DE', 'fr'],
    ['de', 'en-US', 'de'],
  ];
  for (const [stored, system, expected] of cases) {
    store.clear();
    if (stored !== undefined) store.set('dosiris_lang', stored);
    systemLanguage = system;
    const { getCurrentLang } = await freshI18n();
    assert.equal(getCurrentLang(), expected, `stored ${JSON.stringify(stored)}, system ${system}`);
  }
});

test('without a navigator the language is French', async () => {
  Object.defineProperty(globalThis, 'navigator', { configurable: true, value: undefined });
  const { getCurrentLang } = await freshI18n();
  assert.equal(getCurrentLang(), 'fr');
});

test('applying a language stores it, fetches its catalogue and translates the document', async () => {
  const heading = new FakeElement({ 'data-i18n': 'models.title' }, '📈 Modèles Pharmacocinétiques');
  const field = new FakeElement({ 'data-i18n-placeholder': 'patient.name_placeholder', placeholder: 'ex: DUPONT Jean' }, '');
  const unknown = new FakeElement({ 'data-i18n': 'nowhere.to_be_found' }, 'Texte intégré');
  elements.push(heading, field, unknown);
  const { initI18n, getCurrentLang } = await freshI18n();
  await initI18n('en');
  assert.deepEqual(fetched, ['./locales/en.json']);
  assert.equal(store.get('dosiris_lang'), 'en');
  assert.equal(getCurrentLang(), 'en');
  assert.equal(heading.textContent, 'Pharmacokinetic Models');
  assert.equal(field.getAttribute('placeholder'), 'e.g. SMITH John');
  assert.equal(unknown.textContent, 'Texte intégré');
  assert.equal(root.getAttribute('lang'), 'en');
  assert.deepEqual(logged, []);
});

test('without an argument the initial language is applied and stored', async () => {
  systemLanguage = 'en-GB';
  const { initI18n } = await freshI18n();
  await initI18n();
  assert.deepEqual(fetched, ['./locales/en.json']);
  assert.equal(store.get('dosiris_lang'), 'en');
});

test('a catalogue that does not load is logged, the choice stays stored and the old texts stay', async () => {
  const failures = [
    ['the document instead of a catalogue', () => '<!DOCTYPE html><html></html>'],
    ['a failed request', () => {
      throw new TypeError('Failed to fetch');
    }],
  ];
  for (const [what, answer] of failures) {
    logged = [];
    const heading = new FakeElement({ 'data-i18n': 'nav.raz' }, 'RAZ');
    elements = [heading];
    const { initI18n, getCurrentLang, t } = await freshI18n();
    await initI18n('en');
    assert.equal(heading.textContent, 'Reset');
    fetchAnswer = answer;
    await initI18n('de');
    assert.equal(getCurrentLang(), 'de', what);
    assert.equal(store.get('dosiris_lang'), 'de', what);
    assert.equal(heading.textContent, 'Reset', what);
    assert.equal(root.getAttribute('lang'), 'en', what);
    assert.equal(t('nav.raz'), 'Reset', `${what}: the previous catalogue is still in force`);
    assert.equal(logged.length, 1, what);
    assert.equal(logged[0][0], 'Erreur de chargement de la langue de:', what);
    assert.ok(logged[0][1] instanceof Error, what);
    fetchAnswer = (url) => catalogueFile(url.match(/([^/]+)\.json$/)[1]);
  }
});

test('a failed first load leaves every text built by code showing its key', async () => {
  fetchAnswer = () => '<!DOCTYPE html>';
  const { initI18n, t } = await freshI18n();
  await initI18n('de');
  assert.equal(t('app.version', { version: '1.0.0' }), 'app.version');
  assert.equal(t('timeline.title', { total: 300 }), 'timeline.title');
});

test('each load replaces the catalogue whole', async () => {
  const { initI18n, t } = await freshI18n();
  fetchAnswer = () => JSON.stringify({ a: { one: 'First', two: 'Second' } });
  await initI18n('xx');
  fetchAnswer = () => JSON.stringify({ a: { two: 'Deux' } });
  await initI18n('yy');
  assert.equal(t('a.two'), 'Deux');
  assert.equal(t('a.one'), 'a.one');
});

test('texts go into the document as text, never as markup, and empty texts change nothing', async () => {
  const markup = new FakeElement({ 'data-i18n': 'x.markup' }, 'old');
  const empty = new FakeElement({ 'data-i18n': 'x.empty' }, 'kept');
  const section = new FakeElement({ 'data-i18n': 'x' }, 'kept too');
  const emptyPlaceholder = new FakeElement({ 'data-i18n-placeholder': 'x.empty', placeholder: 'hint' }, '');
  elements.push(markup, empty, section, emptyPlaceholder);
  fetchAnswer = () => JSON.stringify({ x: { markup: '<img src=x onerror=alert(1)>', empty: '' } });
  const { initI18n } = await freshI18n();
  await initI18n('xx');
  assert.equal(markup.textContent, '<img src=x onerror=alert(1)>');
  assert.equal(empty.textContent, 'kept');
  assert.equal(section.textContent, 'kept too');
  assert.equal(emptyPlaceholder.getAttribute('placeholder'), 'hint');
});

test('the document is tagged with a real language: Chinese as zh-Hans, the stored code stays cn', async () => {
  const { documentLanguageTag } = await freshI18n();
  assert.deepEqual(['fr', 'en', 'cn', 'de'].map(documentLanguageTag), ['fr', 'en', 'zh-Hans', 'de']);
  await freshI18n().then(({ initI18n }) => initI18n('cn'));
  assert.equal(root.getAttribute('lang'), 'zh-Hans');
  assert.equal(store.get('dosiris_lang'), 'cn');
});

test('t fills placeholders: first occurrence only, literally, numbers in shortest form', async () => {
  const { initI18n, t } = await freshI18n();
  fetchAnswer = () =>
    JSON.stringify({
      s: {
        twice: '{total} and {total}',
        two: '{a}-{b}',
        plain: 'No placeholder',
        total: 'Total: {total} min',
        empty: '',
        nested: 'x',
      },
      deep: { more: { level: 'Deep' } },
    });
  await initI18n('xx');
  const cases = [
    // [key, params, expected]
    ['s.twice', { total: 300 }, '300 and {total}'],
    ['s.two', { b: 2, a: 1 }, '1-2'],
    ['s.two', { a: 1 }, '1-{b}'],
    ['s.plain', { total: 5 }, 'No placeholder'],
    ['s.total', undefined, 'Total: {total} min'],
    ['s.total', {}, 'Total: {total} min'],
    ['s.total', { total: 300.0 }, 'Total: 300 min'],
    ['s.total', { total: 0.1 + 0.2 }, 'Total: 0.30000000000000004 min'],
    ['s.total', { total: -0 }, 'Total: 0 min'],
    ['s.total', { total: 1e21 }, 'Total: 1e+21 min'],
    ['s.total', { total: '60000' }, 'Total: 60000 min'],
    ['s.total', { total: '$&' }, 'Total: $& min'],
    ["s.total", { total: "$' $` $$ $1" }, "Total: $' $` $$ $1 min"],
    ['s.total', { total: '{total}' }, 'Total: {total} min'],
    ['s.total', { 'to.al': 1 }, 'Total: {total} min'],
    ['s.missing', { total: 1 }, 's.missing'],
    ['s.empty', {}, 's.empty'],
    ['s', {}, 's'],
    ['s.nested.deeper', {}, 's.nested.deeper'],
    ['deep.more.level', {}, 'Deep'],
    ['s.constructor', {}, 's.constructor'],
    ['__proto__.x', {}, '__proto__.x'],
    ['toString', {}, 'toString'],
  ];
  for (const [key, params, expected] of cases) {
    assert.equal(t(key, params), expected, `${key} ${JSON.stringify(params)}`);
  }
  // A placeholder name made of pattern characters is matched literally too.
  fetchAnswer = () => JSON.stringify({ s: { odd: 'a {.*} b {.*}' } });
  await initI18n('xx');
  assert.equal(t('s.odd', { '.*': 'X' }), 'a X b {.*}');
  // Parameters in a Map keep the caller's order, integer-like names included.
  fetchAnswer = () => JSON.stringify({ s: { order: '{2}{1}{2}' } });
  await initI18n('xx');
  assert.equal(t('s.order', new Map([['2', 'b'], ['1', 'a'], ['2', 'c']])), 'ca{2}');
});

test('t with nothing loaded returns the key', async () => {
  const { t } = await freshI18n();
  assert.equal(t('app.title'), 'app.title');
  assert.equal(t('timeline.title', { total: 300 }), 'timeline.title');
});

test('the real catalogues give the texts built by code', async () => {
  const { initI18n, t } = await freshI18n();
  const cases = [
    ['en', 'timeline.title', { total: 300 }, 'Chronological Doses & Infusion Entry (0 - 300 min)'],
    ['en', 'timeline.title', undefined, 'Chronological Doses & Infusion Entry (0 - {total} min)'],
    ['cn', 'timeline.title', { total: 600 }, '⏱️ 给药与输注按时间录入 (0 - 600 min)'],
    ['en', 'patient.total_label', { total: 300 }, 'Total duration: 300 min'],
    ['fr', 'patient.total_label', { total: 300 }, 'Durée totale : 300 min'],
    ['cn', 'patient.total_label', { total: 300 }, '总时长：300 分钟'],
    ['fr', 'app.version', { version: '1.0.0' }, 'v1.0.0 • Dr Velmoray'],
    ['cn', 'app.version', { version: '1.0.0' }, 'v1.0.0 • Dr Velmoray'],
    ['fr', 'table.summary_title', { total: 60000 }, '🔍 Tableau de contrôle des concentrations calculées (0 - 60000 min)'],
  ];
  for (const [lang, key, params, expected] of cases) {
    await initI18n(lang);
    assert.equal(t(key, params), expected, `${lang} ${key}`);
  }
});
