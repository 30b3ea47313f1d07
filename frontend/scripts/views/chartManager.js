// The concentration chart: one curve per switched-on model over the clinical-effect zones of the
// current mode. Chart.js and its annotation plug-in are classic scripts of the document (global
// `Chart`); the plug-in registers itself when it loads.
import { thresholdsOf } from '../engine/pkCore.js';
import { AXIS_TITLES, chartDescription, pointLabels, scaleMaximum, seriesDataset, seriesPeak, zoneBands } from '../format/chartConfig.js';
import { state } from '../state/simulationState.js';
import { t } from '../platform/i18n.js';
import { textScale } from '../platform/textSize.js';
import { frameTask } from './frameTask.js';
import { byId } from '../platform/controls.js';

const CANVAS_ID = 'pkChart';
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

// The theme's colours for the chart, from the style sheet. A token the theme leaves unset reads
// as '' and leaves the chart library's default (ticks, tooltip) or the zone's own colour.
function themeColours() {
  if (typeof document === 'undefined' || typeof getComputedStyle !== 'function') {
    return { grid: '', text: '', legend: '', tick: '', tooltip: { bg: '', text: '', border: '' }, zones: {}, zoneLabel: '' };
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
  };
}

// The theme's colours and the text size, as the chart's options; set at start and again at
// every change of either.
let look = { zones: {}, label: '', scale: 1 };

function applyLook(options) {
  const colours = themeColours();
  const scale = textScale();
  const font = { size: CHART_FONT_SIZE * scale };
  look = { zones: colours.zones, label: colours.zoneLabel, scale };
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

// The chart on screen, made once for its canvas.
let chart = null;
let chartCanvas = null;

export function currentChart() {
  return chart;
}

export function initChart() {
  if (typeof document === 'undefined' || typeof Chart === 'undefined') return null;
  const canvas = byId(CANVAS_ID);
  if (!canvas) return null;
  if (chart && chartCanvas === canvas) return chart;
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
      annotation: { annotations: {} },
    },
  };
  applyLook(options);
  chart = new Chart(canvas, {
    type: 'line',
    data: { labels: pointLabels(state.timelineInputs), datasets: [] },
    options,
  });
  // The preference can change while the window is open; the next update follows it.
  reducedMotion?.addEventListener?.('change', (event) => {
    chart.options.animation = chartAnimation(event.matches);
  });
  chartCanvas = canvas;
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

export function updateChartSeries(seriesList, mode) {
  // The text alternative follows every update, in the current language.
  chartCanvas?.setAttribute?.('aria-label', chartDescription(seriesList, t));
  if (!chart) return;
  const datasets = (seriesList ?? []).map(seriesDataset);
  chart.data.datasets = datasets;
  adjustChartYScale(chart, mode, datasets);
  chartUpdate.schedule();
}

export function relabelChart(timelineInputs) {
  if (!chart) return;
  chart.data.labels = pointLabels(timelineInputs);
}

export function adjustChartYScale(chart, mode, datasets) {
  if (!chart) return;
  const max = scaleMaximum(seriesPeak(datasets));
  chart.options.scales.y.max = max;
  updateChartAnnotations(chart, mode, max);
}

export function updateChartAnnotations(chart, mode, currentYMax) {
  if (!chart) return;
  chart.options.plugins.annotation.annotations = zoneBands(mode, currentYMax, zoneLabel, look);
}

// A theme or text-size change: colours and sizes at once, with the data as they are.
export function refreshChartTheme() {
  if (!chart) return;
  applyLook(chart.options);
  updateChartAnnotations(chart, state.currentMode, chart.options.scales.y.max);
  chartUpdate.cancel();
  chart.update();
}
