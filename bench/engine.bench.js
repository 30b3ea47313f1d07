// Cost of one keystroke's worth of computing at the largest timeline (500 intervals of 1 min),
// set against the exponentials such a computation cannot avoid.
import {
  PK_MODELS,
  generateSimulationData,
} from '../frontend/scripts/engine/pkCore.js';
import {
  state,
  rebuildTimeline,
  setControlReader,
  setTimelineEntry,
  updateSimulation,
} from '../frontend/scripts/state/simulationState.js';

const WARMUP_RUNS = 200;
const MEASURED_RUNS = 500;
const STEPS = 500;
const INTERVAL_MIN = 1;

// Induction bolus with an infusion, a rate change, a top-up bolus and a stop.
const REGIMEN = [
  [0, 'bolusMg', '35'],
  [0, 'perfRate', '0.3'],
  [120, 'perfRate', '0.5'],
  [240, 'bolusMg', '20'],
  [400, 'perfRate', '0'],
];

function buildInputs() {
  const inputs = [];
  for (let i = 0; i <= STEPS; i++) inputs.push({ time: i * INTERVAL_MIN, bolusMg: 0, perfRate: '' });
  for (const [i, field, text] of REGIMEN) inputs[i][field] = Number(text);
  return inputs;
}

let sink = 0;

function median(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Median wall time of `run` in milliseconds; `run` returns a number folded into the sink so
// that the optimiser cannot drop the work.
function measure(run) {
  for (let i = 0; i < WARMUP_RUNS; i++) sink += run();
  const samples = new Array(MEASURED_RUNS);
  for (let i = 0; i < MEASURED_RUNS; i++) {
    const start = process.hrtime.bigint();
    sink += run();
    samples[i] = Number(process.hrtime.bigint() - start) / 1e6;
  }
  return median(samples);
}

const inputs = buildInputs();
const models = [PK_MODELS.DOMINO, PK_MODELS.CLEMENTS, PK_MODELS.KAMP];

const generateMs = measure(() => {
  let total = 0;
  for (const model of models) {
    const points = generateSimulationData({ model, weightKg: 70, timelineInputs: inputs, infusionUnit: 'mg_kg_h' });
    total += points[points.length - 1].cp;
  }
  return total;
});

// The least a three-model series of 501 points needs: one exponential per point and model.
// Arguments vary with the loop index so that no call can be folded into a constant.
const EXP_FLOOR_CALLS = 3 * (STEPS + 1);
const rates = models.map((m) => m.alpha);
function expCalls(count) {
  return () => {
    let total = 0;
    for (let i = 0; i < count; i++) total += Math.exp(-rates[i % 3] * (1 + (i & 7) * 1e-3));
    return total;
  };
}
const expFloorMs = measure(expCalls(EXP_FLOOR_CALLS));

// What the recursive solver actually calls: one per exponential per interval (Clements has two).
const SOLVER_EXP_CALLS = STEPS * (3 + 2 + 3);
const expSolverMs = measure(expCalls(SOLVER_EXP_CALLS));

// The state at the same size, without views.
state.timerMin = INTERVAL_MIN;
state.timespanCount = STEPS;
rebuildTimeline();
for (const [i, field, text] of REGIMEN) setTimelineEntry(i, field, text);
const lastTimelineRate = () => state.currentSimulationData.timeline[STEPS].infusionRate + 1;

const updateNoDocumentMs = measure(() => {
  updateSimulation();
  return lastTimelineRate();
});

// Same, with the three model switches on (a minimal stand-in for the window's controls), so
// that the update computes what it computes in the app.
const controls = {
  patientWeight: { value: '70' },
  infusionUnitSelect: { value: 'mg_kg_h' },
  chkDomino: { checked: true },
  chkClements: { checked: true },
  chkKamp: { checked: true },
};
setControlReader({
  weightText: () => controls.patientWeight.value,
  unitCode: () => controls.infusionUnitSelect.value,
  switchedOn: (id) => Boolean(controls[id]?.checked),
});
const updateSwitchedOnMs = measure(() => {
  updateSimulation();
  return state.currentSimulationData.kamp[STEPS].cp + lastTimelineRate();
});
setControlReader(null);

const fmt = (ms) => ms.toFixed(4);
console.log(`medians over ${MEASURED_RUNS} runs after ${WARMUP_RUNS} warm-up runs; node ${process.version}`);
console.log(`generateSimulationData x3 (${STEPS + 1} pts): median ${fmt(generateMs)} ms`);
console.log(`updateSimulation, no views, no window (no model switch, so no series): median ${fmt(updateNoDocumentMs)} ms`);
console.log(`updateSimulation, no views, three switches on: median ${fmt(updateSwitchedOnMs)} ms`);
console.log(`Math.exp x${EXP_FLOOR_CALLS} (least needed): median ${fmt(expFloorMs)} ms`);
console.log(`Math.exp x${SOLVER_EXP_CALLS} (as many as the solver calls): median ${fmt(expSolverMs)} ms`);
console.log(`ratio generateSimulationData x3 / Math.exp x${EXP_FLOOR_CALLS}: ${(generateMs / expFloorMs).toFixed(2)}`);
console.log(`ratio generateSimulationData x3 / Math.exp x${SOLVER_EXP_CALLS}: ${(generateMs / expSolverMs).toFixed(2)}`);
// Printing the sink keeps every measured result alive.
console.log(`(checksum ${sink.toPrecision(6)})`);
