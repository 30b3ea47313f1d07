// The control table's rows as text: the time, the bolus, the rate in force and each model's
// concentration, the same on screen and on paper.
import { MODEL_KEYS, formatNumber } from '../engine/pkCore.js';

const OVER_TEXT = 'OVER';
const NONE_TEXT = '-';

function numberText(n) {
  return typeof n === 'number' && Number.isFinite(n) ? formatNumber(n) : OVER_TEXT;
}

// The engine already gives whole numbers, or null for a point out of range, which reads OVER.
function concentrationText(point) {
  if (!point) return NONE_TEXT;
  return numberText(point.cp);
}

// The six cell texts of every row, derived from a results record.
export function tableRows(simulationData) {
  const timeline = simulationData?.timeline ?? [];
  const series = MODEL_KEYS.map((key) => (Array.isArray(simulationData?.[key]) ? simulationData[key] : null));
  return timeline.map((event, i) => [
    `${event.time} min`,
    event.bolusMg === 0 ? NONE_TEXT : numberText(event.bolusMg),
    numberText(event.infusionRate),
    ...series.map((points) => (points ? concentrationText(points[i]) : NONE_TEXT)),
  ]);
}
