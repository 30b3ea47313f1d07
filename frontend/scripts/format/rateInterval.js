// Which interval a rate field doses, as [catalogue key, parameters]. A rate acts during the
// interval that ENDS at its time point; the first point ends no interval, and its rate reaches
// the first interval only by being carried into the next point. Null for a lone point.
import { formatNumber } from '../engine/pkCore.js';

export function rateIntervalText(times, index) {
  if (!Array.isArray(times) || index < 0 || index >= times.length) return null;
  if (index > 0) {
    return ['timeline.rate_acts', { from: formatNumber(times[index - 1]), to: formatNumber(times[index]) }];
  }
  if (times.length < 2) return null;
  const next = formatNumber(times[1]);
  return ['timeline.rate_acts_first', { from: formatNumber(times[0]), to: next, next }];
}
