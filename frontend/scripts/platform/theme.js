// The colour themes. The theme in force is the root element's data-theme attribute (the
// palette itself lives in css/styles.css); the choice is stored at every application. The chart
// registers itself through onThemeApplied, so this module never imports a view.
import { readStored, store } from './storage.js';

export const THEMES = Object.freeze(['dark', 'light', 'monokai', 'contrast']);
const THEME_STORAGE_KEY = 'dosiris_theme';
const DEFAULT_THEME = 'dark';

const appliedCallbacks = [];

// Exact names only: "Dark" or "" is not a theme.
function resolveTheme(name) {
  return typeof name === 'string' && THEMES.includes(name) ? name : DEFAULT_THEME;
}

export function getStoredTheme() {
  return resolveTheme(readStored(THEME_STORAGE_KEY));
}

export function applyTheme(theme) {
  const name = resolveTheme(theme);
  if (typeof document !== 'undefined') document.documentElement.setAttribute('data-theme', name);
  store(THEME_STORAGE_KEY, name);
  for (const callback of appliedCallbacks) callback(name);
  return name;
}

export function onThemeApplied(callback) {
  if (typeof callback === 'function') appliedCallbacks.push(callback);
}
