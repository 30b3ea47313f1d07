// Theme and language chosen in one run of the desktop app are in force at its next start, with
// nothing but the app's own profile folder carrying them over. These runs use the app itself
// (no WebDriver, whose sessions are ephemeral), so they run in the WebKit pass only.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINE } from './support/engines.js';
import { runAppScript } from '../support/appScript.js';
import { scratchProfile } from '../support/profile.js';
import { APP_VERSION } from '../../frontend/scripts/version.js';

const skip = ENGINE === 'webkit' ? false : 'runs the desktop app itself; the WebKit pass covers it';

let profile;

before(() => {
  profile = scratchProfile('dosiris-e2e-profile-');
});

after(() => {
  profile?.remove();
});

// The document's language tag of each stored language code.
const DOCUMENT_TAGS = { fr: 'fr', en: 'en', cn: 'zh-Hans' };

const READ_WINDOW = `await untilAppReady();
  const root = document.documentElement;
  return {
    theme: root.getAttribute('data-theme'),
    lang: root.getAttribute('lang'),
    selectTheme: document.getElementById('selectTheme').value,
    selectLang: document.getElementById('selectLang').value,
    bg: getComputedStyle(root).getPropertyValue('--bg').trim(),
    racemic: document.getElementById('btnRac').textContent,
    version: document.querySelector('[data-i18n="app.version"]').textContent,
    stored: [localStorage.getItem('dosiris_theme'), localStorage.getItem('dosiris_lang')],
  };`;

// The user's choice, made the way the selectors report it.
const CHOOSE = (theme, lang) => `await untilAppReady();
  const pick = (id, value) => {
    const select = document.getElementById(id);
    select.value = value;
    select.dispatchEvent(new Event('input', { bubbles: true }));
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };
  pick('selectTheme', ${JSON.stringify(theme)});
  pick('selectLang', ${JSON.stringify(lang)});
  await until(() => document.documentElement.getAttribute('lang') === ${JSON.stringify(DOCUMENT_TAGS[lang])}, 'the chosen language');
  return [document.documentElement.getAttribute('data-theme'), document.documentElement.getAttribute('lang')];`;

test('theme and language chosen in one run are in force at the next start', { skip }, async () => {
  const first = await runAppScript({ env: profile.env, script: CHOOSE('light', 'en') });
  assert.deepEqual(first.result, ['light', 'en']);
  assert.equal(first.status.code, 0, first.lines.join('\n'));

  const second = await runAppScript({ env: profile.env, script: READ_WINDOW });
  assert.deepEqual(second.result, {
    theme: 'light',
    lang: 'en',
    selectTheme: 'light',
    selectLang: 'en',
    bg: '#f1f5f9',
    racemic: 'RACEMIC',
    version: `v${APP_VERSION} • Dr Velmoray`,
    stored: ['light', 'en'],
  });

  const third = await runAppScript({ env: profile.env, script: CHOOSE('monokai', 'cn') });
  assert.deepEqual(third.result, ['monokai', 'zh-Hans']);
  const fourth = await runAppScript({ env: profile.env, script: READ_WINDOW });
  assert.deepEqual([fourth.result.theme, fourth.result.lang, fourth.result.racemic], ['monokai', 'zh-Hans', '消旋氯胺酮']);
});

test('a stored code without a catalogue logs the French console error and starts in French', { skip }, async () => {
  const store = await runAppScript({ env: profile.env, script: `await untilAppReady(); localStorage.setItem('dosiris_lang', 'de'); return true;` });
  assert.equal(store.result, true);
  const run = await runAppScript({ env: profile.env, script: READ_WINDOW });
  assert.equal(run.result.version, 'app.version');
  assert.equal(run.result.racemic, 'RACÉMIQUE');
  assert.equal(run.result.lang, 'fr');
  assert.deepEqual(run.result.stored, ['monokai', 'de']);
  const logged = run.lines.filter((line) => line.includes('CONSOLE'));
  assert.ok(
    logged.some((line) => /ERROR/.test(line) && line.includes('Erreur de chargement de la langue de:')),
    `console lines:\n${run.lines.join('\n')}`,
  );
});
