// Several grid entries written as one edit (the reach-and-hold fill): every value lands, then
// one update runs, so the views and any history of edits see a single step.
import { state, updateSimulation } from './simulationState.js';

function acceptable(field, value) {
  if (field === 'bolusMg') return typeof value === 'number' && Number.isFinite(value);
  if (field === 'perfRate') return value === '' || (typeof value === 'number' && Number.isFinite(value));
  return false;
}

// writes: [{ index, time, field: 'bolusMg' | 'perfRate', value }]. A write whose entry is gone,
// whose time no longer matches (the timeline was rebuilt meanwhile) or whose value the entry
// cannot hold is left out; the others still land. Returns how many landed.
export function applyTimelineWrites(writes) {
  let landed = 0;
  for (const { index, time, field, value } of Array.isArray(writes) ? writes : []) {
    const entry = state.timelineInputs[index];
    if (!entry || (time !== undefined && entry.time !== time) || !acceptable(field, value)) continue;
    entry[field] = value;
    landed += 1;
  }
  updateSimulation();
  return landed;
}
