// What the dose strip under the concentration chart draws, as the chart library's settings: each
// bolus as a bar in mg and the infusion rate in the current unit as a step line, on the same time
// points as the concentration chart. The screen's strip and the printed one are built here.
import { pointLabels } from './chartConfig.js';

export const BOLUS_AXIS = 'yBolus';
export const RATE_AXIS = 'yRate';
export const BOLUS_DATASET = 0;
export const RATE_DATASET = 1;
export const REFERENCE_BOLUS_DATASET = 2;
export const REFERENCE_RATE_DATASET = 3;

// What a dose that doses nothing is drawn as: no bar, a rate on the zero line. Negative entries
// stay in the table as typed, but the solver gives them no dose, and neither does the strip.
const bolusBar = (mg) => (typeof mg === 'number' && mg > 0 ? mg : null);
const drawnRate = (rate) => (typeof rate === 'number' && rate > 0 ? rate : 0);

// The rate acting over the interval that ends at point i is the one in force at i: the solver
// doses the interval from time(i-1) to time(i) at the rate of time(i). Chart.js's 'after' step
// rises or falls at time(i-1) and holds point i's value up to time(i), which is exactly that
// rule ('before' would hold point i-1's value there, one interval late).
export const RATE_STEP = 'after';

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
  return runsOf(times, rates);
}

function runsOf(times, rates) {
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

// The strip's text alternative: every bolus and every infused interval, in the current language,
// then a reference's (as the state shows it), if there is one.
export function doseDescription(timeline, unit, t, reference = null) {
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
  return [...parts, ...referenceDescription(timeline, unit, t, reference)].join(' ');
}

// A reference's doses read out after the plan's own, under the reference's name. A mean rate
// over a finer grid's interval is read to three decimals.
function referenceDescription(timeline, unit, t, reference) {
  if (!reference?.doses) return [];
  const times = doseSeries(timeline).times;
  const { boluses, rates } = reference.doses;
  const parts = [t('models.reference_legend', { name: reference.label, model: t('models.dose_chart_label') })];
  boluses.forEach((mg, i) => {
    if (mg !== null && times[i] !== undefined) parts.push(t('models.dose_bolus_at', { mg, time: times[i] }));
  });
  const unitText = t(`units.${unit}`);
  for (const { from, to, rate } of runsOf(times, rates)) {
    parts.push(t('models.dose_infusion_run', { rate: Math.round(rate * 1000) / 1000, unit: unitText, from, to }));
  }
  if (parts.length === 1) parts.push(t('models.dose_none'));
  return parts;
}

// The tooltip of time point i: its time, its bolus and the rate of the interval that ends there
// (the rate the grid shows at that point), with that interval named. The first point ends no
// interval: its tooltip gives its bolus alone.
export function doseTooltipLines(timeline, unit, i, t) {
  const { times, boluses, rates } = doseSeries(timeline);
  const lines = [t('models.dose_tooltip_bolus', { mg: boluses[i] ?? 0 })];
  if (i > 0 && i < times.length) {
    lines.push(t('models.dose_tooltip_rate_interval', { rate: rates[i] ?? 0, unit: t(`units.${unit}`), from: times[i - 1], to: times[i] }));
  }
  return lines;
}

// A reference plan's doses as outlines beside the current plan's filled ones: its boluses as
// empty bars, its rate as a dotted step line without dots. reference: { label, doses:
// { boluses, rates } } on the current time points (referenceDoses), or null.
function referenceDatasets(reference, unit, colours, t) {
  if (!reference?.doses) return [];
  const name = (what) => t('models.reference_legend', { name: reference.label, model: what });
  return [
    {
      type: 'bar',
      label: name(t('models.dose_bolus')),
      data: reference.doses.boluses,
      yAxisID: BOLUS_AXIS,
      backgroundColor: 'transparent',
      borderColor: colours.bolus,
      borderWidth: 2,
      borderSkipped: false,
      // On its own time, over the plan's bar when both give one then, never beside it.
      grouped: false,
      maxBarThickness: 10,
      clip: { left: false, right: false, top: 0, bottom: 0 },
      order: 2,
    },
    {
      type: 'line',
      label: name(t('models.dose_rate', { unit: t(`units.${unit}`) })),
      data: reference.doses.rates,
      yAxisID: RATE_AXIS,
      stepped: RATE_STEP,
      borderColor: colours.rate,
      backgroundColor: 'transparent',
      borderWidth: 2,
      borderDash: [2, 3],
      pointRadius: 0,
      pointHoverRadius: 0,
      fill: false,
      order: 0,
    },
  ];
}

// The chart library's settings. colours: { bolus, rate, rateCarried, grid, text, legend };
// axisWidths(chart): { left, right } in CSS pixels, the widths the concentration chart leaves beside its
// plotting area, so that both plotting areas start and end at the same pixels (null: own widths);
// timeRange: { min, max } point indices of a zoomed concentration chart, null for every point;
// fontSize: the texts' size in CSS pixels (the chosen text size), unset for the library's own;
// reference: a reference plan as the state shows it (its label and doses), drawn as outlines.
export function doseStripConfig({ timeline, unit, colours, t, axisWidths = () => null, timeRange = null, fontSize, devicePixelRatio, responsive = true, reference = null }) {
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
          stepped: RATE_STEP,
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
        ...referenceDatasets(reference, unit, colours, t),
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
