// The three colour themes. The theme in force is the root element's data-theme attribute (the
// palette itself lives in css/styles.css); the choice is stored at every application. The chart
// registers itself through onThemeApplied, so this module never imports a view.
export const THEMES = Object.freeze(['dark', 'light', 'monokai']);
const THEME_STORAGE_KEY = 'dosiris_theme';
const DEFAULT_THEME = 'dark';

const appliedCallbacks = [];

// Exact names only: "Dark" or "" is not a theme.
function resolveTheme(name) {
  return typeof name === 'string' && THEMES.includes(name) ? name : DEFAULT_THEME;
}

function storage() {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function getStoredTheme() {
  let stored = null;
  try {
    stored = storage()?.getItem(THEME_STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  return resolveTheme(stored);
}

export function applyTheme(theme) {
  const name = resolveTheme(theme);
  if (typeof document !== 'undefined') document.documentElement.setAttribute('data-theme', name);
  try {
    storage()?.setItem(THEME_STORAGE_KEY, name);
  } catch {
    // Storage refused: the theme still applies for this run.
  }
  for (const callback of appliedCallbacks) callback(name);
  return name;
}

export function onThemeApplied(callback) {
  if (typeof callback === 'function') appliedCallbacks.push(callback);
}
