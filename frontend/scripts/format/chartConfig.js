// What the concentration chart draws, as the chart library's settings: the curves, the scale
// above the highest value and the labelled zone bands under it. The screen's chart and the
// printed one are built from the same parts.
import { thresholdsOf } from '../engine/pkCore.js';

// Not translated on purpose: the axis titles read the same, in French, in every language.
export const AXIS_TITLES = Object.freeze({ y: 'Cp (ng/mL)', x: 'Temps (minutes)' });
// Maximum when nothing above zero is shown (nothing typed, or every model off).
const EMPTY_SCALE_MAX = 50;

// Highest finite value over every series; out-of-range points (null) are gaps and never count.
export function seriesPeak(datasets) {
  let peak = 0;
  for (const dataset of datasets ?? []) {
    const values = dataset?.data;
    if (!values) continue;
    for (let i = 0; i < values.length; i++) {
      const v = values[i];
      if (typeof v === 'number' && Number.isFinite(v) && v > peak) peak = v;
    }
  }
  return peak;
}

// 110 % of the peak, rounded up, the product taken in double precision (so 455 gives 501).
export function scaleMaximum(peak) {
  if (!(peak > 0) || !Number.isFinite(peak)) return EMPTY_SCALE_MAX;
  const max = Math.ceil(peak * 1.1);
  // Only a peak within a tenth of the largest double overflows here; keep the scale finite.
  return Number.isFinite(max) ? max : Math.ceil(peak);
}

// The zone bands' geometry is set, never animated: they stand on the y axis, which moves at once,
// and a resize (a text-size change) sets them directly, while an animation still running would
// carry them on to the place the previous layout gave them.
export function zoneBandAnimations() {
  return {
    numbers: {
      properties: ['x', 'y', 'x2', 'y2', 'width', 'height', 'centerX', 'centerY', 'pointX', 'pointY', 'radius'],
      type: 'number',
      duration: 0,
    },
  };
}

// Size of the zone labels at the normal text size, in pixels.
export const ZONE_LABEL_SIZE = 11;

// The zone bands of a mode under a maximum, keyed zone_<position>. Zones starting at or above
// the maximum are left out; the unbounded last zone and any zone crossing the maximum are cut there.
// `look` may change how they are painted: zones ({ zoneKey: { fill, edge } }: a fill and an edge
// line instead of the zone's own colour), label (one colour for every label) and scale (of the
// label's size); what it leaves out keeps the zone's own colours, unedged, at the normal size.
export function zoneBands(mode, yMax, labelFor, look = {}) {
  const bands = {};
  const scale = Number.isFinite(look.scale) && look.scale > 0 ? look.scale : 1;
  thresholdsOf(mode).zones.forEach((zone, i) => {
    if (!(zone.min < yMax)) return;
    const top = Number.isFinite(zone.max) ? zone.max : yMax;
    const own = look.zones?.[zone.zoneKey];
    const band = {
      type: 'box',
      drawTime: 'beforeDraw',
      yMin: zone.min,
      yMax: Math.min(top, yMax),
      backgroundColor: own?.fill || zone.color,
      borderWidth: 0,
      label: {
        display: true,
        content: labelFor(zone.zoneKey),
        color: look.label || zone.textHex,
        font: { size: ZONE_LABEL_SIZE * scale, weight: 'bold' },
        position: 'center',
      },
    };
    if (own?.edge) {
      band.borderWidth = 2;
      band.borderColor = own.edge;
    }
    bands[`zone_${i}`] = band;
  });
  return bands;
}

export function pointLabels(timelineInputs) {
  return (timelineInputs ?? []).map((entry) => `${entry.time}'`);
}

export function seriesDataset({ model, points }) {
  return {
    label: model.name,
    data: points.map((p) => p.cp),
    borderColor: model.color,
    borderWidth: 3,
    tension: 0.2,
  };
}

// A reference plan's curve: dashed, in its model's colour, named after the reference and the
// model (legendText), so that it reads apart from the current plan's own curve. As wide as the
// plan's own, with long dashes, so that it still reads across the coloured zone bands; `reference`
// marks it for the screen's halo.
export function referenceDataset({ model, points }, legendText) {
  return {
    label: legendText,
    data: points.map((p) => p.cp),
    borderColor: model.color,
    borderWidth: 3,
    borderDash: [10, 5],
    pointRadius: 0,
    tension: 0.2,
    reference: true,
  };
}

// The chart's text alternative: which models are shown and each one's peak and its time, and
// where the figures are. seriesList: [{ model, points: [{ time, cp }] }] as the chart draws them.
export function chartDescription(seriesList, t) {
  const parts = [t('models.chart_label')];
  if (!seriesList || seriesList.length === 0) parts.push(t('models.chart_none'));
  for (const { model, points } of seriesList ?? []) {
    let peak = null;
    for (const point of points ?? []) {
      if (Number.isFinite(point?.cp) && (peak === null || point.cp > peak.cp)) peak = point;
    }
    if (peak) parts.push(t('models.chart_peak', { model: model.name, peak: peak.cp, time: peak.time }));
  }
  parts.push(t('models.chart_figures'));
  return parts.join(' ');
}
