import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';

import { fitUtf8Bytes, utf8ByteLength } from '../../../frontend/scripts/format/fileName.js';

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
