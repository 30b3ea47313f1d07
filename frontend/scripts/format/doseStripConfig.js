// What the dose strip under the concentration chart draws, as the chart library's settings: each
// bolus as a bar in mg and the infusion rate in the current unit as a step line, on the same time
// points as the concentration chart. The screen's strip and the printed one are built here.
import { pointLabels } from './chartConfig.js';

export const BOLUS_AXIS = 'yBolus';
export const RATE_AXIS = 'yRate';
export const BOLUS_DATASET = 0;
export const RATE_DATASET = 1;

// What a dose that doses nothing is drawn as: no bar, a rate on the zero line. Negative entries
// stay in the table as typed, but the solver gives them no dose, and neither does the strip.
const bolusBar = (mg) => (typeof mg === 'number' && mg > 0 ? mg : null);
const drawnRate = (rate) => (typeof rate === 'number' && rate > 0 ? rate : 0);

// The rate acting over the interval that ends at point i is the one in force at i: the solver
// doses the interval from time(i-1) to time(i) at the rate of time(i). Chart.js's 'before' step
// draws the segment ending at a point at that point's value, which is exactly that rule.
export function doseSeries(timeline) {
  const events = Array.isArray(timeline) ? timeline : [];
  return {
    times: events.map((e) => e.time),
    boluses: events.map((e) => bolusBar(e.bolusMg)),
    rates: events.map((e) => drawnRate(e.infusionRate)),
    explicit: events.map((e) => Boolean(e.isExplicit)),
  };
}

// The intervals infused, each as { from, to, rate } (minutes, rate in the current unit), runs of
// one rate joined: what the text alternative reads out.
export function infusionRuns(timeline) {
  const { times, rates } = doseSeries(timeline);
  const runs = [];
  for (let i = 1; i < times.length; i++) {
    const rate = rates[i];
    if (!(rate > 0)) continue;
    const last = runs[runs.length - 1];
    if (last && last.to === times[i - 1] && last.rate === rate) last.to = times[i];
    else runs.push({ from: times[i - 1], to: times[i], rate });
  }
  return runs;
}

// The strip's text alternative: every bolus and every infused interval, in the current language.
export function doseDescription(timeline, unit, t) {
  const parts = [t('models.dose_chart_label')];
  const unitText = t(`units.${unit}`);
  const { times, boluses } = doseSeries(timeline);
  const runs = infusionRuns(timeline);
  boluses.forEach((mg, i) => {
    if (mg !== null) parts.push(t('models.dose_bolus_at', { mg: mg, time: times[i] }));
  });
  for (const { from, to, rate } of runs) {
    parts.push(t('models.dose_infusion_run', { rate: rate, unit: unitText, from, to }));
  }
  if (parts.length === 1) parts.push(t('models.dose_none'));
  return parts.join(' ');
}

// The tooltip of time point i: its time, its bolus and the rate of the interval that ends there
// (the rate the grid shows at that point).
export function doseTooltipLines(timeline, unit, i, t) {
  const { boluses, rates } = doseSeries(timeline);
  return [
    t('models.dose_tooltip_bolus', { mg: boluses[i] ?? 0 }),
    t('models.dose_tooltip_rate', { rate: rates[i] ?? 0, unit: t(`units.${unit}`) }),
  ];
}

// The chart library's settings. colours: { bolus, rate, rateCarried, grid, text, legend };
// axisWidths(chart): { left, right } in CSS pixels, the widths the concentration chart leaves beside its
// plotting area, so that both plotting areas start and end at the same pixels (null: own widths);
// timeRange: { min, max } point indices of a zoomed concentration chart, null for every point;
// fontSize: the texts' size in CSS pixels (the chosen text size), unset for the library's own.
export function doseStripConfig({ timeline, unit, colours, t, axisWidths = () => null, timeRange = null, fontSize, devicePixelRatio, responsive = true }) {
  const series = doseSeries(timeline);
  const font = fontSize ? { font: { size: fontSize } } : {};
  const carried = (ctx) => !series.explicit[ctx.p1DataIndex];
  const fitTo = (side) => (scale) => {
    const widths = axisWidths(scale.chart);
    if (widths && Number.isFinite(widths[side])) scale.width = Math.max(0, widths[side]);
  };
  return {
    type: 'bar',
    data: {
      labels: pointLabels(timeline),
      datasets: [
        {
          type: 'bar',
          label: t('models.dose_bolus'),
          data: series.boluses,
          yAxisID: BOLUS_AXIS,
          backgroundColor: colours.bolus,
          borderWidth: 0,
          maxBarThickness: 10,
          // A bolus at the first or last time point keeps its whole bar.
          clip: { left: false, right: false, top: 0, bottom: 0 },
          order: 2,
        },
        {
          type: 'line',
          label: t('models.dose_rate', { unit: t(`units.${unit}`) }),
          data: series.rates,
          yAxisID: RATE_AXIS,
          stepped: 'before',
          borderColor: colours.rate,
          backgroundColor: colours.rate,
          borderWidth: 2,
          // A dot where a rate was typed; the intervals a rate only carries into are dashed and paler.
          pointRadius: series.explicit.map((e) => (e ? 3 : 0)),
          pointHoverRadius: 4,
          fill: false,
          segment: {
            borderColor: (ctx) => (carried(ctx) ? colours.rateCarried : undefined),
            borderDash: (ctx) => (carried(ctx) ? [5, 4] : undefined),
          },
          order: 1,
        },
      ],
    },
    options: {
      animation: false,
      responsive,
      maintainAspectRatio: false,
      ...(devicePixelRatio ? { devicePixelRatio } : {}),
      layout: { padding: 0 },
      interaction: { mode: 'index', intersect: false },
      scales: {
        x: {
          offset: false,
          ...(timeRange ? { min: timeRange.min, max: timeRange.max } : {}),
          grid: { color: colours.grid },
          ticks: { color: colours.text, ...font },
        },
        [BOLUS_AXIS]: {
          position: 'left',
          beginAtZero: true,
          grace: '10%',
          grid: { color: colours.grid },
          ticks: { color: colours.bolus, maxTicksLimit: 4, ...font },
          afterFit: fitTo('left'),
        },
        [RATE_AXIS]: {
          position: 'right',
          beginAtZero: true,
          grace: '10%',
          grid: { drawOnChartArea: false },
          // Inside the plotting area: the concentration chart leaves hardly any room on its right.
          ticks: { color: colours.rate, maxTicksLimit: 4, mirror: true, ...font },
          afterFit: fitTo('right'),
        },
      },
      plugins: {
        legend: { labels: { color: colours.legend, boxHeight: 8, ...font } },
        annotation: { annotations: {} },
        tooltip: {
          filter: (item) => item.datasetIndex === RATE_DATASET,
          callbacks: {
            title: (items) => (items.length ? `${series.times[items[0].dataIndex]} min` : ''),
            label: (item) => doseTooltipLines(timeline, unit, item.dataIndex, t),
          },
        },
      },
    },
  };
}
