// What the printed report says, as plain texts: the header facts, the entries (the time points
// that carry a bolus or change the rate) with the models' concentrations there, the effect zones
// and the control table cut into pages. Pure: the view turns these into the print-only markup.
import { APP_VERSION, MODES, formatNumber, thresholdsOf } from '../engine/pkCore.js';
import { zoneRangeText } from '../format/figureFormat.js';
import { tableRows } from '../format/tableRows.js';

export const PRODUCT_NAME = 'Dosiris';
// Rows of the control table on one landscape page (A4 or Letter) under its repeated header row.
export const TABLE_ROWS_PER_PAGE = 36;
const NO_NAME = '-';

// A bolus other than 0 (a negative one too: the grid shows it as typed), or a rate typed here
// that differs from the rate in force just before; a rate typed again unchanged is no entry.
export function isEntry(event, previousRate) {
  if (event.bolusMg !== 0) return true;
  return Boolean(event.isExplicit) && event.infusionRate !== previousRate;
}

// The control table's rows (same texts as on screen) at the entries only.
export function entryRows(simulationData) {
  const timeline = simulationData?.timeline ?? [];
  const rows = tableRows(simulationData);
  let previousRate = 0;
  const entries = [];
  timeline.forEach((event, i) => {
    if (isEntry(event, previousRate)) entries.push(rows[i]);
    previousRate = event.infusionRate;
  });
  return entries;
}

// Consecutive slices of at most rowsPerPage rows; no rows gives no page.
export function tablePages(rows, rowsPerPage = TABLE_ROWS_PER_PAGE) {
  const size = Math.max(1, Math.floor(rowsPerPage));
  const pages = [];
  for (let start = 0; start < rows.length; start += size) pages.push(rows.slice(start, start + size));
  return pages;
}

const twoDigits = (n) => String(n).padStart(2, '0');

// Local date and time, year first, the same in every language.
export function printedAtText(date) {
  return `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())} ${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
}

// Interval × count = duration, in figures that read the same in every language.
export function resolutionText(timerMin, timespanCount) {
  return `${timerMin} min × ${timespanCount} = ${timerMin * timespanCount} min`;
}

// The header's facts as [label, value] pairs. `t` is the catalogue look-up.
export function reportFacts({ name, weightKg, mode, unit, timerMin, timespanCount, printedAt }, t) {
  const modeKey = mode === MODES.RACEMIQUE ? 'nav.mode_rac' : 'nav.mode_esk';
  const trimmed = String(name ?? '').trim();
  return [
    [t('print.date'), printedAtText(printedAt)],
    [t('print.patient'), trimmed === '' ? NO_NAME : trimmed],
    [t('print.weight'), `${formatNumber(weightKg)} kg`],
    [t('print.mode'), t(modeKey)],
    [t('print.unit'), t(`units.${unit}`)],
    [t('print.resolution'), resolutionText(timerMin, timespanCount)],
  ];
}

export function versionText() {
  return `v${APP_VERSION}`;
}

// Every zone of the mode, as the chart colours it, for the legend under the printed chart.
export function zoneLegend(mode, t) {
  return thresholdsOf(mode).zones.map((zone) => ({
    zoneKey: zone.zoneKey,
    name: t(`zones.${zone.zoneKey}`),
    range: zoneRangeText(zone),
    color: zone.color,
  }));
}
