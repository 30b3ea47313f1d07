// The control table: one row per time point with the time, the bolus, the rate in force and each
// model's concentration. Every update refreshes it; when the row count is unchanged the existing
// cells are rewritten in place (only those whose text changed), which looks the same as a rebuild.
import { tableRows } from '../format/tableRows.js';
import { frameTask } from './frameTask.js';
import { byId } from '../platform/controls.js';

const BODY_ID = 'dataTableBody';

const CELL_BASE = 'px-3 py-1.5';
// Left to right: time, bolus, infusion, Domino, Clements, Kamp.
const CELL_CLASSES = Object.freeze([
  `${CELL_BASE} font-bold`,
  CELL_BASE,
  CELL_BASE,
  `${CELL_BASE} font-bold text-cyan-300`,
  `${CELL_BASE} font-bold text-emerald-300`,
  `${CELL_BASE} font-bold text-purple-300`,
]);
const COLUMN_COUNT = 6;

function rowClass(position) {
  // The body's own rule draws the lines between rows.
  return position % 2 === 0 ? 'row-alt-1' : 'row-alt-2';
}

// Text nodes of the rows on screen, row by row, kept so that a refresh can compare and write
// without reading the document back.
let renderedBody = null;
let renderedTexts = [];
let renderedNodes = [];

function buildRows(body, rows) {
  const fragment = document.createDocumentFragment();
  const nodes = [];
  rows.forEach((texts, i) => {
    const tr = document.createElement('tr');
    tr.className = rowClass(i);
    const rowNodes = [];
    for (let c = 0; c < COLUMN_COUNT; c++) {
      const td = document.createElement('td');
      td.className = CELL_CLASSES[c];
      const node = document.createTextNode(texts[c]);
      td.append(node);
      tr.append(td);
      rowNodes.push(node);
    }
    fragment.append(tr);
    nodes.push(rowNodes);
  });
  body.replaceChildren(fragment);
  renderedBody = body;
  renderedNodes = nodes;
  renderedTexts = rows;
}

function canRewriteInPlace(body, rows) {
  return (
    renderedBody === body &&
    renderedTexts.length === rows.length &&
    body.childElementCount === rows.length &&
    (rows.length === 0 || renderedNodes[0][0].parentNode?.parentNode === body.firstElementChild)
  );
}

function writeTable(simulationData) {
  const body = byId(BODY_ID);
  if (!body) return;
  const rows = tableRows(simulationData);
  if (!canRewriteInPlace(body, rows)) {
    buildRows(body, rows);
    return;
  }
  for (let r = 0; r < rows.length; r++) {
    const texts = rows[r];
    const previous = renderedTexts[r];
    const nodes = renderedNodes[r];
    for (let c = 0; c < COLUMN_COUNT; c++) {
      if (texts[c] !== previous[c]) nodes[c].data = texts[c];
    }
  }
  renderedTexts = rows;
}

// Laying out 501 rows of changed numbers takes longer than a frame, so the table is written at
// the start of the frame after the one that shows the keystroke, with the newest results only.
let waitingData = null;
const tableWrite = frameTask(() => {
  const data = waitingData;
  waitingData = null;
  if (data) writeTable(data);
});

export function renderDataTable(simulationData) {
  if (typeof document === 'undefined' || !simulationData) return;
  waitingData = simulationData;
  tableWrite.schedule();
}

export function tableWritePending() {
  return tableWrite.pending();
}
