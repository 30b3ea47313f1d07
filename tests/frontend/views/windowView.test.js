import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import {
  applyModeLooks,
  showWeightWarning,
  showOverflowNotice,
  overflowNoticeText,
  updateDynamicLabels,
  updateVersionDisplay,
} from '../../../frontend/scripts/views/windowView.js';
import { state } from '../../../frontend/scripts/state/simulationState.js';
import { initI18n } from '../../../frontend/scripts/platform/i18n.js';
import { APP_VERSION } from '../../../frontend/scripts/engine/pkCore.js';

function fakeElement(classes = []) {
  const set = new Set(classes);
  return {
    textContent: '',
    classList: {
      add: (...names) => names.forEach((n) => set.add(n)),
      remove: (...names) => names.forEach((n) => set.delete(n)),
      toggle: (name, force) => (force ? set.add(name) : set.delete(name)),
      contains: (name) => set.has(name),
    },
    classes: () => [...set],
  };
}

let elements;
beforeEach(() => {
  elements = {
    btnEsk: fakeElement(['bg-amber-500']),
    btnRac: fakeElement(['bg-transparent']),
    weightWarning: fakeElement(['hidden', 'text-xs']),
    overflowNotice: fakeElement(['hidden']),
    totalTimespanDisplay: fakeElement(),
    '[data-i18n="timeline.title"]': fakeElement(),
    '[data-i18n="table.summary_title"]': fakeElement(),
    '[data-i18n="app.version"]': fakeElement(),
  };
  globalThis.document = {
    getElementById: (id) => elements[id] ?? null,
    querySelector: (selector) => elements[selector] ?? null,
  };
});
afterEach(() => {
  delete globalThis.document;
});

const BASE = ['px-4', 'py-1.5', 'rounded-full', 'text-xs', 'font-bold', 'transition-all', 'duration-200'];
const active = (button) => button.classList.contains('text-slate-950') && button.classList.contains('shadow-lg');

test('exactly one mode button looks active, and switching leaves no trace of the other look', () => {
  const cases = [
    ['RACEMIQUE', 'btnRac', 'bg-fuchsia-500'],
    ['ESKETAMINE', 'btnEsk', 'bg-amber-500'],
    ['RACEMIQUE', 'btnRac', 'bg-fuchsia-500'],
    ['RACEMIQUE', 'btnRac', 'bg-fuchsia-500'],
    ['anything else', 'btnEsk', 'bg-amber-500'],
  ];
  for (const [mode, activeId, background] of cases) {
    applyModeLooks(mode);
    const other = activeId === 'btnEsk' ? elements.btnRac : elements.btnEsk;
    assert.ok(active(elements[activeId]), `${mode}: ${activeId} active`);
    assert.ok(elements[activeId].classList.contains(background));
    assert.ok(!active(other), `${mode}: the other button inactive`);
    assert.ok(other.classList.contains('bg-transparent') && other.classList.contains('text-[var(--text-3)]'));
    for (const look of ['bg-amber-500', 'bg-fuchsia-500', 'shadow-amber-500/30', 'shadow-fuchsia-500/30']) {
      assert.ok(!other.classList.contains(look), `${mode}: inactive button keeps no ${look}`);
    }
    for (const button of [elements.btnEsk, elements.btnRac]) {
      for (const name of BASE) assert.ok(button.classList.contains(name), `${mode}: keeps ${name}`);
    }
  }
});

test('the weight warning shows and hides, keeping its other classes', () => {
  showWeightWarning(true);
  assert.ok(!elements.weightWarning.classList.contains('hidden'));
  showWeightWarning(false);
  assert.ok(elements.weightWarning.classList.contains('hidden'));
  assert.ok(elements.weightWarning.classList.contains('text-xs'));
});

test('the out-of-range notice reads in the language, French for a language without its own text', () => {
  const texts = ['fr', 'en', 'cn'].map(overflowNoticeText);
  assert.equal(new Set(texts).size, 3);
  assert.ok(texts.every((text) => text.startsWith('⚠️ ')));
  for (const lang of ['de', '', undefined, 'toString', '__proto__']) assert.equal(overflowNoticeText(lang), texts[0], String(lang));
});

test('the notice is shown with its text and hidden again', () => {
  showOverflowNotice(true);
  const notice = elements.overflowNotice;
  assert.ok(!notice.classList.contains('hidden'));
  assert.equal(notice.textContent, overflowNoticeText('fr'));
  showOverflowNotice(false);
  assert.ok(notice.classList.contains('hidden'));
});

test('without a catalogue the texts built by code show their keys', () => {
  updateVersionDisplay();
  updateDynamicLabels();
  assert.equal(elements['[data-i18n="app.version"]'].textContent, 'app.version');
  assert.equal(elements['[data-i18n="timeline.title"]'].textContent, 'timeline.title');
  assert.equal(elements['[data-i18n="table.summary_title"]'].textContent, 'table.summary_title');
  assert.equal(elements.totalTimespanDisplay.textContent, 'patient.total_label');
});

test('without the elements nothing fails', () => {
  globalThis.document = { getElementById: () => null, querySelector: () => null };
  assert.doesNotThrow(() => {
    applyModeLooks('RACEMIQUE');
    showWeightWarning(true);
    showOverflowNotice(true);
    updateDynamicLabels();
    updateVersionDisplay();
  });
});

// Last: it leaves a catalogue loaded.
test('the duration texts give interval × count, the version label the version', async (t) => {
  const catalogue = {
    app: { version: 'v{version} • test' },
    timeline: { title: 'Timeline {total} min' },
    table: { summary_title: 'Table {total} min' },
    patient: { total_label: 'Total {total} min' },
  };
  globalThis.fetch = async () => ({ json: async () => catalogue });
  globalThis.document.querySelectorAll = () => [];
  globalThis.document.documentElement = { setAttribute: () => {} };
  const saved = [state.timerMin, state.timespanCount];
  t.after(() => {
    [state.timerMin, state.timespanCount] = saved;
    delete globalThis.fetch;
  });
  await initI18n('en');
  updateVersionDisplay();
  assert.equal(elements['[data-i18n="app.version"]'].textContent, `v${APP_VERSION} • test`);
  for (const [interval, count, total] of [[5, 60, 300], [1000, 60, 60000], [1, 1, 1]]) {
    state.timerMin = interval;
    state.timespanCount = count;
    updateDynamicLabels();
    assert.equal(elements['[data-i18n="timeline.title"]'].textContent, `Timeline ${total} min`);
    assert.equal(elements['[data-i18n="table.summary_title"]'].textContent, `Table ${total} min`);
    assert.equal(elements.totalTimespanDisplay.textContent, `Total ${total} min`);
  }
  showOverflowNotice(true);
  assert.equal(elements.overflowNotice.textContent, overflowNoticeText('en'));
});
