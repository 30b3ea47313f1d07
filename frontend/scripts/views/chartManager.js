// The concentration chart: one curve per switched-on model over the clinical-effect zones of the
// current mode. Chart.js and its annotation plug-in are classic scripts of the document (global
// `Chart`); the plug-in registers itself when it loads.
import { thresholdsOf } from '../engine/pkCore.js';
import { AXIS_TITLES, chartDescription, pointLabels, scaleMaximum, seriesDataset, seriesPeak, zoneBands } from '../format/chartConfig.js';
import { state } from '../state/simulationState.js';
import { t } from '../platform/i18n.js';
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

function themeColours() {
  if (typeof document === 'undefined' || typeof getComputedStyle !== 'function') {
    return { grid: '', text: '', legend: '' };
  }
  const style = getComputedStyle(document.documentElement);
  return {
    grid: style.getPropertyValue('--chart-grid').trim(),
    text: style.getPropertyValue('--chart-text').trim(),
    legend: style.getPropertyValue('--chart-legend').trim(),
  };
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

export function currentChart() {
  return chart;
}

export function initChart() {
  if (typeof document === 'undefined' || typeof Chart === 'undefined') return null;
  const canvas = byId(CANVAS_ID);
  if (!canvas) return null;
  if (chart && chartCanvas === canvas) return chart;
  const colours = themeColours();
  const reducedMotion = typeof matchMedia === 'function' ? matchMedia(REDUCED_MOTION_QUERY) : null;
  chart = new Chart(canvas, {
    type: 'line',
    plugins: [layoutNotice],
    data: { labels: pointLabels(state.timelineInputs), datasets: [] },
    options: {
      animation: chartAnimation(reducedMotion?.matches),
      responsive: true,
      maintainAspectRatio: false,
      scales: {
        y: {
          beginAtZero: true,
          max: thresholdsOf(state.currentMode).maxScale,
          title: { display: true, text: AXIS_TITLES.y, color: colours.text },
          grid: { color: colours.grid },
        },
        x: {
          title: { display: true, text: AXIS_TITLES.x, color: colours.text },
          grid: { color: colours.grid },
        },
      },
      plugins: {
        legend: { labels: { color: colours.legend } },
        annotation: { annotations: {} },
      },
    },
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
  chart.options.plugins.annotation.annotations = zoneBands(mode, currentYMax, zoneLabel);
}

export function refreshChartTheme() {
  if (!chart) return;
  const colours = themeColours();
  const { x, y } = chart.options.scales;
  y.title.color = colours.text;
  y.grid.color = colours.grid;
  x.title.color = colours.text;
  x.grid.color = colours.grid;
  chart.options.plugins.legend.labels.color = colours.legend;
  updateChartAnnotations(chart, state.currentMode, y.max);
  chartUpdate.cancel();
  chart.update();
}
