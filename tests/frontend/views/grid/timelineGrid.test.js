import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { gridRestylePending, relabelTimelineGrid, updateTimelineGridStyles } from '../../../../frontend/scripts/views/grid/timelineGrid.js';
import { processTimelineEvents } from '../../../../frontend/scripts/engine/pkCore.js';
import { state, buildTimelineInputs } from '../../../../frontend/scripts/state/simulationState.js';

function fakeField(idx, field) {
  return {
    dataset: { idx: String(idx), field },
    className: '',
    value: '',
    attributes: {},
    setAttribute(name, text) {
      this.attributes[name] = text;
    },
    getAttribute(name) {
      return this.attributes[name] ?? null;
    },
  };
}

// A grid of `count` cells. The document answers for the grid only: asking it for any other
// element (a weight field, a unit selector) fails the test.
function installGrid(count) {
  const bolus = Array.from({ length: count }, (_, i) => fakeField(i, 'bolusMg'));
  const rate = Array.from({ length: count }, (_, i) => fakeField(i, 'perfRate'));
  const captions = Array.from({ length: count }, (_, i) => [{ htmlFor: `bolus_${i}`, textContent: '' }, { htmlFor: `rate_${i}`, textContent: '' }]).flat();
  // Each rate field but the first described by the interval it doses.
  const descriptions = new Map();
  rate.slice(1).forEach((field, i) => {
    const id = `rate_${i + 1}_interval`;
    field.setAttribute('aria-describedby', id);
    descriptions.set(id, { id, textContent: '' });
  });
  const grid = {
    contains: (node) => bolus.includes(node) || rate.includes(node),
    querySelectorAll: (selector) => (selector.startsWith('label') ? captions : selector.includes('bolusMg') ? bolus : rate),
  };
  globalThis.document = {
    activeElement: null,
    getElementById(id) {
      if (id === 'timelineGrid') return grid;
      if (descriptions.has(id)) return descriptions.get(id);
      throw new Error(`the grid read #${id}`);
    },
  };
  return { bolus, rate, captions, descriptions: [...descriptions.values()] };
}

const explicit = (field) => field.className.includes('rate-explicit');
const carried = (field) => field.className.includes('rate-carried');

let savedInputs;
beforeEach(() => {
  savedInputs = state.timelineInputs;
  state.timelineInputs = buildTimelineInputs(5, 5);
});
afterEach(() => {
  state.timelineInputs = savedInputs;
  delete globalThis.document;
});

function typeEntries() {
  const inputs = state.timelineInputs;
  inputs[0].bolusMg = 35;
  inputs[1].perfRate = 0.3;
  inputs[2].bolusMg = 1.5;
  inputs[3].perfRate = 0;
  inputs[4].perfRate = -1;
  inputs[4].bolusMg = -5;
  return processTimelineEvents(inputs);
}

test('restyles every field from the timeline it is handed, reading no control', () => {
  const { bolus, rate } = installGrid(6);
  updateTimelineGridStyles(typeEntries());
  assert.deepEqual(rate.map((f) => f.value), ['', '0.3', '0.3', '0', '-1', '']);
  assert.deepEqual(rate.map(explicit), [false, true, false, true, true, false]);
  assert.ok(rate.every((f) => explicit(f) !== carried(f)));
  assert.deepEqual(bolus.map((f) => f.value), ['35', '', '1.5', '', '-5', '']);
});

test('the focused field keeps its text but follows the look', () => {
  const { bolus, rate } = installGrid(6);
  const events = typeEntries();
  rate[1].value = '0.30';
  document.activeElement = rate[1];
  updateTimelineGridStyles(events);
  assert.equal(rate[1].value, '0.30');
  assert.ok(explicit(rate[1]));
  assert.equal(rate[2].value, '0.3');

  bolus[2].value = '1.50';
  document.activeElement = bolus[2];
  updateTimelineGridStyles(events);
  assert.equal(bolus[2].value, '1.50');
  assert.equal(rate[1].value, '0.3', 'written again once focus has left it');
});

// Counts the script's writes to a field's text.
function countWrites(field) {
  let text = field.value;
  const counter = { writes: 0 };
  Object.defineProperty(field, 'value', {
    get: () => text,
    set: (next) => {
      counter.writes++;
      text = next;
    },
  });
  return counter;
}

test('a field already showing its text is not written; one holding no number is', () => {
  const { bolus, rate } = installGrid(6);
  const events = typeEntries();
  updateTimelineGridStyles(events);
  const carriedRate = countWrites(rate[2]);
  const emptyBolus = countWrites(bolus[1]);
  updateTimelineGridStyles(events);
  assert.deepEqual([carriedRate.writes, emptyBolus.writes], [0, 0]);
  // Text left in a field that holds no number is written over once focus has left it.
  bolus[1].value = 'abc';
  updateTimelineGridStyles(events);
  assert.deepEqual([emptyBolus.writes, bolus[1].value], [2, '']);
});

test('without a timeline, or without the grid, nothing is touched', () => {
  const { bolus, rate } = installGrid(6);
  rate[0].value = 'kept';
  bolus[0].value = 'kept';
  updateTimelineGridStyles(undefined);
  assert.equal(rate[0].value, 'kept');
  assert.equal(bolus[0].value, 'kept');
  globalThis.document = { activeElement: null, getElementById: () => null };
  assert.doesNotThrow(() => updateTimelineGridStyles(processTimelineEvents(state.timelineInputs)));
});

test('a language change names every field and caption again, also where the unit reads the same', () => {
  const { bolus, rate, captions, descriptions } = installGrid(6);
  const events = typeEntries();
  updateTimelineGridStyles(events, 'mg_kg_h');
  const stale = 'in the language before';
  for (const node of [...bolus, ...rate]) node.setAttribute('aria-label', stale);
  for (const node of [...captions, ...descriptions]) node.textContent = stale;
  relabelTimelineGrid();
  updateTimelineGridStyles(events, 'mg_kg_h');
  assert.deepEqual([...bolus, ...rate].filter((field) => field.attributes['aria-label'] === stale), []);
  // Without a catalogue a text is its key.
  assert.deepEqual(captions.map((caption) => caption.textContent).slice(0, 2), ['timeline.bolus', 'timeline.perf']);
  // The interval each rate doses is told again too, as its description and its tooltip.
  assert.deepEqual(descriptions.filter((description) => description.textContent === stale), []);
  rate.slice(1).forEach((field, i) => assert.equal(field.title, descriptions[i].textContent));
});

// Animation frames run by hand: frames() runs the callbacks waiting for the next frame.
function installFrames() {
  let waiting = [];
  let id = 0;
  globalThis.requestAnimationFrame = (run) => {
    waiting.push({ id: ++id, run });
    return id;
  };
  globalThis.cancelAnimationFrame = (cancelled) => {
    waiting = waiting.filter((frame) => frame.id !== cancelled);
  };
  return (count) => {
    for (let n = 0; n < count; n++) {
      const due = waiting;
      waiting = [];
      for (const frame of due) frame.run();
    }
  };
}

test('typed in, the cell typed in follows at once and every other cell in the frame after the next', (t) => {
  const frames = installFrames();
  t.after(() => {
    delete globalThis.requestAnimationFrame;
    delete globalThis.cancelAnimationFrame;
  });
  state.timelineInputs = buildTimelineInputs(1, 120);
  const { bolus, rate } = installGrid(121);
  document.activeElement = rate[0];
  state.timelineInputs[0].perfRate = 0.3;
  state.timelineInputs[0].bolusMg = 2;
  state.timelineInputs[100].bolusMg = 5;
  updateTimelineGridStyles(processTimelineEvents(state.timelineInputs), 'mg_kg_h');
  // The field typed in takes the explicit look with the keystroke, and its cell's bolus is shown.
  assert.ok(rate[0].className.includes('rate-explicit'));
  assert.deepEqual([bolus[0].value, rate[1].value, rate[120].value, bolus[100].value], ['2', '', '', '']);
  assert.equal(gridRestylePending(), true);

  // A second keystroke before those frames: they write what it left.
  state.timelineInputs[0].perfRate = 0.35;
  updateTimelineGridStyles(processTimelineEvents(state.timelineInputs), 'mg_kg_h');
  frames(1);
  assert.equal(rate[120].value, '');
  frames(1);
  assert.equal(gridRestylePending(), false);
  assert.deepEqual([rate[1].value, rate[41].value, rate[120].value, bolus[100].value], ['0.35', '0.35', '0.35', '5']);
  assert.ok(rate.slice(1).every(carried));
  assert.equal(rate[0].value, '', 'the field typed in keeps its text');

  // Without a grid field focused (an opened plan, a mode switch) every field follows at once.
  document.activeElement = null;
  state.timelineInputs[0].perfRate = 0.5;
  updateTimelineGridStyles(processTimelineEvents(state.timelineInputs), 'mg_kg_h');
  assert.equal(gridRestylePending(), false);
  assert.deepEqual([rate[0].value, rate[120].value], ['0.5', '0.5']);
});
