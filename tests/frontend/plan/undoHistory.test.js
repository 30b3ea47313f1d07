import { test } from 'node:test';
import assert from 'node:assert/strict';

import { commitStep, createHistory, redoStep, undoKey, undoStep } from '../../../frontend/scripts/plan/undoHistory.js';

test('undo walks back through committed steps and redo forward again', () => {
  let history = createHistory('a');
  history = commitStep(history, 'b');
  history = commitStep(history, 'c');
  history = undoStep(history);
  assert.equal(history.current, 'b');
  history = undoStep(history);
  assert.equal(history.current, 'a');
  assert.equal(undoStep(history), history, 'nothing left to undo');
  history = redoStep(redoStep(history));
  assert.equal(history.current, 'c');
  assert.equal(redoStep(history), history, 'nothing left to redo');
});

test('a new step after an undo drops what could have been redone; an unchanged plan is no step', () => {
  let history = commitStep(commitStep(createHistory('a'), 'b'), 'c');
  history = undoStep(history);
  history = commitStep(history, 'd');
  assert.deepEqual(history, { past: ['a', 'b'], current: 'd', future: [] });
  assert.equal(commitStep(history, 'd'), history);
});

test('the history keeps the last 200 steps', () => {
  let history = createHistory('0');
  for (let i = 1; i <= 250; i++) history = commitStep(history, String(i));
  assert.equal(history.past.length, 200);
  assert.equal(history.past[0], '50');
});

test('keys: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, others are not ours', () => {
  const cases = [
    [{ ctrlKey: true, key: 'z' }, 'undo'],
    [{ ctrlKey: true, key: 'Z', shiftKey: true }, 'redo'],
    [{ ctrlKey: true, key: 'y' }, 'redo'],
    [{ metaKey: true, key: 'z' }, 'undo'],
    [{ key: 'z' }, null],
    [{ ctrlKey: true, altKey: true, key: 'z' }, null],
    [{ ctrlKey: true, shiftKey: true, key: 'y' }, null],
    [{ ctrlKey: true, key: 'a' }, null],
  ];
  for (const [event, action] of cases) assert.equal(undoKey(event), action, JSON.stringify(event));
});
