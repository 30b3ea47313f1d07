// The printed report: header facts, the chart drawn for paper, the zones, the entries with the
// models' concentrations, the readouts, the models' references and the whole control table with
// its header row on every page. It lives in #printReport, which only print media shows; it is
// rebuilt just before each print (the Print button, Ctrl+P, or any other print of the page), so
// the screen never changes.
import { MODEL_KEYS } from '../engine/pkCore.js';
import { state, effectiveWeight, effectiveUnit, lastComputation } from '../state/simulationState.js';
import { afterLastDoseHeadings, readoutNames, readoutTable, referenceColumnName } from '../format/readoutTable.js';
import { zoneRangeText } from '../format/figureFormat.js';
import { t } from '../platform/i18n.js';
import { MODEL_SOURCES } from '../engine/modelSources.js';
import { drawPrintChart, drawPrintDoseStrip } from './printChart.js';
import { entryRows, reportFacts, tablePages, versionText, zoneLegend, PRODUCT_NAME } from './printEntries.js';
import { tableRows } from '../format/tableRows.js';
import { byId, patientNameText } from '../platform/controls.js';
import { isPrintShortcut } from './printShortcut.js';

const REPORT_ID = 'printReport';
const TABLE_HEADER_KEYS = Object.freeze([
  'table.col_time',
  'table.col_bolus',
  'table.col_infusion',
  ...MODEL_KEYS.map((key) => `table.col_${key}`),
]);


function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function header() {
  const head = element('header', 'print-header');
  const title = element('h1', 'print-title');
  title.append(element('span', 'print-product', PRODUCT_NAME), ' ', element('span', 'print-version', versionText()));
  head.append(title, element('p', 'print-subtitle', t('print.report_title')));
  const facts = element('dl', 'print-facts');
  const name = patientNameText();
  for (const [label, value] of reportFacts(
    {
      name,
      weightKg: effectiveWeight(),
      mode: state.currentMode,
      unit: effectiveUnit(),
      timerMin: state.timerMin,
      timespanCount: state.timespanCount,
      printedAt: new Date(),
    },
    t,
  )) {
    const pair = element('div', 'print-fact');
    pair.append(element('dt', '', label), element('dd', '', value));
    facts.append(pair);
  }
  // The form changes the zones only, as the screen says where it is chosen.
  head.append(facts, element('p', 'print-same-curve', t('nav.same_curve_note')), element('p', 'print-disclaimer', t('print.disclaimer')));
  return head;
}

function chartFigure() {
  const figure = element('figure', 'print-chart');
  const canvas = element('canvas');
  const computation = lastComputation();
  const margins = drawPrintChart(canvas, {
    simulationData: state.currentSimulationData,
    timelineInputs: state.timelineInputs,
    mode: state.currentMode,
    labelFor: (zoneKey) => t(`zones.${zoneKey}`),
    reference: computation.reference,
    referenceLegend: (series) => t('models.reference_legend', { name: computation.reference.label, model: series.model.name }),
  });
  const strip = element('canvas', 'print-dose-strip');
  drawPrintDoseStrip(strip, {
    timeline: computation.simulationData?.timeline ?? [],
    unit: computation.infusionUnit,
    t,
    margins,
    reference: computation.reference,
  });
  const legend = element('ul', 'print-zones');
  legend.setAttribute('aria-label', t('print.zones_title'));
  for (const zone of zoneLegend(state.currentMode, t)) {
    const item = element('li');
    const swatch = element('span', 'print-swatch');
    swatch.style.backgroundColor = zone.color;
    item.append(swatch, element('span', 'print-zone-name', zone.name), ' ', element('span', 'print-zone-range', zone.range));
    legend.append(item);
  }
  // One box for both, so that they are scaled to the same width and a time point falls at the
  // same x on paper.
  const charts = element('div', 'print-charts');
  charts.append(canvas, strip);
  figure.append(charts, ...referenceLines(computation.reference), legend);
  return figure;
}

// What the dashed curves and outlined doses are, and, when its form differs, that the zones are
// the current plan's.
function referenceLines(reference) {
  if (!reference) return [];
  const lines = [element('p', 'print-reference-plan', t('print.reference_line', { name: reference.label }))];
  if (reference.formsDiffer) lines.push(element('p', 'print-reference-plan', t('models.reference_forms_differ', { name: reference.label })));
  return lines;
}

function table(rows) {
  const grid = element('table', 'print-table');
  const head = element('thead');
  const headRow = element('tr');
  for (const key of TABLE_HEADER_KEYS) headRow.append(element('th', '', t(key)));
  head.append(headRow);
  const body = element('tbody');
  for (const texts of rows) {
    const row = element('tr');
    for (const text of texts) row.append(element('td', '', text));
    body.append(row);
  }
  grid.append(head, body);
  return grid;
}

// The readouts of the computation being printed, as the card shows them, as text only.
function readoutsTable() {
  const { zones, lastDoseMin, rows } = readoutTable(lastComputation(), byId('readoutThreshold')?.value, t('readouts.not_reached'));
  if (rows.length === 0) return null;
  const fromLastDose = afterLastDoseHeadings(lastDoseMin);
  const grid = element('table', 'print-table print-readouts');
  const row = (cells) => {
    const tr = element('tr');
    for (const [tag, text] of cells) tr.append(element(tag, '', text));
    return tr;
  };
  const headings = [
    t('readouts.col_model'),
    t('readouts.col_peak'),
    t('readouts.col_peak_time'),
    ...zones.map((zone) => `${t(`zones.${zone.zoneKey}`)} ${zoneRangeText(zone)}`),
    t(...fromLastDose['below-time']),
    t(...fromLastDose['decrement-50']),
  ];
  const head = element('thead');
  head.append(row(headings.map((text) => ['th', text])));
  const body = element('tbody');
  for (const { model, texts, reference, lastDoseMin: ownLastDoseMin } of rows) {
    const name = reference ? t(...referenceColumnName(model, ownLastDoseMin, lastDoseMin)) : model.name;
    body.append(row([['th', name], ...readoutNames(zones).map((readout) => ['td', texts[readout]])]));
  }
  grid.append(head, body);
  return grid;
}

function references() {
  const list = element('div', 'print-references');
  for (const source of Object.values(MODEL_SOURCES)) {
    const item = element('section', 'print-reference');
    item.append(
      element('h3', '', source.model.name),
      element('p', 'print-reference-line', `${t('sources.reference')}: ${source.reference}`),
      element('p', '', `${t('sources.population')}: ${t(source.populationKey)}`),
      element('p', '', `${t('sources.route')}: ${t(source.routeKey)}`),
    );
    list.append(item);
  }
  return list;
}

function detailsPage(simulationData) {
  const page = element('section', 'print-page');
  page.append(element('h2', '', t('print.entries_title')));
  const entries = entryRows(simulationData);
  page.append(entries.length > 0 ? table(entries) : element('p', 'print-empty', t('print.no_entries')));
  // A rate's row is at the end of the interval it doses, which a reader of the table cannot guess.
  if (entries.length > 0) page.append(element('p', 'print-rate-rule', t('timeline.rate_rule', { interval: state.timerMin })));
  const readouts = readoutsTable();
  if (readouts) page.append(element('h2', '', t('readouts.title')), readouts);
  page.append(element('h2', '', t('print.references_title')), references());
  return page;
}

function controlTablePages(simulationData) {
  const pages = tablePages(tableRows(simulationData));
  return pages.map((rows, i) => {
    const page = element('section', 'print-page');
    page.append(
      element('h2', '', `${t('print.table_title')} (${i + 1}/${pages.length})`),
      table(rows),
    );
    return page;
  });
}

// Rebuilds the report from the state of the moment.
export function preparePrintReport() {
  const report = byId(REPORT_ID);
  const data = state.currentSimulationData;
  if (!report || !data) return false;
  report.lang = document.documentElement.lang;
  const first = element('section', 'print-first');
  first.append(header(), chartFigure());
  report.replaceChildren(first, detailsPage(data), ...controlTablePages(data));
  return true;
}

// The desktop host says when a print failed or its file came out without a mark on it; the line
// stays until the next print.
const FAILURE_ID = 'printStatus';

function showPrintFailure() {
  const line = byId(FAILURE_ID);
  if (!line) return;
  line.dataset.i18n = 'print.failed';
  line.textContent = t('print.failed');
  line.hidden = false;
}

function clearPrintFailure() {
  const line = byId(FAILURE_ID);
  if (line) line.hidden = true;
}

// window.print() raises "beforeprint" itself (where the engine does): the report is already built.
let printing = false;

export function printReport() {
  clearPrintFailure();
  preparePrintReport();
  printing = true;
  try {
    window.print();
  } finally {
    printing = false;
  }
}

function onBeforePrint() {
  if (printing) return;
  clearPrintFailure();
  preparePrintReport();
}

export function initPrintUI() {
  if (typeof window === 'undefined') return;
  byId('btnPrint')?.addEventListener('click', () => printReport());
  window.addEventListener('beforeprint', onBeforePrint);
  window.addEventListener('dosiris-print-failed', showPrintFailure);
  // WebKitGTK has no print shortcut of its own, and a browser's would print before the report
  // is ready: Ctrl+P is the Print button.
  document.addEventListener('keydown', (event) => {
    if (!isPrintShortcut(event)) return;
    event.preventDefault();
    printReport();
  });
}
