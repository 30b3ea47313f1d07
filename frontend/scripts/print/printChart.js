// The chart as printed: the same curves, scale and labelled zone bands as the screen's chart,
// drawn once by a chart of its own at print resolution in a light palette, whatever the theme.
// The screen's chart, its colours and its animation are left alone.
import { AXIS_TITLES, pointLabels, scaleMaximum, seriesDataset, seriesPeak, zoneBands } from '../format/chartConfig.js';
import { doseStripConfig } from '../format/doseStripConfig.js';
import { MODEL_SERIES } from '../state/simulationState.js';

// CSS pixels of the drawing, about the width of a landscape page inside its margins, and the
// pixels per CSS pixel: some 280 dots per inch on paper.
export const PRINT_CHART_WIDTH = 1000;
export const PRINT_CHART_HEIGHT = 480;
export const PRINT_CHART_SCALE = 3;
export const PRINT_STRIP_HEIGHT = 130;

// The light theme's chart colours: paper is white.
const PAPER_COLOURS = Object.freeze({ grid: 'rgba(51, 65, 85, 0.4)', text: '#334155', legend: '#0f172a' });
const PAPER_DOSE_COLOURS = Object.freeze({ ...PAPER_COLOURS, bolus: '#d97706', rate: '#0e7490', rateCarried: 'rgba(14, 116, 144, 0.5)' });

// The chart library's settings for the printed chart.
export function printChartConfig({ simulationData, timelineInputs, mode, labelFor }) {
  const datasets = MODEL_SERIES.filter(({ key }) => Array.isArray(simulationData?.[key])).map(({ key, model }) =>
    seriesDataset({ model, points: simulationData[key] }),
  );
  const max = scaleMaximum(seriesPeak(datasets));
  return {
    type: 'line',
    data: { labels: pointLabels(timelineInputs), datasets },
    options: {
      animation: false,
      responsive: false,
      devicePixelRatio: PRINT_CHART_SCALE,
      events: [],
      scales: {
        y: {
          beginAtZero: true,
          max,
          title: { display: true, text: AXIS_TITLES.y, color: PAPER_COLOURS.text },
          grid: { color: PAPER_COLOURS.grid },
          ticks: { color: PAPER_COLOURS.text },
        },
        x: {
          title: { display: true, text: AXIS_TITLES.x, color: PAPER_COLOURS.text },
          grid: { color: PAPER_COLOURS.grid },
          ticks: { color: PAPER_COLOURS.text },
        },
      },
      plugins: {
        legend: { labels: { color: PAPER_COLOURS.legend } },
        tooltip: { enabled: false },
        annotation: { annotations: zoneBands(mode, max, labelFor) },
      },
    },
  };
}

// Draws a chart of `config` into `target` (a canvas of the report), synchronously, so that a
// print started right after sees it. The drawing chart lives on a canvas outside the document and
// is gone again afterwards. Returns the widths left and right of its plotting area.
function drawOnPaper(target, config, height) {
  const scratch = document.createElement('canvas');
  scratch.width = PRINT_CHART_WIDTH;
  scratch.height = height;
  const chart = new Chart(scratch, config);
  try {
    target.width = scratch.width;
    target.height = scratch.height;
    const context = target.getContext('2d');
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, target.width, target.height);
    context.drawImage(scratch, 0, 0);
    return { left: chart.chartArea.left, right: chart.width - chart.chartArea.right };
  } finally {
    chart.destroy();
  }
}

// The printed concentration chart; the margins of its plotting area, or null without a chart.
export function drawPrintChart(target, chartInput) {
  if (typeof Chart === 'undefined' || !target) return null;
  return drawOnPaper(target, printChartConfig(chartInput), PRINT_CHART_HEIGHT);
}

// The settings of the printed dose strip: the screen's, in the paper palette, its plotting area
// held to the printed chart's margins.
export function printDoseStripConfig({ timeline, unit, t, margins }) {
  const config = doseStripConfig({
    timeline,
    unit,
    colours: PAPER_DOSE_COLOURS,
    t,
    axisWidths: () => margins ?? null,
    devicePixelRatio: PRINT_CHART_SCALE,
    responsive: false,
  });
  config.options.events = [];
  config.options.plugins.tooltip = { enabled: false };
  return config;
}

// The dose strip under the printed chart, at the same width, so that a time point falls at the
// same x on paper too.
export function drawPrintDoseStrip(target, stripInput) {
  if (typeof Chart === 'undefined' || !target) return false;
  drawOnPaper(target, printDoseStripConfig(stripInput), PRINT_STRIP_HEIGHT);
  return true;
}
