// The plan file: everything needed to show the same screen again, as plain UTF-8 JSON. Pure
// functions only: the page gathers the plan and applies it elsewhere. Parsing never throws; a
// file that cannot be taken gives a reason code instead, and the caller keeps its plan.
import {
  MODES,
  INFUSION_UNITS,
  MAX_TIMESPAN_COUNT,
  MODEL_KEYS,
  formatNumber,
  readWholeDecimal,
  effectiveWeightKg,
} from '../engine/pkCore.js';

export const PLAN_FORMAT = 'dosiris-plan';
export const PLAN_SCHEMA_VERSION = 1;
export const PLAN_EXTENSION = '.dosiris';
export const PLAN_MEDIA_TYPE = 'application/x-dosiris-plan';
export const MAX_PLAN_BYTES = 1024 * 1024;

// Why a file was not opened; each has a message in the catalogues under plan.error_<reason>.
export const PLAN_ERRORS = Object.freeze({
  NOT_JSON: 'not_json',
  NOT_PLAN: 'not_plan',
  NEWER_VERSION: 'newer_version',
  OUT_OF_RANGE: 'out_of_range',
  TOO_LARGE: 'too_large',
  UNREADABLE: 'unreadable',
});

export { MODEL_KEYS };
const MODE_CODES = new Set(Object.values(MODES));
const UNIT_CODES = new Set(Object.values(INFUSION_UNITS));

const isRecord = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const isFiniteNumber = (value) => typeof value === 'number' && Number.isFinite(value);

// A weight as a plan holds it: empty, or the text of a finite number with a decimal point.
function weightTextIsFinite(text) {
  if (text.trim() === '') return true;
  return /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?\s*$/.test(text) && Number.isFinite(Number(text));
}

// The weight field's text as a plan keeps it: as typed when it is a plain number ("72.50"),
// the number with a point when it has a decimal comma ("72,5" is saved as "72.5"), and any
// other text as typed ("72 kg", "7O"): the field shows it again marked as no weight, and the
// reopened plan computes with 70 kg, as the plan saved did.
export function planWeightText(typed) {
  const text = String(typed ?? '');
  if (weightTextIsFinite(text)) return text;
  const weight = readWholeDecimal(text);
  return weight === null ? text : formatNumber(weight);
}

// The plan as a plain record (see README "Plan files"). Entries are sparse: only time points
// that hold a bolus other than 0 or a typed rate, in time order.
//   screen: { name, weight, infusionUnit, mode, interval, count, models: {domino, clements, kamp},
//             timelineInputs: [{ time, bolusMg, perfRate }] }
export function planFromScreen(screen) {
  const entries = [];
  for (const input of screen.timelineInputs ?? []) {
    const entry = { time: input.time };
    if (isFiniteNumber(input.bolusMg) && input.bolusMg !== 0) entry.bolusMg = input.bolusMg;
    if (isFiniteNumber(input.perfRate)) entry.perfRate = input.perfRate;
    if (Object.keys(entry).length > 1) entries.push(entry);
  }
  return {
    format: PLAN_FORMAT,
    version: PLAN_SCHEMA_VERSION,
    patient: { name: String(screen.name ?? ''), weight: planWeightText(screen.weight) },
    infusionUnit: screen.infusionUnit,
    mode: screen.mode,
    timeline: { interval: screen.interval, count: screen.count },
    models: Object.fromEntries(MODEL_KEYS.map((key) => [key, Boolean(screen.models?.[key])])),
    entries,
  };
}

export function serialisePlan(plan) {
  return `${JSON.stringify(plan, null, 2)}\n`;
}

// The full list of time points of a plan, with its sparse entries filled in.
export function planTimelineInputs(plan) {
  const { interval, count } = plan.timeline;
  const inputs = [];
  for (let i = 0; i <= count; i++) inputs.push({ time: i * interval, bolusMg: 0, perfRate: '' });
  for (const entry of plan.entries) {
    const input = inputs[entry.time / interval];
    if (entry.bolusMg !== undefined) input.bolusMg = entry.bolusMg;
    if (entry.perfRate !== undefined) input.perfRate = entry.perfRate;
  }
  return inputs;
}

// A checked plan as a reference to compare with: what its curves are computed from, and the
// name it is shown under (the patient's, else the file's).
export function referenceFromPlan(plan, fileName) {
  const name = plan.patient.name.trim();
  return {
    label: name || String(fileName ?? ''),
    mode: plan.mode,
    weightKg: effectiveWeightKg(plan.patient.weight),
    infusionUnit: plan.infusionUnit,
    timelineInputs: planTimelineInputs(plan),
  };
}

const failure = (reason) => ({ ok: false, reason });

function decodeText(input) {
  if (typeof input === 'string') {
    // Counted as the UTF-8 bytes it would be on disk.
    if (input.length > MAX_PLAN_BYTES || new TextEncoder().encode(input).length > MAX_PLAN_BYTES) {
      return failure(PLAN_ERRORS.TOO_LARGE);
    }
    return { ok: true, text: input };
  }
  let bytes;
  if (input instanceof ArrayBuffer) bytes = new Uint8Array(input);
  else if (ArrayBuffer.isView(input)) bytes = new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  else return failure(PLAN_ERRORS.UNREADABLE);
  if (bytes.byteLength > MAX_PLAN_BYTES) return failure(PLAN_ERRORS.TOO_LARGE);
  try {
    return { ok: true, text: new TextDecoder('utf-8', { fatal: true }).decode(bytes) };
  } catch {
    return failure(PLAN_ERRORS.UNREADABLE);
  }
}

// Checks one parsed document. Shape errors come first (not a plan), then the version, then the
// numbers, so a file from a newer release is named as such rather than as out of range.
function validatePlan(doc) {
  if (!isRecord(doc) || doc.format !== PLAN_FORMAT) return failure(PLAN_ERRORS.NOT_PLAN);
  if (!Number.isInteger(doc.version) || doc.version < 1) return failure(PLAN_ERRORS.NOT_PLAN);
  if (doc.version > PLAN_SCHEMA_VERSION) return failure(PLAN_ERRORS.NEWER_VERSION);

  const { patient, timeline, models, entries } = doc;
  if (!isRecord(patient) || !isRecord(timeline) || !isRecord(models) || !Array.isArray(entries)) {
    return failure(PLAN_ERRORS.NOT_PLAN);
  }
  if (typeof patient.name !== 'string' || typeof patient.weight !== 'string') return failure(PLAN_ERRORS.NOT_PLAN);
  if (!UNIT_CODES.has(doc.infusionUnit) || !MODE_CODES.has(doc.mode)) return failure(PLAN_ERRORS.NOT_PLAN);
  if (!MODEL_KEYS.every((key) => typeof models[key] === 'boolean')) return failure(PLAN_ERRORS.NOT_PLAN);
  if (typeof timeline.interval !== 'number' || typeof timeline.count !== 'number') {
    return failure(PLAN_ERRORS.NOT_PLAN);
  }
  if (!entries.every((entry) => isRecord(entry) && typeof entry.time === 'number')) {
    return failure(PLAN_ERRORS.NOT_PLAN);
  }
  for (const entry of entries) {
    for (const field of ['bolusMg', 'perfRate']) {
      if (entry[field] !== undefined && typeof entry[field] !== 'number') return failure(PLAN_ERRORS.NOT_PLAN);
    }
  }

  const { interval, count } = timeline;
  if (!Number.isSafeInteger(interval) || interval < 1) return failure(PLAN_ERRORS.OUT_OF_RANGE);
  if (!Number.isInteger(count) || count < 1 || count > MAX_TIMESPAN_COUNT) return failure(PLAN_ERRORS.OUT_OF_RANGE);
  if (!Number.isSafeInteger(interval * count)) return failure(PLAN_ERRORS.OUT_OF_RANGE);
  const seen = new Set();
  for (const entry of entries) {
    const index = entry.time / interval;
    // A time point off the grid, or the same one twice, has no single place on the screen.
    if (!Number.isInteger(index) || index < 0 || index > count || seen.has(index)) {
      return failure(PLAN_ERRORS.OUT_OF_RANGE);
    }
    seen.add(index);
    for (const field of ['bolusMg', 'perfRate']) {
      if (entry[field] !== undefined && !isFiniteNumber(entry[field])) return failure(PLAN_ERRORS.OUT_OF_RANGE);
    }
  }

  // Only the known members are kept, so what is applied is exactly what was checked.
  return {
    ok: true,
    plan: {
      format: PLAN_FORMAT,
      version: PLAN_SCHEMA_VERSION,
      patient: { name: patient.name, weight: patient.weight },
      infusionUnit: doc.infusionUnit,
      mode: doc.mode,
      timeline: { interval, count },
      models: Object.fromEntries(MODEL_KEYS.map((key) => [key, models[key]])),
      entries: entries
        .map((entry) => {
          const kept = { time: entry.time };
          if (entry.bolusMg !== undefined) kept.bolusMg = entry.bolusMg;
          if (entry.perfRate !== undefined) kept.perfRate = entry.perfRate;
          return kept;
        })
        .sort((a, b) => a.time - b.time),
    },
  };
}

// input: the file's bytes (ArrayBuffer or typed array) or its text.
// Returns { ok: true, plan } or { ok: false, reason } with reason one of PLAN_ERRORS.
export function parsePlan(input) {
  const decoded = decodeText(input);
  if (!decoded.ok) return decoded;
  let doc;
  try {
    doc = JSON.parse(decoded.text.replace(/^\uFEFF/, ''));
  } catch {
    return failure(PLAN_ERRORS.NOT_JSON);
  }
  return validatePlan(doc);
}
