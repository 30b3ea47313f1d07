// The sticky header never hides the focus: whatever control takes the focus by the keyboard is
// scrolled clear of the header's bottom edge, in every theme and text size (the header grows
// with the text and wraps onto more rows at 200 %).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile } from './support/perFile.js';

const page = sessionPerFile({ openFirst: true });

// [theme, text size]: each theme once, each text size once.
const LOOKS = [
  ['dark', '100'],
  ['light', '125'],
  ['monokai', '150'],
  ['contrast', '200'],
];

const openWith = (theme, size) => page.open({ storage: { dosiris_lang: 'fr', dosiris_theme: theme, dosiris_text_size: size } });

// Where the focused control lies: its top, the first line of the window the header leaves
// uncovered (from 150 % text the header scrolls away with the page), and whether the control is
// the header's own.
function focusAgainstHeader() {
  const active = document.activeElement;
  const header = document.getElementById('appHeader');
  const box = active.getBoundingClientRect();
  const name = active.id || `${active.tagName.toLowerCase()}${active.dataset.idx ? `[${active.dataset.idx}:${active.dataset.field}]` : ''}`;
  return { name, top: box.top, clearFrom: Math.max(0, header.getBoundingClientRect().bottom), inHeader: header.contains(active), viewport: innerHeight };
}

const whereFocus = () => page.driver.executeScript(`return (${focusAgainstHeader})()`);

test('Shift+Tab back to the weight field brings it out from under the header', async () => {
  for (const [theme, size] of LOOKS) {
    await openWith(theme, size);
    // The unit selector has the focus, the page scrolled so that the weight field, just before
    // it, lies under the header where the header stays (or above the window where it does not).
    await page.driver.executeScript(() => {
      document.getElementById('infusionUnitSelect').focus({ preventScroll: true });
      const header = document.getElementById('appHeader');
      const box = header.getBoundingClientRect();
      const weight = document.getElementById('patientWeight').getBoundingClientRect();
      const sticky = getComputedStyle(header).position === 'sticky';
      window.scrollBy(0, weight.top - (sticky ? box.top + box.height / 2 : -weight.height));
    });
    const before = await whereFocus();
    const weightTop = await page.driver.executeScript(() => document.getElementById('patientWeight').getBoundingClientRect().top);
    assert.ok(weightTop < before.clearFrom, `${theme} ${size} %: the weight field starts hidden (${weightTop}, clear from ${before.clearFrom})`);
    await page.pressFocused('Tab', { shift: true });
    const focus = await whereFocus();
    assert.equal(focus.name, 'patientWeight', `${theme} ${size} %`);
    assert.ok(focus.top >= focus.clearFrom, `${theme} ${size} %: the weight field's top at ${focus.top}, the header ends at ${focus.clearFrom}`);
  }
});

// Tab from the last header control through the page, then Shift+Tab back up, at the smallest and
// the largest text: every focused control outside the header shows its top edge below the header
// and in the window.
test('every control reached by Tab or Shift+Tab lies below the header', async () => {
  for (const [theme, size] of [LOOKS[0], LOOKS[3]]) {
    await openWith(theme, size);
    // A short grid: every kind of control, fewer keys.
    await page.type('timespanInput', '6', { confirm: true });
    await page.driver.executeScript(() => document.getElementById('btnRaz').focus());
    const hidden = [];
    const seen = new Set();
    for (const shift of [false, true]) {
      // Forward to the readouts' threshold, past the grid's first fields; then back to the header.
      for (let step = 0; step < 80; step++) {
        await page.pressFocused('Tab', { shift });
        const focus = await whereFocus();
        if (focus.inHeader) break;
        seen.add(focus.name);
        if (focus.top < focus.clearFrom - 0.5 || focus.top >= focus.viewport) hidden.push(`${focus.name} (${Math.round(focus.top)}, clear from ${Math.round(focus.clearFrom)})`);
        if (!shift && focus.name === 'readoutThreshold') break;
      }
    }
    assert.ok(seen.has('patientWeight') && seen.has('readoutThreshold'), `${theme} ${size} %: walked ${[...seen].join(', ')}`);
    assert.deepEqual(hidden, [], `${theme} ${size} %`);
  }
});
