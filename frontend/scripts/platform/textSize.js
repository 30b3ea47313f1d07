// The text size: the window turns the engine's page zoom off, so this is the one way to enlarge
// the text. The size in force is the root element's data-text-size attribute (the root font
// sizes live in css/styles.css, and the layout is in rem, so it follows); the choice is stored at
// every application. The chart, drawn in pixels, registers itself through onTextSizeApplied.
import { readStored, store } from './storage.js';

export const TEXT_SIZES = Object.freeze(['100', '125', '150', '200']);
const TEXT_SIZE_STORAGE_KEY = 'dosiris_text_size';
const DEFAULT_TEXT_SIZE = '100';

const appliedCallbacks = [];

// Exact values only: "200%" or " 150" is not a size.
function resolveTextSize(size) {
  return typeof size === 'string' && TEXT_SIZES.includes(size) ? size : DEFAULT_TEXT_SIZE;
}

export function getStoredTextSize() {
  return resolveTextSize(readStored(TEXT_SIZE_STORAGE_KEY));
}

// The factor of the size in force (1 for 100 %), read from the document.
export function textScale() {
  if (typeof document === 'undefined') return 1;
  return Number(resolveTextSize(document.documentElement?.getAttribute?.('data-text-size'))) / 100;
}

export function applyTextSize(size) {
  const value = resolveTextSize(size);
  if (typeof document !== 'undefined') document.documentElement.setAttribute('data-text-size', value);
  store(TEXT_SIZE_STORAGE_KEY, value);
  for (const callback of appliedCallbacks) callback(value);
  return value;
}

export function onTextSizeApplied(callback) {
  if (typeof callback === 'function') appliedCallbacks.push(callback);
}
