// The three dialogs as dialogs, from the keyboard alone: named by their title, focus moves in
// when one opens, Tab and Shift+Tab stay inside, and closing gives the focus back to the control
// that opened it. Escape closes the reach-and-hold dialog and the model card; the calculator is
// closed by no key at all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile } from './support/perFile.js';

const page = sessionPerFile({ openEach: { dosiris_lang: 'en', dosiris_theme: 'dark' } });

const DIALOGS = [
  // [opener, overlay, close button, title, closes on Escape]
  ['btnOpenCalc', 'modalCalc', 'btnCloseCalc', 'Calculator & Dose Conversions', false],
  ['btnTarget', 'modalTarget', 'btnCloseTarget', 'Reach and hold a target concentration', true],
  ['btnInfoKamp', 'modalSource', 'btnCloseSource', 'Kamp (2020)', true],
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

// Open and not fading: the calculator fades in from opacity-0, and a close starts by putting it
// back, so a dialog that began to close is told apart at once.
const isOpen = (overlay) => page.driver.executeScript((id) => {
  const element = document.getElementById(id);
  return !element.classList.contains('hidden') && !element.classList.contains('opacity-0');
}, overlay);

async function openFromKeyboard(opener, overlay) {
  await page.driver.executeScript((id) => document.getElementById(id).focus(), opener);
  await page.pressFocused('Enter');
  await page.waitFor(() => isOpen(overlay), `${overlay} to open`);
}

for (const [opener, overlay] of DIALOGS.filter(([, , , , closesOnEscape]) => closesOnEscape)) {
  test(`${overlay}: Escape closes it, from any of its controls, and the focus goes back to the opener`, async () => {
    for (const tabs of [0, 2]) {
      await openFromKeyboard(opener, overlay);
      for (let i = 0; i < tabs; i++) await page.pressFocused('Tab');
      assert.equal((await focus(overlay)).inside, true);
      await page.pressFocused('Escape');
      await page.waitFor(async () => !(await page.isShown(overlay)), `Escape to close ${overlay}`);
      assert.equal((await focus(overlay)).id, opener, 'the focus is back on the opener');
    }
  });
}

for (const [opener, overlay] of DIALOGS.filter(([, , , , closesOnEscape]) => !closesOnEscape)) {
  test(`${overlay}: Escape never closes it, wherever the focus is inside it`, async () => {
    await openFromKeyboard(opener, overlay);
    for (let tabs = 0; tabs < 4; tabs++) {
      await page.pressFocused('Escape');
      // A close would start within the key's handling; two painted frames later nothing has.
      assert.ok(await page.nextFrames(2), 'the page draws');
      assert.equal(await isOpen(overlay), true, `still open after Escape (${tabs} Tab)`);
      assert.equal((await focus(overlay)).inside, true, 'the focus stays inside');
      await page.pressFocused('Tab');
    }
  });
}
