// Where the keyboard is can be seen in every theme: each control reached with Tab draws a ring,
// the engine's own or one at least 2 px wide whose colour stands out from the page's background
// by 3:1 or more.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile } from './support/perFile.js';

const THEMES = ['dark', 'light', 'monokai', 'contrast'];
// Tab stops from the page's start: the header, the side panel and the first grid fields.
const TAB_STOPS = 36;

const page = sessionPerFile();

// The focused control's ring and the page background, as the engine computes them.
const ringOfFocused = () => page.driver.executeScript(() => {
  const element = document.activeElement;
  const style = getComputedStyle(element);
  const probe = (colour) => {
    const canvas = document.createElement('canvas').getContext('2d');
    canvas.fillStyle = colour;
    canvas.fillRect(0, 0, 1, 1);
    return [...canvas.getImageData(0, 0, 1, 1).data.slice(0, 3)];
  };
  return {
    id: element.id || element.outerHTML.slice(0, 60),
    style: style.outlineStyle,
    width: Number.parseFloat(style.outlineWidth),
    ring: probe(style.outlineColor),
    background: probe(getComputedStyle(document.documentElement).backgroundColor),
  };
});

function luminance([r, g, b]) {
  const channel = (c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

const contrast = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};

for (const theme of THEMES) {
  test(`${theme}: every control reached with Tab shows a ring that stands out`, async () => {
    await page.open({ storage: { dosiris_lang: 'en', dosiris_theme: theme } });
    await page.animationsDone();
    const faults = [];
    for (let stop = 0; stop < TAB_STOPS; stop++) {
      await page.pressFocused('Tab');
      // Controls ease their colours, the ring's too: it is measured once it has arrived.
      await page.animationsDone();
      const ring = await ringOfFocused();
      const ratio = contrast(ring.ring, ring.background);
      // 'auto' is the engine's own ring, drawn in its own colours.
      const visible = ring.style === 'auto' || (ring.style !== 'none' && ring.width >= 2 && ratio >= 3);
      if (!visible) faults.push(`${ring.id}: ${ring.style} ${ring.width}px, ${ratio.toFixed(2)}:1`);
    }
    assert.deepEqual(faults, []);
  });
}
