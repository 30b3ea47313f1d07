// The concentration chart: one curve per switched-on model over the clinical-effect zones of the
// current mode, with a zoom into a time and concentration range (a drag across it, or the keys of
// its focusable container). Chart.js and its annotation and zoom plug-ins are classic scripts of
// the document (global `Chart`); the plug-ins register themselves when they load.
import { thresholdsOf } from '../engine/pkCore.js';
import {
  AXIS_TITLES,
  chartDescription,
  pointLabels,
  referenceDataset,
  scaleMaximum,
  seriesDataset,
  seriesPeak,
  zoneBandAnimations,
  zoneBands,
} from '../format/chartConfig.js';
import { bandsInView, keyboardZoom, viewFromScales, zoomDescription, zoomPluginOptions } from '../format/chartZoom.js';
import { state } from '../state/simulationState.js';
import { t } from '../platform/i18n.js';
import { textScale } from '../platform/textSize.js';
import { frameTask } from './frameTask.js';
import { shareDatasetAnimations } from './chartAnimations.js';
import { byId } from '../platform/controls.js';

const CANVAS_ID = 'pkChart';
const ZOOM_AREA_ID = 'chartZoomArea';
const RESET_ZOOM_ID = 'btnResetZoom';
const ZOOM_STATUS_ID = 'chartZoomStatus';
// The drag box, in the amber of the window's focus rings.
const DRAG_BOX = Object.freeze({ fill: 'rgba(245, 158, 11, 0.15)', border: 'rgba(245, 158, 11, 0.8)' });
// The desktop's wish for less motion (GTK's "enable animations", Windows' "show animations").
const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';

// The chart's animation option: none at all when the desktop asks for less motion; otherwise
// left unset, so that the library's own default animation applies.
export function chartAnimation(reducedMotion) {
  return reducedMotion ? false : undefined;
}

function zoneLabel(zoneKey) {
  return t(`zones.${zoneKey}`);
}

const ZONE_KEYS = thresholdsOf().zones.map((zone) => zone.zoneKey);
// The chart library's own size for its texts, in pixels at the normal text size.
const CHART_FONT_SIZE = 12;

// The size of the charts' texts at the chosen text size, in CSS pixels.
export function chartFontSize() {
  return CHART_FONT_SIZE * textScale();
}

// The theme's colours for the chart, from the style sheet. A token the theme leaves unset reads
// as '' and leaves the chart library's default (ticks, tooltip) or the zone's own colour.
function themeColours() {
  if (typeof document === 'undefined' || typeof getComputedStyle !== 'function') {
    return { grid: '', text: '', legend: '', tick: '', tooltip: { bg: '', text: '', border: '' }, zones: {}, zoneLabel: '', halo: '' };
  }
  const style = getComputedStyle(document.documentElement);
  const token = (name) => style.getPropertyValue(`--${name}`).trim();
  const zones = {};
  for (const key of ZONE_KEYS) zones[key] = { fill: token(`zone-${key}-fill`), edge: token(`zone-${key}-edge`) };
  return {
    grid: token('chart-grid'),
    text: token('chart-text'),
    legend: token('chart-legend'),
    tick: token('chart-tick'),
    tooltip: { bg: token('chart-tooltip-bg'), text: token('chart-tooltip-text'), border: token('chart-tooltip-border') },
    zones,
    zoneLabel: token('zone-label'),
    halo: token('surface-2'),
  };
}

// The theme's colours and the text size, as the chart's options; set at start and again at
// every change of either.
let look = { zones: {}, label: '', scale: 1 };
let haloColour = '';

function applyLook(options) {
  const colours = themeColours();
  const scale = textScale();
  const font = { size: chartFontSize() };
  look = { zones: colours.zones, label: colours.zoneLabel, scale };
  haloColour = colours.halo;
  for (const axis of [options.scales.x, options.scales.y]) {
    axis.ticks ??= {};
    axis.title.color = colours.text;
    axis.title.font = { ...font };
    axis.grid.color = colours.grid;
    axis.ticks.color = colours.tick || undefined;
    axis.ticks.font = { ...font };
  }
  options.plugins.tooltip ??= {};
  const { legend, tooltip } = options.plugins;
  legend.labels.color = colours.legend;
  legend.labels.font = { ...font };
  tooltip.backgroundColor = colours.tooltip.bg || undefined;
  tooltip.titleColor = colours.tooltip.text || undefined;
  tooltip.bodyColor = colours.tooltip.text || undefined;
  tooltip.borderColor = colours.tooltip.border || undefined;
  tooltip.borderWidth = colours.tooltip.border ? 1 : 0;
  tooltip.titleFont = { ...font, weight: 'bold' };
  tooltip.bodyFont = { ...font };
}

// The page's own fonts (the style sheet's one list) for every chart: this one, the dose strip and
// paper. The library's default list names fonts missing on Linux, and WebKit looks each one up
// before it falls back.
function useDocumentFonts(library, element) {
  const family = typeof getComputedStyle === 'function' ? getComputedStyle(element).fontFamily : '';
  if (family && library.defaults?.font) library.defaults.font.family = family;
}

// The chart on screen, made once for its canvas.
let chart = null;
let chartCanvas = null;

// Views drawn against the chart's plotting area (the dose strip) hear of each new layout.
const layoutListeners = [];
export function onChartLayout(listener) {
  if (typeof listener === 'function') layoutListeners.push(listener);
}
const layoutNotice = { id: 'layoutNotice', afterLayout: (laidOut) => layoutListeners.forEach((listener) => listener(laidOut)) };

// A reference plan's dashed curves are drawn over a halo in the card's own colour, so that they
// read on every zone band in every theme.
const referenceHalo = {
  id: 'referenceHalo',
  beforeDatasetDraw(target, { index }) {
    if (!target.data.datasets[index]?.reference || !haloColour) return;
    target.ctx.save();
    target.ctx.shadowColor = haloColour;
    target.ctx.shadowBlur = 4;
  },
  afterDatasetDraw(target, { index }) {
    if (target.data.datasets[index]?.reference && haloColour) target.ctx.restore();
  },
};

// The zoom in force (format/chartZoom.js), null without one, and the scale maximum the chart's own
// rule gives the curves, which a zoom never changes and a reset returns to.
let zoomView = null;
let fullYMax = null;
// What the text alternative last described, so that a zoom can say it again with its range.
let describedSeries = [];

export function currentZoom() {
  return zoomView;
}

export function currentChart() {
  return chart;
}

export function initChart() {
  if (typeof document === 'undefined' || typeof Chart === 'undefined') return null;
  const canvas = byId(CANVAS_ID);
  if (!canvas) return null;
  if (chart && chartCanvas === canvas) return chart;
  shareDatasetAnimations(Chart);
  useDocumentFonts(Chart, canvas);
  const reducedMotion = typeof matchMedia === 'function' ? matchMedia(REDUCED_MOTION_QUERY) : null;
  const options = {
    animation: chartAnimation(reducedMotion?.matches),
    responsive: true,
    maintainAspectRatio: false,
    scales: {
      y: {
        beginAtZero: true,
        max: thresholdsOf(state.currentMode).maxScale,
        title: { display: true, text: AXIS_TITLES.y },
        grid: {},
        ticks: {},
      },
      x: {
        title: { display: true, text: AXIS_TITLES.x },
        grid: {},
        ticks: {},
      },
    },
    plugins: {
      legend: { labels: {} },
      tooltip: {},
      annotation: { animations: zoneBandAnimations(), annotations: {} },
      zoom: zoomPluginOptions({ onZoomComplete: ({ chart: dragged }) => zoomDragged(dragged), colours: DRAG_BOX }),
    },
  };
  applyLook(options);
  chart = new Chart(canvas, {
    type: 'line',
    plugins: [layoutNotice, referenceHalo],
    data: { labels: pointLabels(state.timelineInputs), datasets: [] },
    options,
  });
  // The preference can change while the window is open; the next update follows it.
  reducedMotion?.addEventListener?.('change', (event) => {
    chart.options.animation = chartAnimation(event.matches);
  });
  chartCanvas = canvas;
  fullYMax = chart.options.scales.y.max;
  attachZoomControls();
  return chart;
}

// Starting an update costs tens of milliseconds at 501 points a curve (Chart.js sets up an
// animation for every point), and its animation only begins at a later frame anyway. So the data
// and options change at once, while the update itself waits until the keystroke has been shown;
// keystrokes typed before then share one update. An update in between (a theme change) takes the
// new data along and ends the wait.
const chartUpdate = frameTask(() => chart?.update());

export function chartUpdatePending() {
  return chartUpdate.pending();
}

// Start-up's first curves are drawn at once and whole, so that the first frame after start-up
// shows them: only a keystroke's update waits for the frame that echoes it, and only an edit's
// curves move from the old ones (an animation here grew them from the axis over the first second,
// and set one up for every point first).
export function drawChartNow() {
  if (!chart || !chartUpdate.pending()) return;
  chartUpdate.cancel();
  chart.update('none');
}

function describeChart() {
  const zoomText = zoomDescription(zoomView, state.timelineInputs.map((entry) => entry.time), t);
  const text = chartDescription([...describedSeries, ...describedReference], t);
  chartCanvas?.setAttribute?.('aria-label', zoomText ? `${text} ${zoomText}` : text);
}

export function updateChartSeries(seriesList, mode) {
  // The text alternative follows every update, in the current language.
  describedSeries = seriesList ?? [];
  describeChart();
  if (!chart) return;
  ownDatasets = (seriesList ?? []).map(seriesDataset);
  showDatasets(mode);
}

// The current plan's curves and, after them, a reference plan's; the scale takes in both.
let ownDatasets = [];
let referenceDatasets = [];
let describedReference = [];

function showDatasets(mode) {
  const datasets = [...ownDatasets, ...referenceDatasets];
  chart.data.datasets = datasets;
  adjustChartYScale(chart, mode, datasets);
  chartUpdate.schedule();
}

// shown: the state's reference as drawn ({ label, series }) or null. Called after each update's
// own curves, so that both are drawn in the same frame.
export function showReferenceCurves(shown) {
  // Without a reference, before or after, the update's own curves are already in place.
  if (!shown && referenceDatasets.length === 0) return;
  // Each curve named as in the legend, in the chart's text alternative too.
  describedReference = (shown?.series ?? []).map(({ model, points }) => ({
    model: { ...model, name: t('models.reference_legend', { name: shown.label, model: model.name }) },
    points,
  }));
  describeChart();
  referenceDatasets = describedReference.map(({ model, points }) => referenceDataset({ model, points }, model.name));
  if (chart) showDatasets(state.currentMode);
}

// New time points (another resolution) end a zoom: its range named points that are gone.
export function relabelChart(timelineInputs) {
  if (!chart) return;
  chart.data.labels = pointLabels(timelineInputs);
  if (zoomView) setZoom(null);
}

// While zoomed, an edit keeps the range shown; the maximum the curves call for is kept for the reset.
export function adjustChartYScale(target, mode, datasets) {
  if (!target) return;
  const max = scaleMaximum(seriesPeak(datasets));
  if (target === chart) fullYMax = max;
  if (!(target === chart && zoomView)) target.options.scales.y.max = max;
  updateChartAnnotations(target, mode, max);
}

export function updateChartAnnotations(target, mode, currentYMax) {
  if (!target) return;
  const bands = zoneBands(mode, currentYMax, zoneLabel, look);
  target.options.plugins.annotation.annotations = target === chart ? bandsInView(bands, zoomView) : bands;
}

function fullRange() {
  return { xMax: Math.max(0, (chart?.data?.labels?.length ?? 1) - 1), yMax: fullYMax };
}

// Puts a zoom (or none) into the chart's options, bands, text alternative and reset button; the
// caller updates the chart.
function setZoom(view) {
  zoomView = view;
  const { x, y } = chart.options.scales;
  if (view) {
    x.min = view.xMin;
    x.max = view.xMax;
    y.min = view.yMin;
    y.max = view.yMax;
  } else {
    delete x.min;
    delete x.max;
    delete y.min;
    y.max = fullYMax;
  }
  updateChartAnnotations(chart, state.currentMode, fullYMax);
  const reset = byId(RESET_ZOOM_ID);
  if (reset) reset.hidden = !view;
  describeChart();
}

function applyZoom(view, { announce = false } = {}) {
  if (!chart) return;
  setZoom(view);
  if (announce) {
    const status = byId(ZOOM_STATUS_ID);
    if (status) status.textContent = view ? zoomDescription(view, state.timelineInputs.map((entry) => entry.time), t) : t('models.zoom_none');
  }
  chartUpdate.cancel();
  chart.update('none');
}

// The library has zoomed to the dragged box: its axis limits become the zoom in force.
function zoomDragged(dragged) {
  if (dragged !== chart) return;
  const { x, y } = chart.scales;
  applyZoom(viewFromScales({ xMin: x.min, xMax: x.max, yMin: y.min, yMax: y.max }, fullRange()));
}

export function resetChartZoom() {
  applyZoom(null, { announce: true });
}

// Arrows pan, + and − zoom, 0 resets, in the chart's focusable container; with Ctrl, Alt or the
// system key a key is left to the page (whose zoom keys stay off).
function onZoomKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const move = keyboardZoom(event.key, zoomView, fullRange());
  if (!move) return;
  event.preventDefault();
  applyZoom(move.view, { announce: true });
}

function attachZoomControls() {
  byId(ZOOM_AREA_ID)?.addEventListener?.('keydown', onZoomKey);
  byId(RESET_ZOOM_ID)?.addEventListener?.('click', () => {
    resetChartZoom();
    // The button goes with the zoom; the focus stays with the chart.
    byId(ZOOM_AREA_ID)?.focus?.();
  });
}

// A theme or text-size change: colours and sizes at once, with the data as they are.
export function refreshChartTheme() {
  if (!chart) return;
  applyLook(chart.options);
  updateChartAnnotations(chart, state.currentMode, zoomView ? fullYMax : chart.options.scales.y.max);
  chartUpdate.cancel();
  chart.update();
}
