import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { frameTask } from '../../../frontend/scripts/views/frameTask.js';

// A hand-driven frame clock: frame() runs the callbacks requested before it, as a browser does.
let waiting;
let nextId;
function frame() {
  const due = waiting;
  waiting = new Map();
  for (const callback of due.values()) callback();
}

beforeEach(() => {
  waiting = new Map();
  nextId = 1;
  globalThis.requestAnimationFrame = (callback) => {
    const id = nextId++;
    waiting.set(id, callback);
    return id;
  };
  globalThis.cancelAnimationFrame = (id) => waiting.delete(id);
});

afterEach(() => {
  delete globalThis.requestAnimationFrame;
  delete globalThis.cancelAnimationFrame;
});

test('work runs in the frame after the one that shows the edit, once for several requests', () => {
  let runs = 0;
  const task = frameTask(() => runs++);
  task.schedule();
  task.schedule();
  assert.equal(task.pending(), true);
  frame(); // the frame that shows the keystroke
  task.schedule();
  assert.equal(runs, 0);
  frame();
  assert.equal(runs, 1);
  assert.equal(task.pending(), false);
  frame();
  assert.equal(runs, 1);
  task.schedule();
  frame();
  frame();
  assert.equal(runs, 2);
});

test('cancel drops waiting work, whichever frame it waits for; the task can be scheduled again', () => {
  let runs = 0;
  const task = frameTask(() => runs++);
  task.cancel();
  for (const framesBefore of [0, 1]) {
    task.schedule();
    for (let i = 0; i < framesBefore; i++) frame();
    task.cancel();
    assert.equal(task.pending(), false);
    frame();
    frame();
  }
  assert.equal(runs, 0);
  task.schedule();
  frame();
  frame();
  assert.equal(runs, 1, 'a cancelled task can be scheduled again');
});

test('without animation frames the work runs at once', () => {
  delete globalThis.requestAnimationFrame;
  let runs = 0;
  const task = frameTask(() => runs++);
  task.schedule();
  assert.equal(runs, 1);
  assert.equal(task.pending(), false);
});
