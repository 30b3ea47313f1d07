// Properties of the readers of typed and loaded text, over generated inputs: whatever arrives,
// each reader gives its stated result or its fallback, never NaN, Infinity or an exception.
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import fc, { runs } from '../../support/properties.js';

import { parseDecimal } from '../../../frontend/scripts/engine/pkCore.js';
import { readPositiveInt } from '../../../frontend/scripts/state/simulationState.js';
import { keepDigitsOnly } from '../../../frontend/scripts/views/integerField.js';
import { initI18n, t } from '../../../frontend/scripts/platform/i18n.js';

const anyText = fc.oneof(fc.string({ unit: 'binary', maxLength: 40 }), fc.string({ maxLength: 40 }));
const whiteSpace = fc.stringMatching(/^[ \t\n\u00a0\u2003]{0,3}$/);
// Text after a number that cannot continue it.
const tail = fc.oneof(fc.constant(''), fc.stringMatching(/^[^0-9.eE][\s\S]{0,8}$/));

// A decimal number as a person might type it: sign, digits, fraction, exponent.
const decimalText = fc
  .tuple(
    fc.constantFrom('', '+', '-'),
    fc.stringMatching(/^\d{0,25}$/),
    fc.option(fc.stringMatching(/^\d{0,25}$/), { nil: null }),
    fc.option(fc.tuple(fc.constantFrom('e', 'E'), fc.constantFrom('', '+', '-'), fc.stringMatching(/^\d{1,4}$/)), { nil: null }),
  )
  .map(([sign, whole, fraction, exponent]) => {
    const digits = fraction === null ? whole : `${whole}.${fraction}`;
    return `${sign}${digits}${exponent ? exponent.join('') : ''}`;
  })
  .filter((text) => /\d/.test(text.split(/[eE]/)[0]));

describe('parseDecimal', () => {
  test('any text gives a finite number or nothing', () => {
    fc.assert(fc.property(anyText, (text) => {
      const value = parseDecimal(text);
      assert.ok(value === null || Number.isFinite(value), `${JSON.stringify(text)} -> ${value}`);
    }));
  });

  test('the leading number is read, whatever follows it and whatever space precedes it', () => {
    fc.assert(fc.property(whiteSpace, decimalText, tail, (space, number, rest) => {
      const expected = Number(number);
      assert.equal(parseDecimal(`${space}${number}${rest}`), Number.isFinite(expected) ? expected : null);
    }));
  });

  test('every finite number reads back from its own text', () => {
    fc.assert(fc.property(fc.double({ noNaN: true, noDefaultInfinity: true }), (value) => {
      assert.equal(parseDecimal(String(value)), value === 0 ? 0 : value); // "-0" reads as 0
    }));
  });

  test('values that are neither text nor a finite number give nothing', () => {
    fc.assert(fc.property(fc.anything().filter((v) => typeof v !== 'string' && typeof v !== 'number'), (value) => {
      assert.equal(parseDecimal(value), null);
    }));
  });
});

describe('readPositiveInt', () => {
  const fallback = 7;
  const cap = fc.option(fc.integer({ min: 1, max: 1000 }), { nil: undefined });

  test('any text gives a safe whole number from 1 to the cap, or the fallback', () => {
    fc.assert(fc.property(anyText, cap, (text, limit) => {
      const value = readPositiveInt(text, fallback, limit);
      if (value === fallback) return;
      assert.ok(Number.isSafeInteger(value) && value >= 1, `${JSON.stringify(text)} -> ${value}`);
      if (limit !== undefined) assert.ok(value <= limit);
    }));
  });

  test('a leading whole number is read and held to the cap; zero or below keeps the fallback', () => {
    fc.assert(fc.property(whiteSpace, fc.integer({ min: -1000, max: Number.MAX_SAFE_INTEGER }), tail, cap, (space, n, rest, limit) => {
      const expected = n < 1 ? fallback : limit === undefined ? n : Math.min(n, limit);
      assert.equal(readPositiveInt(`${space}${n}${rest}`, fallback, limit), expected);
    }));
  });

  test('what the integer field filter keeps reads as a whole number or the fallback', () => {
    fc.assert(fc.property(anyText, (text) => {
      const kept = keepDigitsOnly(text);
      const value = readPositiveInt(kept, fallback, 500);
      assert.ok(value === fallback || (Number.isSafeInteger(value) && value >= 1 && value <= 500));
    }));
  });
});

describe('keepDigitsOnly', () => {
  test('keeps exactly the digits 0 to 9, in order, and a second pass changes nothing', () => {
    fc.assert(fc.property(anyText, anyText, (a, b) => {
      const kept = keepDigitsOnly(a);
      assert.match(kept, /^[0-9]*$/);
      assert.equal(kept, [...a].filter((c) => c >= '0' && c <= '9').join(''));
      assert.equal(keepDigitsOnly(kept), kept);
      assert.equal(keepDigitsOnly(a + b), kept + keepDigitsOnly(b));
    }));
  });
});

describe('catalogue look-up', () => {
  const realFetch = globalThis.fetch;
  afterEach(() => {
    globalThis.fetch = realFetch;
  });

  // Any JSON a catalogue file could hold, as the loader receives it.
  test('with any loaded catalogue, every look-up gives text and never throws', async () => {
    const key = fc.oneof(
      fc.constantFrom('zones.inactive', 'csv.title', '__proto__', 'constructor.name', 'a..b', '', '.'),
      fc.string({ maxLength: 20 }),
    );
    const params = fc.dictionary(fc.string({ maxLength: 6 }), fc.oneof(fc.string({ maxLength: 8 }), fc.double()), { maxKeys: 3 });
    await fc.assert(
      fc.asyncProperty(fc.jsonValue({ maxDepth: 4 }), fc.array(fc.tuple(key, params), { maxLength: 8 }), async (catalogue, lookups) => {
        globalThis.fetch = async () => ({ json: async () => catalogue });
        await initI18n('en');
        for (const [k, p] of lookups) assert.equal(typeof t(k, p), 'string');
      }),
      { numRuns: runs(200) },
    );
  });
});
