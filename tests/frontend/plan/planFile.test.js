import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from '../../support/properties.js';

import {
  MAX_PLAN_BYTES,
  PLAN_EXTENSION,
  PLAN_ERRORS,
  parsePlan,
  planFromScreen,
  planTimelineInputs,
  planWeightText,
  referenceFromPlan,
  serialisePlan,
} from '../../../frontend/scripts/plan/planFile.js';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';
import { buildReportFileName } from '../../../frontend/scripts/format/fileName.js';

function screenWith(overrides = {}) {
  const timelineInputs = buildTimelineInputs(5, 4);
  timelineInputs[0].bolusMg = 35;
  timelineInputs[1].perfRate = 0.3;
  timelineInputs[3].perfRate = 0; // an explicit 0 stops the infusion and must survive
  timelineInputs[4].bolusMg = -2.5;
  return {
    name: '  Bed 4 (Réveil) 张三 "x"\n',
    weight: '72.50',
    infusionUnit: 'mcg_kg_min',
    mode: 'RACEMIQUE',
    interval: 5,
    count: 4,
    models: { domino: true, clements: false, kamp: true },
    timelineInputs,
    ...overrides,
  };
}

function validPlan() {
  return planFromScreen(screenWith());
}

test('a plan survives serialising and parsing: every field, switch and entry', () => {
  const screen = screenWith();
  const text = serialisePlan(planFromScreen(screen));
  const parsed = parsePlan(new TextEncoder().encode(text));
  assert.equal(parsed.ok, true);
  const { plan } = parsed;
  assert.equal(plan.patient.name, screen.name);
  assert.equal(plan.patient.weight, '72.50', 'the weight as typed, not as a number');
  assert.equal(plan.infusionUnit, 'mcg_kg_min');
  assert.equal(plan.mode, 'RACEMIQUE');
  assert.deepEqual(plan.timeline, { interval: 5, count: 4 });
  assert.deepEqual(plan.models, { domino: true, clements: false, kamp: true });
  assert.deepEqual(planTimelineInputs(plan), screen.timelineInputs);
  assert.equal(serialisePlan(plan), text, 'serialising the parsed plan gives the same bytes');
});

test('the weight is kept as typed, a decimal comma saved as a point; text that is no weight reopens as typed', () => {
  // [typed, kept, weight the reopened plan computes with]
  const cases = [
    ['72.50', '72.50', 72.5],
    ['', '', 70],
    ['72,5', '72.5', 72.5],
    [' 72,5 ', '72.5', 72.5],
    // Never read as 72 or 7 kg: kept as typed, and 70 kg is used, before and after saving.
    ['72 kg', '72 kg', 70],
    ['7O', '7O', 70],
    ['abc', 'abc', 70],
    ['1e999', '1e999', 70],
    ['1e3', '1e3', 70],
    ['-5', '-5', 70],
  ];
  for (const [typed, kept, weightKg] of cases) {
    assert.equal(planWeightText(typed), kept, JSON.stringify(typed));
    const reopened = parsePlan(new TextEncoder().encode(serialisePlan(planFromScreen(screenWith({ weight: typed })))));
    assert.equal(reopened.ok && reopened.plan.patient.weight, kept, `${JSON.stringify(typed)} reopens`);
    assert.equal(referenceFromPlan(reopened.plan, 'a.dosiris').weightKg, weightKg, `${JSON.stringify(typed)} computes with`);
  }
});

test('entries are sparse: untouched time points are not written', () => {
  const plan = validPlan();
  assert.deepEqual(plan.entries, [
    { time: 0, bolusMg: 35 },
    { time: 5, perfRate: 0.3 },
    { time: 15, perfRate: 0 },
    { time: 20, bolusMg: -2.5 },
  ]);
  const empty = planFromScreen(screenWith({ timelineInputs: buildTimelineInputs(5, 60), count: 60 }));
  assert.deepEqual(empty.entries, []);
});

test('any grid of numbers round-trips exactly', () => {
  const value = fc.oneof(fc.constant(0), fc.double({ noNaN: true, noDefaultInfinity: true }));
  fc.assert(
    fc.property(
      fc.integer({ min: 1, max: 30 }),
      fc.array(fc.record({ bolus: value, rate: fc.option(value, { nil: '' }) }), { minLength: 2, maxLength: 40 }),
      (interval, cells) => {
        const timelineInputs = cells.map((cell, i) => ({ time: i * interval, bolusMg: cell.bolus, perfRate: cell.rate }));
        const screen = screenWith({ interval, count: cells.length - 1, timelineInputs });
        const parsed = parsePlan(serialisePlan(planFromScreen(screen)));
        assert.equal(parsed.ok, true);
        // JSON has no negative zero; it shows as 0 on the screen anyway.
        const zero = (value) => (Object.is(value, -0) ? 0 : value);
        const normalise = (inputs) =>
          inputs.map((input) => ({ ...input, bolusMg: zero(input.bolusMg), perfRate: zero(input.perfRate) }));
        assert.deepEqual(normalise(planTimelineInputs(parsed.plan)), normalise(timelineInputs));
      },
    ),
  );
});

test('the written file is plain UTF-8 JSON naming its format and version', () => {
  const text = serialisePlan(validPlan());
  const doc = JSON.parse(text);
  assert.equal(doc.format, 'dosiris-plan');
  assert.equal(doc.version, 1);
  assert.ok(text.endsWith('}\n'));
  assert.ok(text.includes('张三'), 'non-ASCII text is written as is, not escaped');
});

function edited(change) {
  const doc = JSON.parse(serialisePlan(validPlan()));
  change(doc);
  return JSON.stringify(doc);
}

const BAD_FILES = [
  ['empty file', '', PLAN_ERRORS.NOT_JSON],
  ['text', 'hello', PLAN_ERRORS.NOT_JSON],
  ['cut short', serialisePlan(validPlan()).slice(0, 80), PLAN_ERRORS.NOT_JSON],
  ['a CSV report', '\uFEFFDosiris - Raw Data Report\nPatient weight (kg):,70\n', PLAN_ERRORS.NOT_JSON],
  ['JSON null', 'null', PLAN_ERRORS.NOT_PLAN],
  ['a JSON array', '[]', PLAN_ERRORS.NOT_PLAN],
  ['a catalogue', '{"app":{"title":"x"}}', PLAN_ERRORS.NOT_PLAN],
  ['another format', edited((d) => (d.format = 'other')), PLAN_ERRORS.NOT_PLAN],
  ['no version', edited((d) => delete d.version), PLAN_ERRORS.NOT_PLAN],
  ['version as text', edited((d) => (d.version = '1')), PLAN_ERRORS.NOT_PLAN],
  ['version 0', edited((d) => (d.version = 0)), PLAN_ERRORS.NOT_PLAN],
  ['newer version', edited((d) => (d.version = 2)), PLAN_ERRORS.NEWER_VERSION],
  ['newer version with new members', edited((d) => { d.version = 7; d.entries = 'elsewhere'; }), PLAN_ERRORS.NEWER_VERSION],
  ['unknown unit', edited((d) => (d.infusionUnit = 'mg_min')), PLAN_ERRORS.NOT_PLAN],
  ['unknown mode', edited((d) => (d.mode = 'PROPOFOL')), PLAN_ERRORS.NOT_PLAN],
  ['model switch as text', edited((d) => (d.models.kamp = 'yes')), PLAN_ERRORS.NOT_PLAN],
  ['weight as number', edited((d) => (d.patient.weight = 70)), PLAN_ERRORS.NOT_PLAN],
  ['bolus as text', edited((d) => (d.entries[0].bolusMg = '35')), PLAN_ERRORS.NOT_PLAN],
  ['entries missing', edited((d) => delete d.entries), PLAN_ERRORS.NOT_PLAN],
  ['interval 0', edited((d) => (d.timeline.interval = 0)), PLAN_ERRORS.OUT_OF_RANGE],
  ['interval 0.5', edited((d) => (d.timeline.interval = 0.5)), PLAN_ERRORS.OUT_OF_RANGE],
  ['count 0', edited((d) => (d.timeline.count = 0)), PLAN_ERRORS.OUT_OF_RANGE],
  ['count 501', edited((d) => (d.timeline.count = 501)), PLAN_ERRORS.OUT_OF_RANGE],
  ['time off the grid', edited((d) => (d.entries[1].time = 7)), PLAN_ERRORS.OUT_OF_RANGE],
  ['time past the end', edited((d) => (d.entries[1].time = 25)), PLAN_ERRORS.OUT_OF_RANGE],
  ['time twice', edited((d) => (d.entries[1].time = 0)), PLAN_ERRORS.OUT_OF_RANGE],
  ['bolus overflows', serialisePlan(validPlan()).replace('"bolusMg": 35', '"bolusMg": 1e999'), PLAN_ERRORS.OUT_OF_RANGE],
];

test('a bad file gives its reason and no plan', () => {
  for (const [what, text, reason] of BAD_FILES) {
    const result = parsePlan(new TextEncoder().encode(text));
    assert.deepEqual(result, { ok: false, reason }, what);
  }
});

test('size limit at 1 MiB, counted in bytes', () => {
  const plan = validPlan();
  const base = serialisePlan({ ...plan, patient: { ...plan.patient, name: '' } });
  const padTo = (bytes) => base.replace('"name": ""', `"name": "${'a'.repeat(bytes - base.length)}"`);
  assert.equal(parsePlan(new TextEncoder().encode(padTo(MAX_PLAN_BYTES))).ok, true);
  assert.deepEqual(parsePlan(new TextEncoder().encode(padTo(MAX_PLAN_BYTES + 1))), { ok: false, reason: PLAN_ERRORS.TOO_LARGE });
  // 400 000 three-byte characters: under the limit in characters, over it in bytes.
  const wide = base.replace('"name": ""', `"name": "${'张'.repeat(400_000)}"`);
  assert.deepEqual(parsePlan(wide), { ok: false, reason: PLAN_ERRORS.TOO_LARGE });
});

test('bytes that are not UTF-8, or no bytes at all, are unreadable', () => {
  const text = new TextEncoder().encode(serialisePlan(validPlan()));
  const broken = new Uint8Array([...text.subarray(0, 40), 0xff, 0xfe, ...text.subarray(40)]);
  assert.deepEqual(parsePlan(broken), { ok: false, reason: PLAN_ERRORS.UNREADABLE });
  assert.deepEqual(parsePlan(undefined), { ok: false, reason: PLAN_ERRORS.UNREADABLE });
});

test('a byte-order mark in front, as some editors write, is accepted', () => {
  assert.equal(parsePlan(`\uFEFF${serialisePlan(validPlan())}`).ok, true);
});

test('members a plan does not know are not carried into the opened plan', () => {
  const parsed = parsePlan(edited((d) => { d.extra = 1; d.entries[0].note = 'x'; }));
  assert.equal(parsed.ok, true);
  assert.equal('extra' in parsed.plan, false);
  assert.deepEqual(parsed.plan.entries[0], { time: 0, bolusMg: 35 });
});

test('the plan is named like the report, with its own extension, within 255 bytes', () => {
  const date = new Date(2025, 2, 7, 9, 5, 3);
  assert.equal(buildReportFileName('Bed 4', date, PLAN_EXTENSION), 'dosiris_bed_4_2025_07_03_09_05_03.dosiris');
  const long = buildReportFileName('x'.repeat(400), date, PLAN_EXTENSION);
  assert.equal(long.length, 255);
  assert.ok(long.endsWith('_2025_07_03_09_05_03.dosiris'));
});

test('a plan as a reference: named by its patient, else its file, and computed with its own weight rule', () => {
  const cases = [
    [{ name: '  Mme D.  ', weight: '55.5' }, 'a.dosiris', 'Mme D.', 55.5],
    [{ name: '', weight: '' }, 'usual.dosiris', 'usual.dosiris', 70],
    [{ name: ' ', weight: '0' }, 'b.dosiris', 'b.dosiris', 70],
  ];
  for (const [patient, fileName, label, weightKg] of cases) {
    const plan = { ...validPlan(), patient };
    const reference = referenceFromPlan(plan, fileName);
    assert.deepEqual(
      { label: reference.label, weightKg: reference.weightKg, mode: reference.mode, unit: reference.infusionUnit },
      { label, weightKg, mode: plan.mode, unit: plan.infusionUnit },
    );
    assert.deepEqual(reference.timelineInputs, planTimelineInputs(plan));
  }
});
