#!/usr/bin/env node
// Lists, theme by theme, the text/background pairs of the window below WCAG 2.2 AA (4.5:1, or
// 3:1 for large text) with their ratio; with --graphics, the curves, band edges, control
// borders and focus rings below 3:1 as well. Reads the same sheet and pair table as the tests:
//   node tools/contrast-report.mjs [--graphics] [theme ...]
import { pairRatio } from '../tests/support/contrast.js';
import { GRAPHIC_MINIMUM, GRAPHIC_PAIRS, LARGE_TEXT_MINIMUM, TEXT_MINIMUM, TEXT_PAIRS } from '../tests/fixtures/contrastPairs.js';
import { THEME_NAMES } from '../tests/fixtures/themePalette.js';

const args = process.argv.slice(2);
const graphics = args.includes('--graphics');
const themes = args.filter((a) => !a.startsWith('--'));

for (const theme of themes.length ? themes : THEME_NAMES) {
  const rows = [];
  for (const pair of TEXT_PAIRS) {
    const minimum = pair.large ? LARGE_TEXT_MINIMUM : TEXT_MINIMUM;
    const ratio = pairRatio(theme, pair);
    if (ratio !== null && ratio < minimum) rows.push(['text', pair.what, ratio, minimum]);
  }
  if (graphics) {
    for (const pair of GRAPHIC_PAIRS) {
      const ratio = pairRatio(theme, pair);
      if (ratio !== null && ratio < GRAPHIC_MINIMUM) rows.push(['graphic', pair.what, ratio, GRAPHIC_MINIMUM]);
    }
  }
  console.log(`${theme}: ${rows.length ? '' : 'none below the minimum'}`);
  for (const [kind, what, ratio, minimum] of rows) {
    console.log(`  ${kind.padEnd(7)} ${what.padEnd(40)} ${ratio.toFixed(2)}:1 (needs ${minimum}:1, short by ${(minimum - ratio).toFixed(2)})`);
  }
}
