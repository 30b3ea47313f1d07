// The continuous concentration curve behind the solver's grid values. Between two time points
// every partial concentration follows its own exponential, so the whole curve is a sum of
// exponentials on each interval; crossings and extrema are found on that closed form by exact
// bracketing, never by sampling. The curve is built on the solver's own piecewise solution, so
// it passes through the solver's unrounded values bit for bit.
import { advancePartials, freeDecay, solveTimeline, sumPartials } from './pkCore.js';

// One segment per time point: from its time to the next point's time (the last one runs on
// forever in free decay). `partials` hold the state just after the point's own bolus;
// `partialsBefore` the state just before it; `shape` the interval's monotone pieces (below).
export function buildConcentrationCurve(simulation) {
  const { exponentials, points } = solveTimeline(simulation);
  let finite = true;
  const segments = points.map((point, n) => {
    const next = points[n + 1];
    const segment = {
      start: point.time,
      end: next ? next.time : Infinity,
      partialsBefore: point.partialsBefore,
      partials: point.partials,
      ratePerRef: point.ratePerRef,
      bolusGiven: point.bolusGiven,
      shape: null,
    };
    finite = finite && point.partials.every(Number.isFinite);
    // Only an interval between two points has a shape; the free decay after the end needs none.
    if (next && finite) segment.shape = intervalShape(segmentTerms(exponentials, segment), next.time - point.time);
    return segment;
  });
  return {
    exponentials,
    segments,
    startTime: segments.length ? segments[0].start : 0,
    endTime: segments.length ? segments[segments.length - 1].start : 0,
    finite,
  };
}

// The segment's curve as terms c·e^(−k·tau), tau from the segment start; the steady states of
// the partials make up the constant term (k = 0).
export function segmentTerms(exponentials, segment) {
  let steady = 0;
  const terms = exponentials.map(({ amp, k }, i) => {
    const ss = (amp / k) * segment.ratePerRef;
    steady += ss;
    return { c: segment.partials[i] - ss, k };
  });
  terms.push({ c: steady, k: 0 });
  return terms;
}

export function evaluateTerms(terms, tau) {
  let sum = 0;
  for (const { c, k } of terms) sum += k === 0 ? c : c * Math.exp(-k * tau);
  return sum;
}

export function derivativeTerms(terms) {
  return terms.filter((t) => t.k !== 0).map(({ c, k }) => ({ c: -k * c, k }));
}

// Concentration tau minutes into a segment (its own bolus included at tau = 0).
export function evaluateSegment(curve, segment, tau) {
  return sumPartials(advancePartials(curve.exponentials, segment.partials, tau, segment.ratePerRef));
}

export function segmentIndexAt(curve, time) {
  const { segments } = curve;
  if (segments.length === 0 || time < segments[0].start) return -1;
  let lo = 0;
  let hi = segments.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (segments[mid].start <= time) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// Concentration at any time (ng/mL). At a time point the point's bolus is included, as in the
// solver; after the last point the curve decays freely. Before the first point it is 0.
export function concentrationAt(curve, time) {
  const index = segmentIndexAt(curve, time);
  if (index < 0) return 0;
  const segment = curve.segments[index];
  return evaluateSegment(curve, segment, time - segment.start);
}

// Terms of equal rate added up; terms that vanish dropped.
function mergeTerms(terms) {
  const merged = [];
  for (const { c, k } of terms) {
    const same = merged.find((t) => t.k === k);
    if (same) same.c += c;
    else merged.push({ c, k });
  }
  return merged.filter((t) => t.c !== 0 && Number.isFinite(t.c));
}

// Bracketing stops at a nanominute, far below any figure shown, or at adjacent doubles.
const TIME_RESOLUTION_MIN = 1e-9;

function bisect(h, lo, hi, hLo) {
  let a = lo;
  let b = hi;
  let ha = hLo;
  for (let i = 0; i < 300 && b - a > TIME_RESOLUTION_MIN; i++) {
    const mid = a + (b - a) / 2;
    if (mid <= a || mid >= b) break;
    const hm = h(mid);
    if (hm === 0) return mid;
    if (Math.sign(hm) === Math.sign(ha)) {
      a = mid;
      ha = hm;
    } else {
      b = mid;
    }
  }
  return a + (b - a) / 2;
}

// Every zero of sum c·e^(−k·tau) on [lo, hi], ascending. Multiplying by e^(kmin·tau) keeps the
// zeros and turns the smallest rate into a constant, so the derivative has one term fewer:
// its zeros (found the same way) cut [lo, hi] into pieces on which the sum is monotone, and each
// piece holds at most one zero, bracketed exactly. A sum of n exponentials has at most n − 1
// zeros, so a concentration can cross a level up to three times within one interval.
export function expSumZeros(terms, lo, hi) {
  if (!(hi >= lo)) return [];
  const live = mergeTerms(terms);
  if (live.length < 2) return [];
  let kMin = Infinity;
  for (const { k } of live) kMin = Math.min(kMin, k);
  const shifted = live.map(({ c, k }) => ({ c, k: k - kMin }));
  const h = (tau) => evaluateTerms(shifted, tau);
  const turns = expSumZeros(derivativeTerms(shifted), lo, hi).filter((tau) => tau > lo && tau < hi);
  const cuts = [lo, ...turns, hi];
  const zeros = [];
  for (let i = 0; i + 1 < cuts.length; i++) {
    const a = cuts[i];
    const b = cuts[i + 1];
    const ha = h(a);
    const hb = h(b);
    if (ha === 0) zeros.push(a);
    else if (hb !== 0 && Math.sign(ha) !== Math.sign(hb)) zeros.push(bisect(h, a, b, ha));
  }
  if (h(hi) === 0) zeros.push(hi);
  return zeros.filter((z, i) => i === 0 || z !== zeros[i - 1]);
}

// A segment's curve over its interval cut into monotone pieces at its turning points, with the
// value at every cut. The turning points do not depend on the level a crossing is sought for,
// so one shape answers every question asked of the interval.
function intervalShape(terms, length) {
  const turns = expSumZeros(derivativeTerms(terms), 0, length).filter((tau) => tau > 0 && tau < length);
  const cuts = [0, ...turns, length];
  return { length, terms, turns, cuts, values: cuts.map((tau) => evaluateTerms(terms, tau)) };
}

// Local extremes of a segment's curve inside its interval, as offsets tau from its start.
export function segmentTurningPoints(segment) {
  return segment.shape ? segment.shape.turns : [];
}

// Where a segment's curve equals level on its interval, as offsets tau, ascending. Each
// monotone piece holds at most one crossing, and a piece that stays on one side costs nothing.
export function segmentLevelCrossings(segment, level) {
  if (!segment.shape) return [];
  const { terms, cuts, values } = segment.shape;
  const h = (tau) => evaluateTerms(terms, tau) - level;
  const crossings = [];
  for (let i = 0; i + 1 < cuts.length; i++) {
    const ha = values[i] - level;
    const hb = values[i + 1] - level;
    if (ha === 0) crossings.push(cuts[i]);
    else if (hb !== 0 && Math.sign(ha) !== Math.sign(hb)) crossings.push(bisect(h, cuts[i], cuts[i + 1], ha));
  }
  if (values[values.length - 1] === level) crossings.push(segment.shape.length);
  return crossings.filter((tau, i) => i === 0 || tau !== crossings[i - 1]);
}

// Minutes of free decay from partials until the concentration reaches level; null when it never
// does (a level at or below 0, or partials that give nothing). A level already reached gives 0.
export function freeDecayTimeTo(exponentials, partials, level) {
  const start = sumPartials(partials);
  if (!Number.isFinite(start) || !(level > 0)) return null;
  if (start <= level) return 0;
  // Every partial is at least 0, so free decay is monotone: widen until below, then bracket.
  let hi = 1;
  while (freeDecay(exponentials, partials, hi) > level) {
    hi *= 2;
    if (!Number.isFinite(hi)) return null;
  }
  const terms = exponentials.map(({ k }, i) => ({ c: partials[i], k }));
  terms.push({ c: -level, k: 0 });
  const zeros = expSumZeros(terms, 0, hi);
  return zeros.length ? zeros[0] : null;
}
