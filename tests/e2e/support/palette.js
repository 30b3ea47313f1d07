// The 21 theme tokens of each theme, exactly as the style sheet must give them (the table lives
// in tests/fixtures/themePalette.json: one column per theme, in the order of `themes`).
import { readFileSync } from 'node:fs';

const PALETTE = JSON.parse(readFileSync(new URL('../../fixtures/themePalette.json', import.meta.url), 'utf8'));

export const THEME_TOKENS = Object.freeze(PALETTE.tokens);
export const THEME_NAMES = Object.freeze(PALETTE.themes);

// { token: value } of one theme.
export function paletteOf(theme) {
  const column = THEME_NAMES.indexOf(theme);
  return Object.fromEntries(Object.entries(THEME_TOKENS).map(([token, values]) => [token, values[column]]));
}
