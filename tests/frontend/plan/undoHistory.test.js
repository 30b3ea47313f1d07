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

test('the history keeps the last 200 steps: the oldest go first, undo and redo cover the rest', () => {
  for (const extra of [1, 37]) {
    let history = createHistory('start');
    for (let i = 1; i <= 200 + extra; i++) history = commitStep(history, `edit ${i}`);
    for (let k = 0; k < 200; k++) history = undoStep(history);
    assert.equal(history.current, `edit ${extra}`, 'two hundred undos reach the state after the oldest kept edit');
    assert.equal(undoStep(history), history, 'and no further');
    for (let k = 0; k < 200; k++) history = redoStep(history);
    assert.equal(history.current, `edit ${200 + extra}`);
    assert.equal(redoStep(history), history);
    // Going back and forth keeps the bound.
    history = commitStep(undoStep(history), 'branch');
    assert.equal(history.past.length, 200);
  }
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
