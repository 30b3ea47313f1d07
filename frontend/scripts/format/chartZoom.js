// A zoom into the concentration chart as a plain record: the time range as point indices (the
// chart's time axis is one category per time point) and the concentration range in ng/mL. null is
// no zoom: the chart's own scale rules apply. The moves of the keyboard, the bands cut to what is
// shown and the sentence that says what is shown are built here.

// The chart library's zoom settings: a drag across the plotting area zooms both axes; no wheel,
// no pinch and no panning by pointer, so the page's own wheel and keys are left alone.
export function zoomPluginOptions({ onZoomComplete, colours }) {
  return {
    zoom: {
      mode: 'xy',
      wheel: { enabled: false },
      pinch: { enabled: false },
      drag: {
        enabled: true,
        threshold: 8,
        backgroundColor: colours.fill,
        borderColor: colours.border,
        borderWidth: 1,
      },
      onZoomComplete,
    },
    pan: { enabled: false },
  };
}

const PAN_SHARE = 0.1;
const ZOOM_IN = 0.8;

// A view of the full range is no zoom.
function normalised(view, full) {
  if (!view) return null;
  let { xMin, xMax, yMin, yMax } = view;
  xMin = Math.max(0, Math.min(Math.round(xMin), full.xMax));
  xMax = Math.max(0, Math.min(Math.round(xMax), full.xMax));
  // At least one interval is shown.
  if (xMax <= xMin) {
    if (xMin < full.xMax) xMax = xMin + 1;
    else xMin = Math.max(0, xMax - 1);
  }
  // Whole ng/mL at the ends: the axis shows its limits as tick labels.
  yMin = Math.max(0, Math.floor(yMin));
  yMax = Math.min(full.yMax, Math.ceil(yMax));
  if (!(yMax > yMin)) return null;
  if (xMin === 0 && xMax === full.xMax && yMin === 0 && yMax === full.yMax) return null;
  return { xMin, xMax, yMin, yMax };
}

// The view a drag left: the chart's axis limits after the library zoomed to the dragged box.
export function viewFromScales({ xMin, xMax, yMin, yMax }, full) {
  return normalised({ xMin, xMax, yMin, yMax }, full);
}

// Shifts [min, max] by delta, kept inside [0, limit] at the same width.
function shifted(min, max, delta, limit) {
  const width = max - min;
  const start = Math.max(0, Math.min(min + delta, limit - width));
  return [start, start + width];
}

// Scales [min, max] about its middle by factor, kept inside [0, limit].
function scaled(min, max, factor, limit, whole) {
  const middle = (min + max) / 2;
  let width = (max - min) * factor;
  if (whole) width = factor < 1 ? Math.max(1, Math.floor(width)) : Math.ceil(width);
  width = Math.min(width, limit);
  let start = middle - width / 2;
  if (whole) start = Math.round(start);
  start = Math.max(0, Math.min(start, limit - width));
  return [start, start + width];
}

// The keys of the chart's focusable container: arrows pan by a tenth of what is shown, + and −
// zoom about the middle, 0 resets. Returns { view } for a key it knows, or null for any other.
// full: { xMax: last point index, yMax: the unzoomed scale maximum }.
export function keyboardZoom(key, view, full) {
  const current = view ?? { xMin: 0, xMax: full.xMax, yMin: 0, yMax: full.yMax };
  const xStep = Math.max(1, Math.round((current.xMax - current.xMin) * PAN_SHARE));
  const yStep = (current.yMax - current.yMin) * PAN_SHARE;
  let next;
  switch (key) {
    case 'ArrowLeft':
      next = { ...current, ...pair('x', shifted(current.xMin, current.xMax, -xStep, full.xMax)) };
      break;
    case 'ArrowRight':
      next = { ...current, ...pair('x', shifted(current.xMin, current.xMax, xStep, full.xMax)) };
      break;
    case 'ArrowUp':
      next = { ...current, ...pair('y', shifted(current.yMin, current.yMax, yStep, full.yMax)) };
      break;
    case 'ArrowDown':
      next = { ...current, ...pair('y', shifted(current.yMin, current.yMax, -yStep, full.yMax)) };
      break;
    case '+':
    case '=':
    case 'Add':
      next = {
        ...pair('x', scaled(current.xMin, current.xMax, ZOOM_IN, full.xMax, true)),
        ...pair('y', scaled(current.yMin, current.yMax, ZOOM_IN, full.yMax, false)),
      };
      break;
    case '-':
    case '−':
    case 'Subtract':
      next = {
        ...pair('x', scaled(current.xMin, current.xMax, 1 / ZOOM_IN, full.xMax, true)),
        ...pair('y', scaled(current.yMin, current.yMax, 1 / ZOOM_IN, full.yMax, false)),
      };
      break;
    case '0':
      return { view: null };
    default:
      return null;
  }
  return { view: normalised(next, full) };
}

function pair(axis, [min, max]) {
  return { [`${axis}Min`]: min, [`${axis}Max`]: max };
}

// The zone bands cut to the concentrations shown, so that every label stays in sight; bands
// wholly outside are left out. bands: the chart's annotations record (zoneBands).
export function bandsInView(bands, view) {
  if (!view) return bands;
  const shown = {};
  for (const [key, band] of Object.entries(bands)) {
    const yMin = Math.max(band.yMin, view.yMin);
    const yMax = Math.min(band.yMax, view.yMax);
    if (yMax > yMin) shown[key] = { ...band, yMin, yMax };
  }
  return shown;
}

const roundedValue = (value) => Math.round(value);

// What a zoom shows, for the chart's text alternative: '' without a zoom.
export function zoomDescription(view, times, t) {
  if (!view) return '';
  return t('models.zoom_shown', {
    from: times[view.xMin] ?? view.xMin,
    to: times[view.xMax] ?? view.xMax,
    low: roundedValue(view.yMin),
    high: roundedValue(view.yMax),
  });
}
