// Pharmacokinetic engine: the model and effect-zone tables, the infusion units, the rate
// propagation along the timeline and the exact recursive concentration solver.
// Pure functions over plain records: no document, no state between calls.

export { APP_VERSION } from '../version.js';

export const MODES = Object.freeze({
  ESKETAMINE: 'ESKETAMINE',
  RACEMIQUE: 'RACEMIQUE',
});

// Tri-exponential bolus responses (ng/mL after refDose mg/kg; rate constants in 1/min).
// gamma 0 means the model has no third exponential at all, not a constant term.
export const PK_MODELS = Object.freeze({
  DOMINO: Object.freeze({
    name: 'Domino (1982)',
    refDose: 2.0,
    A: 14300,
    alpha: 1.35167,
    B: 2340,
    beta: 0.09517,
    C: 197,
    gamma: 0.00378,
    color: '#ff9933',
  }),
  CLEMENTS: Object.freeze({
    name: 'Clements (1981)',
    refDose: 0.25,
    A: 108,
    alpha: 0.0394,
    B: 39,
    beta: 0.0038,
    C: 0,
    gamma: 0,
    color: '#6ec46c',
  }),
  KAMP: Object.freeze({
    name: 'Kamp (2020)',
    refDose: 0.5,
    A: 1332,
    alpha: 0.24658,
    B: 155,
    beta: 0.03845,
    C: 69,
    gamma: 0.00409,
    color: '#4fafe3',
  }),
});

// The models in display order, each under the key its results, its table column, its report
// column and its plan entry use. Everything that lists the models derives from this list.
export const MODEL_LIST = Object.freeze([
  Object.freeze({ key: 'domino', model: PK_MODELS.DOMINO }),
  Object.freeze({ key: 'clements', model: PK_MODELS.CLEMENTS }),
  Object.freeze({ key: 'kamp', model: PK_MODELS.KAMP }),
]);
export const MODEL_KEYS = Object.freeze(MODEL_LIST.map(({ key }) => key));

// Esketamine bounds; the racemic bounds are exactly twice these, the colours shared.
const ZONE_BANDS = [
  { zoneKey: 'inactive', min: 0, max: 10, color: '#a0aa92', textHex: '#2a3110' },
  { zoneKey: 'anti_hyperalgesic', min: 10, max: 50, color: '#9eb062', textHex: '#243f11' },
  { zoneKey: 'analgesia', min: 50, max: 150, color: '#ae8b24', textHex: '#442900' },
  { zoneKey: 'psychedelic', min: 150, max: 350, color: '#9a4697', textHex: '#2e072a' },
  { zoneKey: 'emergence', min: 350, max: 500, color: '#368ea6', textHex: '#002734' },
  { zoneKey: 'narcosis', min: 500, max: 1000, color: '#086d9f', textHex: '#ffffff' },
  { zoneKey: 'excessive', min: 1000, max: Infinity, color: '#bb3737', textHex: '#ffffff' },
];

function scaledZones(factor) {
  return Object.freeze(
    ZONE_BANDS.map((zone) =>
      Object.freeze({ ...zone, min: zone.min * factor, max: zone.max * factor }),
    ),
  );
}

export const CLINICAL_THRESHOLDS = Object.freeze({
  [MODES.ESKETAMINE]: Object.freeze({ maxScale: 500, zones: scaledZones(1) }),
  [MODES.RACEMIQUE]: Object.freeze({ maxScale: 1000, zones: scaledZones(2) }),
});

// The mode a code stands for: racemic only when it says so, esketamine for anything else.
export function knownMode(mode) {
  return mode === MODES.RACEMIQUE ? MODES.RACEMIQUE : MODES.ESKETAMINE;
}

// The scale and zones of a mode (an unknown mode is read as esketamine).
export function thresholdsOf(mode) {
  return CLINICAL_THRESHOLDS[knownMode(mode)];
}

// The most intervals a timeline has: 501 time points, each recomputed at every keystroke.
export const MAX_TIMESPAN_COUNT = 500;

export const INFUSION_UNITS = Object.freeze({
  MG_KG_H: 'mg_kg_h',
  MCG_KG_MIN: 'mcg_kg_min',
  MG_H: 'mg_h',
});

export const CalculatorEngine = Object.freeze({
  mgKgHToMicrogKgMin: (x) => (x * 1000) / 60,
  microgKgMinToMgKgH: (x) => (x * 60) / 1000,
});

// Leading decimal number: optional sign, digits with an optional fraction (or a bare
// fraction), optional exponent. Leading white space is skipped, as a typed field may hold it.
const LEADING_DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

// The number a text begins with, or null. A value that does not fit a double ("1e999")
// is no number: it would otherwise reach the solver as Infinity.
export function parseDecimal(textOrNumber) {
  if (typeof textOrNumber === 'number') return Number.isFinite(textOrNumber) ? textOrNumber : null;
  if (typeof textOrNumber !== 'string') return null;
  const match = LEADING_DECIMAL.exec(textOrNumber.trimStart());
  if (!match) return null;
  const value = Number(match[0]);
  return Number.isFinite(value) ? value : null;
}

// A typed text as the parser reads it: trimmed, its first comma taken for the decimal point
// (a decimal comma typed by habit, whatever the interface language).
export function withDecimalPoint(text) {
  return String(text ?? '').trim().replace(',', '.');
}

// The number a typed text begins with, the first comma read as the decimal point, or null.
export function readTypedDecimal(text) {
  return typeof text === 'string' ? parseDecimal(withDecimalPoint(text)) : parseDecimal(text);
}

// A field's whole text as a number: an optional sign, digits with at most one decimal comma or
// point, and nothing else. An exponent ("1e3"), a unit ("12 mg"), a letter ("7O") or a second
// separator make no number: a clinical field reads what it shows, or nothing. Spaces around
// the text are not part of it. A value that does not fit a double is no number either.
const WHOLE_DECIMAL = /^[+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+)$/;

export function readWholeDecimal(text) {
  if (typeof text === 'number') return Number.isFinite(text) ? text : null;
  if (typeof text !== 'string') return null;
  const trimmed = text.trim();
  if (!WHOLE_DECIMAL.test(trimmed)) return null;
  const value = Number(trimmed.replace(',', '.'));
  return Number.isFinite(value) ? value : null;
}

// A typed dose or rate: { value, invalid }. An empty text is no entry (value null); a whole
// number of 0 or more is the value; anything else (text, a negative figure) is invalid and
// counts as no entry, its text kept for the field to show as refused.
export function readDoseText(text) {
  const raw = typeof text === 'number' ? text : String(text ?? '');
  if (typeof raw === 'string' && raw.trim() === '') return { value: null, invalid: false };
  const value = readWholeDecimal(raw);
  return value === null || value < 0 ? { value: null, invalid: true } : { value, invalid: false };
}

// Shortest round-trip text with a point. Anything that is not a finite number gives an empty
// text, so that "NaN" or "Infinity" can never reach a table cell or a report field.
// A weight field that is empty, or whose text is not wholly a weight above 0, is read as the
// standard adult's, and the field says so: the curves never go flat because a field was
// cleared, and "7O" is never read as 7 kg. The current plan and a reference plan follow the
// same rule.
export const DEFAULT_WEIGHT_KG = 70;

// { weightKg, kind }: kind 'typed' (the text is the weight), 'empty' or 'invalid' (70 kg used).
export function readWeight(typedText) {
  if (typedText === null || typedText === undefined || String(typedText).trim() === '') {
    return { weightKg: DEFAULT_WEIGHT_KG, kind: 'empty' };
  }
  const weight = readWholeDecimal(typeof typedText === 'number' ? typedText : String(typedText));
  return weight !== null && weight > 0 ? { weightKg: weight, kind: 'typed' } : { weightKg: DEFAULT_WEIGHT_KG, kind: 'invalid' };
}

export function effectiveWeightKg(typedText) {
  return readWeight(typedText).weightKg;
}

export function formatNumber(n) {
  if (typeof n !== 'number' || !Number.isFinite(n)) return '';
  return Object.is(n, -0) ? '0' : String(n);
}

function isTyped(perfRate) {
  return perfRate !== undefined && perfRate !== null && perfRate !== '';
}

// Carries each typed rate forward until the next typed one; an explicit entry that holds no
// number stops the infusion. Weight and unit do not change the events (the rate stays in the
// unit it was typed in); they are accepted so that every caller passes the same arguments.
export function processTimelineEvents(timelineInputs, _weightKg, _unit) {
  if (!Array.isArray(timelineInputs)) return [];
  let rateInForce = 0;
  return timelineInputs.map((input) => {
    const isExplicit = isTyped(input.perfRate);
    if (isExplicit) rateInForce = parseDecimal(input.perfRate) ?? 0;
    return {
      time: input.time,
      bolusMg: parseDecimal(input.bolusMg) ?? 0,
      infusionRate: rateInForce,
      isExplicit,
    };
  });
}

// A rate in the chosen unit, as mg/kg/min. Negative rates are no dose; an unknown unit code
// is read as mg/kg/h.
export function rateToMgKgMin(rate, unit, weightKg) {
  if (!(rate > 0)) return 0;
  switch (unit) {
    case INFUSION_UNITS.MCG_KG_MIN:
      return rate / 1000;
    case INFUSION_UNITS.MG_H:
      return weightKg > 0 ? rate / weightKg / 60 : 0;
    default:
      return rate / 60;
  }
}

// A rate in mg/kg/min in another unit, for the weight it is given to.
function rateFromMgKgMin(mgKgMin, unit, weightKg) {
  switch (unit) {
    case INFUSION_UNITS.MCG_KG_MIN:
      return mgKgMin * 1000;
    case INFUSION_UNITS.MG_H:
      return mgKgMin * weightKg * 60;
    default:
      return mgKgMin * 60;
  }
}

// A rate typed in one unit, in another, for the weight it is given to. The rule of
// rateToMgKgMin holds in every unit: a rate not above 0 doses nothing. In its own unit a rate
// is kept exactly as typed.
export function convertRate(rate, fromUnit, toUnit, weightKg) {
  if (!(rate > 0)) return 0;
  if (fromUnit === toUnit) return rate;
  return rateFromMgKgMin(rateToMgKgMin(rate, fromUnit, weightKg), toUnit, weightKg);
}

// The model's exponentials; gamma 0 means no third term at all.
export function modelExponentials(model) {
  const exponentials = [
    { amp: model.A, k: model.alpha },
    { amp: model.B, k: model.beta },
  ];
  if (model.gamma !== 0) exponentials.push({ amp: model.C, k: model.gamma });
  return exponentials;
}

// Partials after a bolus of bolusMg (mg) at weightKg; only a positive bolus is a dose.
export function addBolus(exponentials, partials, bolusMg, weightKg, refDose) {
  if (!(bolusMg > 0)) return partials.slice();
  const s = bolusMg / weightKg / refDose;
  const after = new Array(partials.length);
  for (let i = 0; i < partials.length; i++) after[i] = partials[i] + exponentials[i].amp * s;
  return after;
}

// Partials dt minutes later under a constant rate (mg/kg/min divided by refDose).
export function advancePartials(exponentials, partials, dt, ratePerRef) {
  const later = new Array(partials.length);
  for (let i = 0; i < partials.length; i++) {
    const { amp, k } = exponentials[i];
    const f = Math.exp(-k * dt);
    later[i] = f * partials[i] + (amp / k) * (1 - f) * ratePerRef;
  }
  return later;
}

export function sumPartials(partials) {
  let sum = 0;
  for (let i = 0; i < partials.length; i++) sum += partials[i];
  return sum;
}

// Concentration dt minutes after a state, per unit of ratePerRef: the two parts of the
// closed-form rate that reaches a level at the end of an interval.
export function freeDecay(exponentials, partials, dt) {
  return sumPartials(advancePartials(exponentials, partials, dt, 0));
}

export function unitRateResponse(exponentials, dt) {
  return sumPartials(advancePartials(exponentials, exponentials.map(() => 0), dt, 1));
}

// The rate of an interval per reference dose (mg/kg/min divided by refDose).
export function ratePerRefOf(infusionRate, infusionUnit, weightKg, refDose) {
  return rateToMgKgMin(infusionRate, infusionUnit, weightKg) / refDose;
}

// The piecewise solution, exact for piecewise-constant rates, so no step size enters it. The
// concentration is the sum of the model's partial concentrations, one per exponential; between
// two points each partial decays by its own factor and, under the constant rate of that
// interval, relaxes toward its own steady state. The interval ending at a point is dosed at
// that point's rate. For each point: its time, whether a bolus was given, the partials just
// before and just after its bolus, and the rate per reference dose of the interval after it.
export function solveTimeline({ model, weightKg, timelineInputs, infusionUnit = INFUSION_UNITS.MG_KG_H }) {
  const events = processTimelineEvents(timelineInputs, weightKg, infusionUnit);
  const exponentials = modelExponentials(model);
  // "not above 0" also catches a weight that is not a number at all: no dose, a flat zero.
  const doses = weightKg > 0 && model.refDose !== 0;
  let partials = exponentials.map(() => 0);
  const points = new Array(events.length);
  for (let n = 0; n < events.length; n++) {
    const event = events[n];
    const partialsBefore = partials;
    // Without a bolus the state goes on unchanged (the arrays are never written after they are made).
    if (doses && event.bolusMg > 0) partials = addBolus(exponentials, partials, event.bolusMg, weightKg, model.refDose);
    const next = events[n + 1];
    const ratePerRef = next && doses ? ratePerRefOf(next.infusionRate, infusionUnit, weightKg, model.refDose) : 0;
    points[n] = { time: event.time, bolusGiven: doses && event.bolusMg > 0, partialsBefore, partials, ratePerRef };
    if (next) partials = advancePartials(exponentials, partials, next.time - event.time, ratePerRef);
  }
  return { exponentials, points };
}

// Unrounded plasma concentration (ng/mL) at every time point.
export function simulateUnrounded(simulation) {
  return solveTimeline(simulation).points.map(({ time, partials }) => ({ time, sum: sumPartials(partials) }));
}

// Nearest whole ng/mL, halves up. Math.round is exactly that; floor(x + 0.5) is not (it
// rounds 0.49999999999999994 up, and odd integers above 2^52 to the next even one).
// Above MAX_SAFE_INTEGER whole numbers are no longer exact, so such a value, like one that
// overflowed, is reported as out of range (null) rather than as a wrong number.
export function roundConcentration(sum) {
  if (!Number.isFinite(sum) || sum > Number.MAX_SAFE_INTEGER) return null;
  return Math.round(sum);
}

export function generateSimulationData({ model, weightKg, timelineInputs, infusionUnit = INFUSION_UNITS.MG_KG_H }) {
  return simulateUnrounded({ model, weightKg, timelineInputs, infusionUnit }).map(({ time, sum }) => ({
    time,
    cp: roundConcentration(sum),
  }));
}
