import { test, describe, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';

import { keepDigitsOnly, enforceIntegerInput, onFieldCommit } from '../../../frontend/scripts/views/integerField.js';

// A field as far as the module uses it: a text, listeners, and a count of the script's writes.
function fakeField(initial = '') {
  const listeners = new Map();
  let text = initial;
  const field = {
    writes: 0,
    get value() {
      return text;
    },
    set value(next) {
      field.writes++;
      text = String(next);
    },
    addEventListener(type, listener) {
      if (!listeners.has(type)) listeners.set(type, []);
      listeners.get(type).push(listener);
    },
    dispatch(type, extra = {}) {
      const event = { type, currentTarget: field, target: field, ...extra };
      for (const listener of listeners.get(type) ?? []) listener(event);
    },
    // What the user does: the engine sets the text, then raises "input".
    type(typed) {
      text = typed;
      field.dispatch('input');
    },
  };
  return field;
}

// A resolution field wired as the window wires it, recording every commit.
function wiredField(initial = '5') {
  const field = fakeField(initial);
  const commits = [];
  enforceIntegerInput(field);
  onFieldCommit(field, (event) => commits.push(event.currentTarget.value));
  return { field, commits };
}

describe('keepDigitsOnly', () => {
  const cases = [
    ['-3', '3'],
    ['2.5', '25'],
    ['007', '007'],
    ['+4', '4'],
    ['1e5', '15'],
    [' 12 ', '12'],
    ['abc', ''],
    ['', ''],
    // Only the digits 0 to 9: other scripts' digits are no number to readPositiveInt.
    ['١٢', ''],
    ['１２', ''],
    [42, '42'],
  ];
  for (const [typed, kept] of cases) {
    test(`${JSON.stringify(typed)} -> ${JSON.stringify(kept)}`, () => assert.equal(keepDigitsOnly(typed), kept));
  }
});

describe('the integer-only filter', () => {
  test('drops every character that is not a digit as it is typed', () => {
    const field = fakeField();
    enforceIntegerInput(field);
    field.type('-3');
    assert.equal(field.value, '3');
    field.type('2.5');
    assert.equal(field.value, '25');
  });

  test('leaves a text of digits alone, leading zeros and length included', () => {
    const field = fakeField();
    enforceIntegerInput(field);
    for (const typed of ['007', '', '123456789012345678901234567890']) {
      field.type(typed);
      assert.equal(field.value, typed);
    }
    assert.equal(field.writes, 0, 'the script never rewrote the field');
  });

  test('a missing field is no error', () => {
    assert.doesNotThrow(() => enforceIntegerInput(null));
    assert.doesNotThrow(() => onFieldCommit(null, () => {}));
  });
});

describe('commit on Enter or on leaving the field', () => {
  beforeEach(() => mock.timers.enable({ apis: ['setTimeout'] }));
  afterEach(() => mock.timers.reset());

  const pressEnter = (field) => {
    field.dispatch('keydown', { key: 'Enter' });
    mock.timers.runAll();
  };

  test('a "change" commits once with the field as its target', () => {
    const { field, commits } = wiredField();
    field.type('12');
    field.dispatch('change');
    field.dispatch('blur');
    pressEnter(field);
    assert.deepEqual(commits, ['12']);
  });

  test('after a rewrite, Enter commits the text shown, once', () => {
    const { field, commits } = wiredField();
    field.type('-3');
    assert.deepEqual(commits, [], 'nothing commits before Enter');
    pressEnter(field);
    assert.deepEqual(commits, ['3']);
    pressEnter(field);
    field.dispatch('blur');
    assert.deepEqual(commits, ['3'], 'the mark went with the commit');
  });

  test('after a rewrite, leaving the field commits the text shown, once', () => {
    const { field, commits } = wiredField();
    field.type('1.5');
    field.dispatch('blur');
    assert.deepEqual(commits, ['15']);
    field.dispatch('blur');
    assert.deepEqual(commits, ['15']);
  });

  test('without a rewrite, Enter and leaving commit nothing: the engine\'s "change" does', () => {
    const { field, commits } = wiredField();
    field.type('12');
    pressEnter(field);
    field.dispatch('blur');
    field.dispatch('keydown', { key: 'Tab' });
    mock.timers.runAll();
    assert.deepEqual(commits, []);
  });

  test('a real "change" after a rewrite clears the mark and commits once', () => {
    const { field, commits } = wiredField();
    field.type('-3');
    field.type('34');
    field.dispatch('change');
    field.dispatch('blur');
    assert.deepEqual(commits, ['34']);
  });

  test('when the engine raises "change" for Enter after all, there is no second commit', () => {
    const { field, commits } = wiredField();
    field.type('-3');
    field.dispatch('keydown', { key: 'Enter' });
    field.dispatch('change');
    mock.timers.runAll();
    field.dispatch('blur');
    assert.deepEqual(commits, ['3']);
  });

  test('a key other than Enter commits nothing, even after a rewrite', () => {
    const { field, commits } = wiredField();
    field.type('-3');
    field.dispatch('keydown', { key: 'a' });
    mock.timers.runAll();
    assert.deepEqual(commits, []);
  });

  test('a rewrite marks only the field it happened in', () => {
    const interval = wiredField('5');
    const count = wiredField('60');
    interval.field.type('-3');
    count.field.dispatch('blur');
    pressEnter(count.field);
    assert.deepEqual(count.commits, []);
    interval.field.dispatch('blur');
    assert.deepEqual(interval.commits, ['3']);
  });
});
