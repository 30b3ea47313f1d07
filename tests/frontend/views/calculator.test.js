import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { calculatorWeight, convertCalcField, initCalculatorUI } from '../../../frontend/scripts/views/calculator.js';
import { formatFixed } from '../../../frontend/scripts/format/figureFormat.js';
import { TYPED_CONVERSIONS } from '../../fixtures/calculatorConversions.js';

describe('conversions', () => {
  // [field typed in, typed text, dialog weight text, partner, partner's text]
  const cases = [
    ...TYPED_CONVERSIONS,
    ['calcMg', '35', '70', 'calcMgKg', '0.50'],
    ['calcMg', '-8.75', '70', 'calcMgKg', '-0.13'],
    // 1.005 is stored just below the half, so it rounds down
    ['calcMg', '1.005', '1', 'calcMgKg', '1.00'],
    // a negative weight is used as it stands
    ['calcMgKg', '2', '-10', 'calcMg', '-20.0'],
    // no weight or no number count as 70
    ['calcMg', '35', '', 'calcMgKg', '0.50'],
    ['calcMg', '35', 'abc', 'calcMgKg', '0.50'],
    ['calcMg', '35', '1e999', 'calcMgKg', '0.50'],
    // the infusion pair ignores the weight
    ['calcMgKgH', '0.3', '-10', 'calcUgKgMin', '5.0'],
    ['calcUgKgMin', '0.004', '70', 'calcMgKgH', '0.00'],
    // tiny negative results never show "-0"
    ['calcUgKgMin', '-0.004', '70', 'calcMgKgH', '0.00'],
    ['calcMg', '-0.1', '70', 'calcMgKg', '0.00'],
    ['calcMgKgH', '-0', '70', 'calcUgKgMin', '0.0'],
    // no number: the partner is emptied
    ['calcMg', '', '70', 'calcMgKg', ''],
    ['calcMgKg', '', '70', 'calcMg', ''],
    ['calcMgKgH', '', '70', 'calcUgKgMin', ''],
    ['calcUgKgMin', '', '70', 'calcMgKgH', ''],
    ['calcMg', 'abc', '70', 'calcMgKg', ''],
    ['calcMg', '1e999', '70', 'calcMgKg', ''],
    // leading decimal number of the text
    ['calcMg', '7e1', '70', 'calcMgKg', '1.00'],
    // a result beyond the double range empties the partner rather than show Infinity
    ['calcMgKg', '1e307', '70', 'calcMg', ''],
  ];
  for (const [field, typed, weight, partnerId, text] of cases) {
    test(`${field} ${JSON.stringify(typed)} at W ${JSON.stringify(weight)} -> ${partnerId} ${JSON.stringify(text)}`, () => {
      assert.deepEqual(convertCalcField(field, typed, weight), { partnerId, text });
    });
  }

  test('the weight field is not a dose field', () => {
    assert.equal(convertCalcField('calcWeight', '80', '70'), null);
  });
});

describe('fixed decimals', () => {
  const cases = [
    [0.125, 2, '0.13'],
    [-0.125, 2, '-0.13'],
    [8.75, 1, '8.8'],
    [0.5, 0, '1'],
    [-0.5, 0, '-1'],
    [-0.001, 2, '0.00'],
    [-0, 1, '0.0'],
    [2.675, 2, '2.67'], // the double is 2.67499999...
    [Number.NaN, 2, ''],
    [Number.POSITIVE_INFINITY, 1, ''],
  ];
  for (const [value, decimals, text] of cases) {
    test(`${Object.is(value, -0) ? '-0' : value} to ${decimals}`, () => assert.equal(formatFixed(value, decimals), text));
  }
});

describe('dialog weight', () => {
  const cases = [
    ['80', 80],
    ['72.5', 72.5],
    ['-10', -10],
    ['', 70],
    ['0', 70],
    ['0.0', 70],
    ['kg', 70],
  ];
  for (const [text, weight] of cases) test(JSON.stringify(text), () => assert.equal(calculatorWeight(text), weight));
});

// The dialog's handlers against a small stand-in for the document.
describe('dialog wiring', () => {
  class Element {
    constructor(id, value = '') {
      this.id = id;
      this.value = value;
      this.listeners = {};
      this.classes = new Set();
      this.offsetWidth = 0;
      this.classList = {
        add: (c) => this.classes.add(c),
        remove: (c) => this.classes.delete(c),
        contains: (c) => this.classes.has(c),
      };
    }
    addEventListener(type, fn) {
      (this.listeners[type] ??= []).push(fn);
    }
    fire(type, target = this) {
      for (const fn of this.listeners[type] ?? []) fn({ type, target, currentTarget: this });
    }
  }

  function setUp(mainWeight) {
    const ids = ['btnOpenCalc', 'btnCloseCalc', 'modalCalc', 'calcWeight', 'calcMg', 'calcMgKg', 'calcMgKgH', 'calcUgKgMin'];
    const el = Object.fromEntries(ids.map((id) => [id, new Element(id)]));
    el.patientWeight = new Element('patientWeight', mainWeight);
    el.calcWeight.value = '70';
    el.modalCalc.classes = new Set(['hidden', 'opacity-0']);
    globalThis.document = { getElementById: (id) => el[id] ?? null };
    initCalculatorUI();
    return el;
  }

  const frames = () => new Promise((resolve) => setTimeout(resolve, 40));
  const fadeOut = () => new Promise((resolve) => setTimeout(resolve, 230));

  afterEach(() => {
    delete globalThis.document;
  });

  test('opening copies the weight text, 70 when empty, and fades in', async () => {
    const el = setUp('');
    el.btnOpenCalc.fire('click');
    assert.equal(el.calcWeight.value, '70');
    assert.ok(!el.modalCalc.classes.has('hidden'));
    await frames();
    assert.ok(!el.modalCalc.classes.has('opacity-0'));

    el.patientWeight.value = '0';
    el.btnOpenCalc.fire('click');
    assert.equal(el.calcWeight.value, '0', 'copied as text, not as the simulation weight');
  });

  test('typing converts into the partner only, with the weight read at that moment', () => {
    const el = setUp('80');
    el.btnOpenCalc.fire('click');
    el.calcMg.value = '40';
    el.calcMg.fire('input');
    assert.equal(el.calcMgKg.value, '0.50');
    assert.equal(el.calcMg.value, '40', 'the typed field is never rewritten');

    el.calcWeight.value = '40';
    assert.equal(el.calcMgKg.value, '0.50', 'a weight edit recomputes nothing');
    el.calcMgKg.value = '0.5';
    el.calcMgKg.fire('input');
    assert.equal(el.calcMg.value, '20.0');

    el.calcMgKgH.value = '0.3';
    el.calcMgKgH.fire('input');
    assert.equal(el.calcUgKgMin.value, '5.0');
    el.calcUgKgMin.value = '';
    el.calcUgKgMin.fire('input');
    assert.equal(el.calcMgKgH.value, '');
  });

  test('reopening copies the new weight and keeps the dose fields', () => {
    const el = setUp('70');
    el.btnOpenCalc.fire('click');
    el.calcMg.value = '35';
    el.calcMg.fire('input');
    el.btnCloseCalc.fire('click');
    el.patientWeight.value = '50';
    el.btnOpenCalc.fire('click');
    assert.equal(el.calcWeight.value, '50');
    assert.equal(el.calcMg.value, '35');
    assert.equal(el.calcMgKg.value, '0.50');
  });

  test('closes on the close button or the overlay itself, never from inside the box', async () => {
    const el = setUp('70');
    el.btnOpenCalc.fire('click');
    await frames();
    el.modalCalc.fire('click', el.calcMg); // a click inside the box bubbles up to the overlay
    await fadeOut();
    assert.ok(!el.modalCalc.classes.has('hidden'));

    el.modalCalc.fire('click', el.modalCalc);
    assert.ok(el.modalCalc.classes.has('opacity-0'));
    assert.ok(!el.modalCalc.classes.has('hidden'), 'still fading out');
    await fadeOut();
    assert.ok(el.modalCalc.classes.has('hidden'));

    el.btnOpenCalc.fire('click');
    await frames();
    el.btnCloseCalc.fire('click');
    await fadeOut();
    assert.ok(el.modalCalc.classes.has('hidden'));
  });

  test('reopening during the fade-out stays open', async () => {
    const el = setUp('70');
    el.btnOpenCalc.fire('click');
    await frames();
    el.btnCloseCalc.fire('click');
    el.btnOpenCalc.fire('click');
    await fadeOut();
    assert.ok(!el.modalCalc.classes.has('hidden'));
    assert.ok(!el.modalCalc.classes.has('opacity-0'));
  });

  test('closing before the fade-in frame stays closed', async () => {
    const el = setUp('70');
    el.btnOpenCalc.fire('click');
    el.btnCloseCalc.fire('click');
    await fadeOut();
    assert.ok(el.modalCalc.classes.has('hidden'));
    assert.ok(el.modalCalc.classes.has('opacity-0'));
  });
});
