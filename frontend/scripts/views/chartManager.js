// The concentration chart: one curve per switched-on model over the clinical-effect zones of the
// current mode. Chart.js and its annotation plug-in are classic scripts of the document (global
// `Chart`); the plug-in registers itself when it loads.
import { CLINICAL_THRESHOLDS, MODES } from '../engine/pkCore.js';
import { state } from '../state/simulationState.js';
import { t } from '../platform/i18n.js';
import { frameTask } from './frameTask.js';

const CANVAS_ID = 'pkChart';
// Not translated on purpose: the axis titles read the same, in French, in every language.
const Y_TITLE = 'Cp (ng/mL)';
const X_TITLE = 'Temps (minutes)';
// Maximum when nothing above zero is shown (nothing typed, or every model off).
const EMPTY_SCALE_MAX = 50;
// The desktop's wish for less motion (GTK's "enable animations", Windows' "show animations").
const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';

function thresholdsFor(mode) {
  return CLINICAL_THRESHOLDS[mode] ?? CLINICAL_THRESHOLDS[MODES.ESKETAMINE];
}

// ---- Pure parts -------------------------------------------------------------------------------

// The chart's animation option: none at all when the desktop asks for less motion; otherwise
// left unset, so that the library's own default animation applies.
export function chartAnimation(reducedMotion) {
  return reducedMotion ? false : undefined;
}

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

// The zone bands of a mode under a maximum, keyed zone_<position>. Zones starting at or above
// the maximum are left out; the unbounded last zone and any zone crossing the maximum are cut there.
export function zoneBands(mode, yMax, labelFor) {
  const bands = {};
  thresholdsFor(mode).zones.forEach((zone, i) => {
    if (!(zone.min < yMax)) return;
    const top = Number.isFinite(zone.max) ? zone.max : yMax;
    bands[`zone_${i}`] = {
      type: 'box',
      drawTime: 'beforeDraw',
      yMin: zone.min,
      yMax: Math.min(top, yMax),
      backgroundColor: zone.color,
      borderWidth: 0,
      label: {
        display: true,
        content: labelFor(zone.zoneKey),
        color: zone.textHex,
        font: { size: 11, weight: 'bold' },
        position: 'center',
      },
    };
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

// ---- Chart object -----------------------------------------------------------------------------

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

export function initChart() {
  if (state.pkChart) return state.pkChart;
  if (typeof document === 'undefined' || typeof Chart === 'undefined') return null;
  const canvas = document.getElementById(CANVAS_ID);
  if (!canvas) return null;
  const colours = themeColours();
  const reducedMotion = typeof matchMedia === 'function' ? matchMedia(REDUCED_MOTION_QUERY) : null;
  const chart = new Chart(canvas, {
    type: 'line',
    data: { labels: pointLabels(state.timelineInputs), datasets: [] },
    options: {
      animation: chartAnimation(reducedMotion?.matches),
      responsive: true,
      maintainAspectRatio: false,
      scales: {
        y: {
          beginAtZero: true,
          max: thresholdsFor(state.currentMode).maxScale,
          title: { display: true, text: Y_TITLE, color: colours.text },
          grid: { color: colours.grid },
        },
        x: {
          title: { display: true, text: X_TITLE, color: colours.text },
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
  state.pkChart = chart;
  return chart;
}

// Starting an update costs tens of milliseconds at 501 points a curve (Chart.js sets up an
// animation for every point), and its animation only begins at a later frame anyway. So the data
// and options change at once, while the update itself waits until the keystroke has been shown;
// keystrokes typed before then share one update. An update in between (a theme change) takes the
// new data along and ends the wait.
const chartUpdate = frameTask(() => state.pkChart?.update());

export function chartUpdatePending() {
  return chartUpdate.pending();
}

export function updateChartSeries(seriesList, mode) {
  const chart = state.pkChart;
  if (!chart) return;
  const datasets = (seriesList ?? []).map(seriesDataset);
  chart.data.datasets = datasets;
  adjustChartYScale(chart, mode, datasets);
  chartUpdate.schedule();
}

export function relabelChart(timelineInputs) {
  const chart = state.pkChart;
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
  const chart = state.pkChart;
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
