// The CSV report of the last simulation update, and its save flow: the web view's save dialog
// when it offers one, otherwise (or when it fails) a data: download under the same name.
// The report text is built by pure functions so that its bytes can be checked under node.
import { APP_VERSION, MODEL_KEYS, formatNumber } from '../engine/pkCore.js';
import { state, updateSimulation, effectiveWeight, effectiveUnit } from '../state/simulationState.js';
import { t } from '../platform/i18n.js';
import { saveTextFile } from '../platform/saveFile.js';
import { patientNameText } from '../platform/controls.js';
import { buildReportFileName } from '../format/fileName.js';

const BYTE_ORDER_MARK = '\uFEFF';
const NOT_AVAILABLE = 'N/A';
const OUT_OF_RANGE = 'OVER';

// Column order of the data rows; a series switched off is absent from the results.
const SERIES_COLUMNS = Object.freeze(MODEL_KEYS.map((key) => Object.freeze({ key, label: `csv.col_${key}` })));

// A lone surrogate (pasted text can hold one) would make encodeURIComponent throw and would be
// written as U+FFFD by the file stream; replacing it up front keeps both save paths alive and
// their bytes identical.
function wellFormed(text) {
  if (typeof text.toWellFormed === 'function') return text.toWellFormed();
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code >= 0xd800 && code <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        out += text[i] + text[i + 1];
        i++;
        continue;
      }
      out += '\uFFFD';
    } else if (code >= 0xdc00 && code <= 0xdfff) {
      out += '\uFFFD';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Free text typed by the user. A leading =, +, -, @, tab or carriage return would make a
// spreadsheet evaluate the cell as a formula, so it is defused with an apostrophe; a comma,
// quote or line break would split or corrupt the line, so such a field is quoted, inner quotes
// doubled.
export function csvTextField(text) {
  let field = String(text ?? '');
  if (/^[=+\-@\t\r]/.test(field)) field = `'${field}`;
  if (/[",\r\n]/.test(field)) field = `"${field.replaceAll('"', '""')}"`;
  return field;
}

function numberField(value) {
  return typeof value === 'number' && Number.isFinite(value) ? formatNumber(value) : '0';
}

function concentrationField(series, index) {
  if (!Array.isArray(series)) return NOT_AVAILABLE;
  const point = series[index];
  if (!point) return NOT_AVAILABLE;
  const { cp } = point;
  return typeof cp === 'number' && Number.isFinite(cp) ? formatNumber(cp) : OUT_OF_RANGE;
}

// The whole report text, byte-order mark first, one line feed after every line.
// translate(key) gives a label in the current language (the key itself when it has none).
export function buildCsvReport(simulationData, patientInfo, translate) {
  const label = (key) => String(translate(key));
  const name = String(patientInfo?.name ?? '');
  const lines = [label('csv.title')];
  if (name !== '') lines.push(`${label('patient.name_label')}:,${csvTextField(name)}`);
  lines.push(`${label('csv.weight')}:,${numberField(patientInfo?.weight)}`);
  lines.push(`${label('csv.unit')}:,${patientInfo?.infusionUnit ?? ''}`);
  lines.push(`${label('csv.version')}:,v${APP_VERSION}`);
  lines.push('');
  lines.push(
    [
      label('csv.col_time'),
      label('csv.col_bolus'),
      label('csv.col_infusion'),
      ...SERIES_COLUMNS.map((column) => label(column.label)),
    ].join(','),
  );
  const timeline = simulationData?.timeline ?? [];
  timeline.forEach((event, index) => {
    lines.push(
      [
        numberField(event.time),
        numberField(event.bolusMg),
        numberField(event.infusionRate),
        ...SERIES_COLUMNS.map((column) => concentrationField(simulationData[column.key], index)),
      ].join(','),
    );
  });
  return wellFormed(BYTE_ORDER_MARK + lines.map((line) => `${line}\n`).join(''));
}

function readPatientInfo() {
  return {
    name: patientNameText(),
    weight: effectiveWeight(),
    infusionUnit: effectiveUnit(),
  };
}

export function triggerExport() {
  if (!state.currentSimulationData) updateSimulation();
  void exportSimulationToCSV(state.currentSimulationData, readPatientInfo());
}

export async function exportSimulationToCSV(simulationData, patientInfo) {
  if (!simulationData || !simulationData.timeline) return;
  // Text and name are fixed now, at the click, before anything waits.
  const reportText = buildCsvReport(simulationData, patientInfo, t);
  const fileName = buildReportFileName(patientInfo?.name, new Date());

  await saveTextFile({
    text: reportText,
    fileName,
    // French in every interface language on purpose: one fixed caption for the file type.
    description: 'Fichier CSV',
    mediaType: 'text/csv',
    extension: '.csv',
  });
}
