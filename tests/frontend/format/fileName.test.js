import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fc from '../../support/properties.js';

import {
  buildReportFileName,
  fitUtf8Bytes,
  getFormattedTimestamp,
  slugify,
  utf8ByteLength,
} from '../../../frontend/scripts/format/fileName.js';

const CLICK_TIME = new Date(2025, 2, 7, 9, 5, 3); // 09:05:03, 7 March 2025, local time

describe('fitUtf8Bytes', () => {
  const cases = [
    ['ascii cut', 'abcdef', 4, 'abcd'],
    ['fits whole', 'abc', 3, 'abc'],
    ['nothing fits', 'abc', 0, ''],
    ['empty', '', 10, ''],
    ['accented letter is kept whole (2 bytes)', 'aéé', 4, 'aé'],
    ['accented letter dropped rather than split', 'aéé', 2, 'a'],
    ['CJK (3 bytes each)', '张三李四', 8, '张三'],
    ['emoji (surrogate pair, 4 bytes) dropped whole', 'a😀b', 4, 'a'],
    ['emoji kept whole', 'a😀b', 5, 'a😀'],
    ['lone surrogate counts as its 3-byte replacement', 'a\uD800b', 4, 'a\uD800'],
  ];
  for (const [label, text, max, expected] of cases) {
    test(label, () => assert.equal(fitUtf8Bytes(text, max), expected));
  }

  test('the longest prefix of whole code points within the limit', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme', maxLength: 60 }), fc.nat(200), (text, max) => {
        const cut = fitUtf8Bytes(text, max);
        assert.ok(text.startsWith(cut));
        assert.ok(utf8ByteLength(cut) <= max);
        // Never ends inside a surrogate pair: the cut text is as well-formed as the input.
        assert.equal(cut.isWellFormed(), true);
        const next = String.fromCodePoint(text.codePointAt(cut.length) ?? 0);
        if (cut.length < text.length) assert.ok(utf8ByteLength(cut + next) > max);
      }),
    );
  });
});

describe('slugify', () => {
  const cases = [
    ['', ''],
    ['Bed 4 (Réveil)', 'bed_4_reveil'],
    ["O'Brien, Mary-Jane", 'o_brien_mary_jane'],
    ['  Éloïse  ', 'eloise'],
    ['张三', ''],
    ['   ', ''],
    ['__Already_Slugged__', 'already_slugged'],
    ['ÀÉÎÕÜ ç', 'aeiou_c'],
    ['Straße 12', 'stra_e_12'],
    ['İstanbul', 'istanbul'], // default lower case, not a Turkish one
    ['DUPONT\tJean\n', 'dupont_jean'],
  ];
  for (const [name, slug] of cases) test(JSON.stringify(name), () => assert.equal(slugify(name), slug));
});

describe('timestamp and file name', () => {
  const cases = [
    [new Date(2025, 2, 7, 9, 5, 3), '2025_07_03_09_05_03'],
    [new Date(2024, 0, 2, 3, 4, 5), '2024_02_01_03_04_05'],
    [new Date(2026, 11, 31, 23, 59, 59), '2026_31_12_23_59_59'],
    [new Date(2025, 9, 10, 0, 0, 0), '2025_10_10_00_00_00'],
  ];
  for (const [date, stamp] of cases) test(stamp, () => assert.equal(getFormattedTimestamp(date), stamp));

  test('the present moment when no date is given', () => {
    assert.match(getFormattedTimestamp(), /^\d{4}(_\d\d){5}$/);
  });

  test('file names', () => {
    assert.equal(buildReportFileName('Bed 4 (Réveil)', CLICK_TIME), 'dosiris_bed_4_reveil_2025_07_03_09_05_03.csv');
    assert.equal(buildReportFileName("O'Brien, Mary-Jane", CLICK_TIME), 'dosiris_o_brien_mary_jane_2025_07_03_09_05_03.csv');
    assert.equal(buildReportFileName('', CLICK_TIME), 'dosiris_2025_07_03_09_05_03.csv');
  });

  // 255 bytes is the most a file system accepts for one name; the slug gets what the fixed
  // parts leave: 255 - "dosiris_" - "_" - timestamp - ".csv" = 223 bytes.
  const STAMP = '_2025_07_03_09_05_03.csv';
  const longNames = [
    ['ASCII', 'x'.repeat(300), `dosiris_${'x'.repeat(223)}${STAMP}`],
    ['accented', 'é'.repeat(300), `dosiris_${'e'.repeat(223)}${STAMP}`],
    ['cut on a separator drops it', `a${'ab '.repeat(100)}`, `dosiris_a${'ab_'.repeat(73)}ab${STAMP}`],
    ['CJK gives no slug', '张'.repeat(300), `dosiris${STAMP}`],
    ['emoji gives no slug', '😀'.repeat(300), `dosiris${STAMP}`],
    ['mixed', 'Zoé 😀 张 '.repeat(80), `dosiris_${'zoe_'.repeat(55)}zoe${STAMP}`],
  ];
  for (const [label, name, expected] of longNames) {
    test(`a long name fits in 255 bytes: ${label}`, () => {
      const fileName = buildReportFileName(name, CLICK_TIME);
      assert.equal(fileName, expected);
      assert.ok(new TextEncoder().encode(fileName).length <= 255);
    });
  }

  test('any name gives a file name of at most 255 bytes around the whole timestamp', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme', maxLength: 400 }), (name) => {
        const fileName = buildReportFileName(name, CLICK_TIME);
        assert.ok(new TextEncoder().encode(fileName).length <= 255);
        assert.ok(fileName.startsWith('dosiris_') && fileName.endsWith(STAMP));
        const slug = fileName.slice('dosiris_'.length, -STAMP.length);
        assert.ok(slugify(name).startsWith(slug));
      }),
    );
  });
});
