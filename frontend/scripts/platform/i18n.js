// The interface's three languages: the choice (stored, else derived from the system language),
// the one catalogue in memory, text look-up with {name} placeholders and the translation of the
// document's keyed elements. There is no fallback between languages: a missing text shows its
// key (built by code) or keeps the element's current text (keyed elements).
import { formatNumber } from '../engine/pkCore.js';
import { readStored, store } from './storage.js';

const LANG_STORAGE_KEY = 'dosiris_lang';

const readStoredLang = () => readStored(LANG_STORAGE_KEY);
const storeLang = (lang) => store(LANG_STORAGE_KEY, lang);

// A stored choice wins as it stands (even a code without a catalogue); otherwise English for an
// English system and French for everything else. Chinese is reached only by choosing it.
function detectInitialLang() {
  const stored = readStoredLang();
  if (typeof stored === 'string' && stored !== '') return stored;
  const systemTag =
    typeof navigator !== 'undefined' && typeof navigator.language === 'string' ? navigator.language : '';
  return systemTag.startsWith('en') ? 'en' : 'fr';
}

let currentLang = detectInitialLang();
let translations = {};

// The document's language tag for a language code: "cn" is the stored code of Chinese but no
// language, so screen readers would pick no Chinese voice for it.
const DOCUMENT_LANGUAGE_TAGS = Object.freeze({ fr: 'fr', en: 'en', cn: 'zh-Hans' });

export function documentLanguageTag(lang) {
  return Object.hasOwn(DOCUMENT_LANGUAGE_TAGS, lang) ? DOCUMENT_LANGUAGE_TAGS[lang] : lang;
}

export function getCurrentLang() {
  return currentLang;
}

export async function initI18n(lang = currentLang) {
  currentLang = lang;
  // Stored before anything can fail, so the choice survives a catalogue that does not load.
  storeLang(lang);
  try {
    const response = await fetch(`./locales/${lang}.json`);
    const catalogue = await response.json();
    translations = catalogue;
    translatePageDOM();
    if (typeof document !== 'undefined') document.documentElement.setAttribute('lang', documentLanguageTag(lang));
  } catch (error) {
    // Logged in French whatever the language: the console is for the developers.
    console.error(`Erreur de chargement de la langue ${lang}:`, error);
  }
}

function getNestedTranslation(key) {
  let node = translations;
  for (const part of String(key).split('.')) {
    // Own members only: "constructor" or "__proto__" must not reach Object's prototype.
    if (node === null || typeof node !== 'object' || !Object.hasOwn(node, part)) return undefined;
    node = node[part];
  }
  return node;
}

function textOf(key) {
  const found = getNestedTranslation(key);
  return typeof found === 'string' && found !== '' ? found : null;
}

function translatePageDOM() {
  if (typeof document === 'undefined') return;
  for (const element of document.querySelectorAll('[data-i18n]')) {
    const text = textOf(element.getAttribute('data-i18n'));
    // textContent drops any icon element inside: the catalogue text is the whole content.
    if (text !== null) element.textContent = text;
  }
  for (const element of document.querySelectorAll('[data-i18n-placeholder]')) {
    const text = textOf(element.getAttribute('data-i18n-placeholder'));
    if (text !== null) element.setAttribute('placeholder', text);
  }
  for (const element of document.querySelectorAll('[data-i18n-label]')) labelElement(element);
}

// The parameters of an element's accessible name: its data-i18n-param-<name> attributes.
function labelParams(element) {
  const params = {};
  for (const [name, value] of Object.entries(element.dataset ?? {})) {
    if (name.startsWith('i18nParam') && name.length > 'i18nParam'.length) {
      const param = name.slice('i18nParam'.length);
      params[param[0].toLowerCase() + param.slice(1)] = value;
    }
  }
  return params;
}

// Gives an element with data-i18n-label its accessible name in the current language (a screen
// reader's name for a control whose visible text is a symbol or a value).
export function labelElement(element) {
  const key = element.getAttribute('data-i18n-label');
  if (key !== null && textOf(key) !== null) element.setAttribute('aria-label', t(key, labelParams(element)));
}

function valueText(value) {
  return typeof value === 'number' ? formatNumber(value) : String(value);
}

// Fills only the first occurrence of each placeholder, in the caller's order. The value is
// spliced in literally: no pattern is built from the name and no "$&"-style replacement applies.
export function t(key, params = {}) {
  let text = textOf(key) ?? String(key);
  const entries = params instanceof Map ? [...params] : Object.entries(params ?? {});
  for (const [name, value] of entries) {
    const mark = `{${name}}`;
    const at = text.indexOf(mark);
    if (at === -1) continue;
    text = text.slice(0, at) + valueText(value) + text.slice(at + mark.length);
  }
  return text;
}
