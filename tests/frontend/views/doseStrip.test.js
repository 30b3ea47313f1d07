// The dose strip's switch is remembered like the theme: shown unless it was switched off.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readDoseStripShown } from '../../../frontend/scripts/views/doseStrip.js';

test('a stored "false" hides the strip; nothing stored or anything else shows it', () => {
  const cases = [
    [null, true],
    ['true', true],
    ['false', false],
    ['', true],
    ['False', true],
    ['0', true],
  ];
  for (const [stored, shown] of cases) assert.equal(readDoseStripShown(stored), shown, String(stored));
});
