// The three dialogs as dialogs, from the keyboard alone: named by their title, focus moves in
// when one opens, Tab and Shift+Tab stay inside, and closing gives the focus back to the control
// that opened it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile } from './support/perFile.js';

const page = sessionPerFile({ openEach: { dosiris_lang: 'en', dosiris_theme: 'dark' } });

const DIALOGS = [
  // [opener, overlay, close button, title]
  ['btnOpenCalc', 'modalCalc', 'btnCloseCalc', 'Calculator & Dose Conversions'],
  ['btnTarget', 'modalTarget', 'btnCloseTarget', 'Reach and hold a target concentration'],
  ['btnInfoKamp', 'modalSource', 'btnCloseSource', 'Kamp (2020)'],
];

// Where the focus is: the active element's id, and whether it lies inside the overlay.
const focus = (overlay) => page.driver.executeScript((id) => {
  const active = document.activeElement;
  return { id: active?.id ?? '', inside: Boolean(active && document.getElementById(id).contains(active)) };
}, overlay);

for (const [opener, overlay, closeButton, title] of DIALOGS) {
  test(`${overlay}: a named modal dialog that keeps the keyboard inside and gives the focus back`, async () => {
    await page.driver.executeScript((id) => document.getElementById(id).focus(), opener);
    await page.pressFocused('Enter');
    await page.waitFor(() => page.isShown(overlay), `${overlay} to open`);
    const dialog = await page.driver.executeScript((id) => {
      const box = document.getElementById(id).querySelector('[role="dialog"]');
      const label = document.getElementById(box?.getAttribute('aria-labelledby'));
      return { modal: box?.getAttribute('aria-modal'), name: label?.textContent.trim() ?? null };
    }, overlay);
    assert.equal(dialog.modal, 'true');
    assert.ok(dialog.name.endsWith(title), `named "${dialog.name}"`);
    assert.equal((await focus(overlay)).inside, true, 'the focus moved into the dialog');

    for (let i = 0; i < 40; i++) {
      await page.pressFocused('Tab');
      assert.equal((await focus(overlay)).inside, true, `Tab ${i + 1} stays inside`);
    }
    for (let i = 0; i < 5; i++) {
      await page.pressFocused('Tab', { shift: true });
      assert.equal((await focus(overlay)).inside, true, `Shift+Tab ${i + 1} stays inside`);
    }
    await page.driver.executeScript((id) => document.getElementById(id).focus(), closeButton);
    await page.pressFocused('Enter');
    await page.waitFor(async () => !(await page.isShown(overlay)), `${overlay} to close`);
    assert.equal((await focus(overlay)).id, opener, 'the focus is back on the opener');
  });
}
