// The printed report's texts: which time points are entries, the table cut into pages, the
// header facts in each language's words and the zone legend.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  entryRows,
  isEntry,
  printedAtText,
  reportFacts,
  tablePages,
  zoneLegend,
} from '../../../frontend/scripts/print/printEntries.js';
import { processTimelineEvents } from '../../../frontend/scripts/engine/pkCore.js';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';

const points = (count, cp) => Array.from({ length: count }, (_, i) => ({ time: 5 * i, cp: cp(i) }));

// A 5-min grid of 8 points with the given typed entries; concentrations 100 + index so that
// each row can be told apart.
function dataFor(typed, models = ['domino', 'clements', 'kamp']) {
  const inputs = buildTimelineInputs(5, 7);
  for (const [index, field, value] of typed) inputs[index][field] = value;
  const data = { timeline: processTimelineEvents(inputs) };
  for (const key of models) data[key] = points(8, (i) => 100 + i);
  return data;
}

const times = (rows) => rows.map((row) => row[0]);

test('entries: boluses and rate changes, nothing else', () => {
  const cases = [
    { name: 'nothing typed', typed: [], expected: [] },
    { name: 'one bolus', typed: [[2, 'bolusMg', 35]], expected: ['10 min'] },
    { name: 'a negative bolus, shown as typed', typed: [[1, 'bolusMg', -5]], expected: ['5 min'] },
    { name: 'a rate, then stopped', typed: [[1, 'perfRate', 0.3], [4, 'perfRate', 0]], expected: ['5 min', '20 min'] },
    { name: 'the same rate typed again is no change', typed: [[1, 'perfRate', 0.3], [3, 'perfRate', 0.3]], expected: ['5 min'] },
    { name: 'a 0 typed before any rate changes nothing', typed: [[0, 'perfRate', 0]], expected: [] },
    { name: 'a bolus and a rate at the same point: one entry', typed: [[0, 'bolusMg', 35], [0, 'perfRate', 0.3]], expected: ['0 min'] },
    { name: 'the last point', typed: [[7, 'bolusMg', 10]], expected: ['35 min'] },
  ];
  for (const { name, typed, expected } of cases) assert.deepEqual(times(entryRows(dataFor(typed))), expected, name);
});

test('an entry row carries the table texts: bolus, the new rate and each model there', () => {
  assert.deepEqual(entryRows(dataFor([[0, 'bolusMg', 35], [2, 'perfRate', 0.3], [5, 'perfRate', 0]])), [
    ['0 min', '35', '0', '100', '100', '100'],
    ['10 min', '-', '0.3', '102', '102', '102'],
    ['25 min', '-', '0', '105', '105', '105'],
  ]);
  assert.deepEqual(entryRows(dataFor([[3, 'bolusMg', 1.5]], ['kamp'])), [['15 min', '1.5', '0', '-', '-', '103']]);
});

test('isEntry compares with the rate in force just before', () => {
  assert.equal(isEntry({ bolusMg: 0, infusionRate: 0.3, isExplicit: true }, 0.3), false);
  assert.equal(isEntry({ bolusMg: 0, infusionRate: 0.3, isExplicit: false }, 0), false);
  assert.equal(isEntry({ bolusMg: 0, infusionRate: 0.2, isExplicit: true }, 0.3), true);
});

test('the control table in pages of at most the given rows, none lost', () => {
  const rows = Array.from({ length: 501 }, (_, i) => [String(i)]);
  const pages = tablePages(rows, 36);
  assert.equal(pages.length, 14);
  assert.deepEqual(pages.map((page) => page.length), [...Array(13).fill(36), 33]);
  assert.deepEqual(pages.flat(), rows);
  assert.deepEqual(tablePages([], 36), []);
  assert.deepEqual(tablePages(rows.slice(0, 36), 36).length, 1);
  assert.deepEqual(tablePages(rows.slice(0, 2), 0), [[['0']], [['1']]], 'at least one row a page');
});

test('date and time, year first, two digits each', () => {
  assert.equal(printedAtText(new Date(2025, 2, 7, 9, 5, 3)), '2025-03-07 09:05');
  assert.equal(printedAtText(new Date(2026, 11, 31, 23, 59)), '2026-12-31 23:59');
});

test('header facts: labels through the catalogue, values as the screen has them', () => {
  const t = (key) => `<${key}>`;
  const facts = reportFacts(
    { name: '  Bed 4  ', weightKg: 72.5, mode: 'RACEMIQUE', unit: 'mcg_kg_min', timerMin: 5, timespanCount: 500, printedAt: new Date(2025, 0, 2, 3, 4) },
    t,
  );
  assert.deepEqual(facts, [
    ['<print.date>', '2025-01-02 03:04'],
    ['<print.patient>', 'Bed 4'],
    ['<print.weight>', '72.5 kg'],
    ['<print.mode>', '<nav.mode_rac>'],
    ['<print.unit>', '<units.mcg_kg_min>'],
    ['<print.resolution>', '5 min × 500 = 2500 min'],
  ]);
  const unnamed = reportFacts({ name: '', weightKg: 70, mode: 'ESKETAMINE', unit: 'mg_kg_h', timerMin: 1, timespanCount: 1, printedAt: new Date() }, t);
  assert.equal(unnamed[1][1], '-');
  assert.equal(unnamed[3][1], '<nav.mode_esk>');
});

test('zone legend: the seven zones of the mode, translated, with their bands', () => {
  const t = (key) => key.toUpperCase();
  const esketamine = zoneLegend('ESKETAMINE', t);
  assert.equal(esketamine.length, 7);
  assert.deepEqual(esketamine[0], { zoneKey: 'inactive', name: 'ZONES.INACTIVE', range: '0-10 ng/mL', color: '#a0aa92' });
  assert.equal(esketamine[6].range, '≥ 1000 ng/mL');
  assert.equal(zoneLegend('RACEMIQUE', t)[6].range, '≥ 2000 ng/mL');
  assert.deepEqual(zoneLegend('unknown', t), esketamine);
});
