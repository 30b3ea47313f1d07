// An independent reference for the continuous concentration curve: the textbook superposition
// of the model's bolus responses and of every infusion interval switched on at its start and off
// at its end, evaluated at any time. It shares no code with the engine; tests compare the
// engine's closed-form readouts against it evaluated on a fine grid of times.

export function exponentialTerms(model) {
  const terms = [
    [model.A, model.alpha],
    [model.B, model.beta],
  ];
  if (model.gamma !== 0) terms.push([model.C, model.gamma]);
  return terms;
}

// mg/kg/min for a rate typed in `unit`; unknown codes are mg/kg/h.
export function perKgPerMin(rate, unit, weightKg) {
  if (!(rate > 0)) return 0;
  if (unit === 'mcg_kg_min') return rate / 1000;
  if (unit === 'mg_h') return weightKg > 0 ? rate / weightKg / 60 : 0;
  return rate / 60;
}

// inputs: [{ time, bolusMg (number), perfRate (number or '') }]. The interval ending at a point
// runs at the rate last typed at or before that point.
export function referenceCurve({ model, weightKg, infusionUnit = 'mg_kg_h', timelineInputs }) {
  const terms = exponentialTerms(model);
  const boluses = [];
  const infusions = [];
  let rate = 0;
  timelineInputs.forEach((input, i) => {
    if (input.perfRate !== '') rate = Number(input.perfRate);
    if (input.bolusMg > 0) boluses.push({ time: input.time, scale: input.bolusMg / weightKg / model.refDose });
    const perRef = perKgPerMin(rate, infusionUnit, weightKg) / model.refDose;
    if (i > 0 && perRef > 0) infusions.push({ from: timelineInputs[i - 1].time, to: input.time, perRef });
  });
  const endTime = timelineInputs[timelineInputs.length - 1].time;

  // A bolus given exactly at t counts unless beforeBolus is set (the value just before it).
  function at(t, beforeBolus = false) {
    let cp = 0;
    for (const { time, scale } of boluses) {
      if (time > t || (beforeBolus && time === t)) continue;
      for (const [amp, k] of terms) cp += scale * amp * Math.exp(-k * (t - time));
    }
    for (const { from, to, perRef } of infusions) {
      if (t <= from) continue;
      const on = Math.min(t, to) - from;
      const off = t - Math.min(t, to);
      for (const [amp, k] of terms) cp += (amp / k) * perRef * (1 - Math.exp(-k * on)) * Math.exp(-k * off);
    }
    return cp;
  }

  const lastDose = Math.max(-Infinity, ...boluses.map((b) => b.time), ...infusions.map((i) => i.to));
  return { at, endTime, lastDose: Number.isFinite(lastDose) ? lastDose : null, doseTimes: boluses.map((b) => b.time) };
}

// First time from `from` at which the curve is at or below `level`, by stepping along it: whole
// minutes, then ten-thousandths of a minute. Meant for a curve that only falls after `from`.
export function firstTimeBelow(reference, from, level) {
  if (reference.at(from) <= level) return from;
  let t = from;
  while (reference.at(t + 1) > level) t += 1;
  while (reference.at(t + 0.0001) > level) t += 0.0001;
  return t + 0.0001;
}

// Times from `from` to `to` every `step` minutes, both ends included.
export function sampleTimes(from, to, step) {
  const count = Math.round((to - from) / step);
  const times = [];
  for (let i = 0; i <= count; i++) times.push(from + ((to - from) * i) / count);
  return times;
}

export function gridInputs(steps, interval, typed = {}) {
  const inputs = [];
  for (let i = 0; i <= steps; i++) inputs.push({ time: i * interval, bolusMg: 0, perfRate: '', ...typed[i] });
  return inputs;
}
