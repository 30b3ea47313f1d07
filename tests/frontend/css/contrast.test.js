// The high-contrast theme against WCAG 2.2 AA: every text of the window at least 4.5:1 (3:1 when
// large) and every curve, band edge, control border and focus ring at least 3:1 against what it
// is painted on, with the colours read from the style sheet itself.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { colourResolver, composite, contrastRatio, pairRatio, parseColour, sheetTokens } from '../../support/contrast.js';
import {
  GRAPHIC_MINIMUM,
  GRAPHIC_PAIRS,
  LARGE_TEXT_MINIMUM,
  TEXT_MINIMUM,
  TEXT_PAIRS,
} from '../../fixtures/contrastPairs.js';

test('the ratio follows WCAG: luminance, compositing and the colour notations of the sheets', () => {
  const cases = [
    // [foreground, background, ratio]
    ['#000000', '#ffffff', 21],
    ['#ffffff', '#ffffff', 1],
    ['#777777', '#ffffff', 4.48],
    ['#767676', '#ffffff', 4.54],
    ['rgb(255, 0, 0)', '#ffffff', 4],
    ['#00f', '#000', 2.44],
    // Tailwind's amber-300 (#ffd230) and slate-950 (#020618), written in OKLCH.
    ['oklch(87.9% 0.169 91.605)', 'oklch(12.9% 0.042 264.695)', 13.93],
  ];
  for (const [fg, bg, ratio] of cases) {
    assert.equal(Math.round(contrastRatio(parseColour(fg), parseColour(bg)) * 100) / 100, ratio, `${fg} on ${bg}`);
  }
  // Half-transparent white over black is painted as #808080.
  assert.deepEqual(composite(parseColour('rgba(255, 255, 255, 0.5)'), parseColour('#000000')).map(Math.round), [128, 128, 128, 1]);
  assert.throws(() => parseColour('var(--bg)'), /not a colour/);
});

test('a faded element is compared with what shows through it', () => {
  // White text on black at 40 %, over white: text #fff, background #999 (ratio 2.85).
  const resolve = colourResolver('dark');
  assert.ok(resolve('#ffffff'));
  const ratio = pairRatio('dark', { fg: '#ffffff', on: ['#000000', '#ffffff'], opacity: 0.4 });
  assert.equal(Math.round(ratio * 100) / 100, 2.85);
});

test('every text of the high-contrast theme reaches 4.5:1, or 3:1 when large', () => {
  const failing = TEXT_PAIRS.map((pair) => [pair.what, pairRatio('contrast', pair), pair.large ? LARGE_TEXT_MINIMUM : TEXT_MINIMUM])
    .filter(([, ratio, minimum]) => ratio === null || ratio < minimum)
    .map(([what, ratio]) => `${what}: ${ratio?.toFixed(2)}`);
  assert.deepEqual(failing, []);
});

test('every curve, band edge, control border and focus ring of the high-contrast theme reaches 3:1', () => {
  const failing = GRAPHIC_PAIRS.map((pair) => [pair.what, pairRatio('contrast', pair)])
    .filter(([, ratio]) => ratio === null || ratio < GRAPHIC_MINIMUM)
    .map(([what, ratio]) => `${what}: ${ratio?.toFixed(2)}`);
  assert.deepEqual(failing, []);
});

test('every colour the high-contrast theme defines is in a checked pair', () => {
  const referenced = new Set();
  const collect = (ref) => {
    if (ref === undefined) return;
    if (typeof ref === 'object') return Object.values(ref).forEach(collect);
    for (const choice of ref.split('|')) {
      const name = choice.split('/')[0];
      if (name.startsWith('tw:')) referenced.add(`color-${name.slice(3)}`);
      else if (name.startsWith('zone:')) {
        const [, key, part] = name.split(':');
        referenced.add(part === 'label' ? 'zone-label' : `zone-${key}-${part}`);
      } else referenced.add(name);
    }
  };
  for (const { fg, on } of [...TEXT_PAIRS, ...GRAPHIC_PAIRS]) [fg, ...on].forEach(collect);
  const unchecked = Object.keys(sheetTokens('contrast')).filter((token) => !referenced.has(token));
  assert.deepEqual(unchecked, []);
});
