// How the bedside figures read: concentrations in whole ng/mL (as the table shows them) and
// durations in minutes to the tenth the readouts are exact to, with hours and minutes beside
// anything of an hour or more, since that is how a syringe or a wake-up time is thought of.
import { hoursAndMinutes } from '../engine/syringe.js';

// "4 h 46 min", "59 min"; '' when there is no duration.
export function formatHoursMinutes(minutes) {
  const parts = hoursAndMinutes(minutes);
  if (parts === null) return '';
  return parts.hours > 0 ? `${parts.hours} h ${parts.minutes} min` : `${parts.minutes} min`;
}

// "2.1 min", "169.5 min (2 h 49 min)"; '' when there is no duration.
export function formatReadoutMinutes(minutes) {
  if (typeof minutes !== 'number' || !Number.isFinite(minutes) || minutes < 0) return '';
  const decimal = `${minutes.toFixed(1)} min`;
  return minutes >= 60 ? `${decimal} (${formatHoursMinutes(minutes)})` : decimal;
}

// "1556 ng/mL"; '' when there is no concentration.
export function formatConcentration(ngMl) {
  if (typeof ngMl !== 'number' || !Number.isFinite(ngMl)) return '';
  const whole = Math.round(ngMl);
  return `${Object.is(whole, -0) ? 0 : whole} ng/mL`;
}

// The band a zone covers, as the readouts' headings and the printed legend show it.
export function zoneRangeText(zone) {
  return Number.isFinite(zone.max) ? `${zone.min}-${zone.max} ng/mL` : `≥ ${zone.min} ng/mL`;
}

// Fixed decimals, rounding the exact double value with halves away from zero (what toFixed
// does), never "-0.00" for a value that rounds to zero, and nothing for a value that overflowed.
export function formatFixed(value, decimals) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  const text = value.toFixed(decimals);
  return /^-0(\.0*)?$/.test(text) ? text.slice(1) : text;
}
