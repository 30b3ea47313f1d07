// The model cards: the information button beside each model switch opens its model's origin,
// the coefficients this program uses and the central volume and clearance they imply.
import { MODEL_LIST, formatNumber } from '../engine/pkCore.js';
import { t } from '../platform/i18n.js';
import {
  FORMS_NOTE_KEY,
  MODEL_SOURCES,
  centralVolumeLPerKg,
  clearanceMlPerKgMin,
  formatDerived,
  modelCoefficients,
} from '../engine/modelSources.js';
import { closeDialogOn, modalDialog } from './dialogClosing.js';
import { byId } from '../platform/controls.js';
import { infoButtonIdOf } from './windowView.js';



function setText(id, text) {
  const element = byId(id);
  if (element) element.textContent = text;
}

// A text that follows the language: keyed, so the next translation of the document renews it.
function setKeyed(id, key) {
  const element = byId(id);
  if (!element) return;
  element.dataset.i18n = key;
  element.textContent = t(key);
}

export function coefficientText({ symbol, value, unit }) {
  return `${symbol} = ${formatNumber(value)} ${unit}`;
}

function openSource(key) {
  const source = MODEL_SOURCES[key];
  const modal = byId('modalSource');
  if (!source || !modal) return;
  modal.dataset.model = key;
  setText('sourceTitle', source.model.name);
  setText('sourceReference', source.reference);
  setKeyed('sourcePopulation', source.populationKey);
  setKeyed('sourceRoute', source.routeKey);
  setKeyed('sourceForms', FORMS_NOTE_KEY);
  const list = byId('sourceCoefficients');
  if (list) {
    list.replaceChildren(
      ...modelCoefficients(source.model).map((row) => {
        const item = document.createElement('li');
        item.textContent = coefficientText(row);
        return item;
      }),
    );
  }
  setText('sourceCentralVolume', formatDerived(centralVolumeLPerKg(source.model)));
  setText('sourceClearance', formatDerived(clearanceMlPerKgMin(source.model)));
  modal.classList.remove('hidden');
  sourceDialog.opened();
}

let sourceDialog = modalDialog({});

function closeSource() {
  const modal = byId('modalSource');
  if (!modal || modal.classList.contains('hidden')) return;
  modal.classList.add('hidden');
  sourceDialog.closed();
}

// The card of the model whose information button this is.
export function openSourceOf(button) {
  const model = MODEL_LIST.find(({ key }) => infoButtonIdOf(key) === button?.id);
  if (model) openSource(model.key);
}

export function initModelSourcesUI() {
  const overlay = byId('modalSource');
  sourceDialog = modalDialog({ overlay, box: overlay?.firstElementChild, title: byId('sourceTitle'), close: closeSource });
  for (const { key } of MODEL_LIST) {
    const button = byId(infoButtonIdOf(key));
    if (!button) continue;
    button.addEventListener('click', (event) => {
      // The button sits inside the switch's row: opening the card must not toggle the model.
      event.preventDefault();
      openSource(key);
    });
  }
  closeDialogOn({ closeButton: byId('btnCloseSource'), overlay: byId('modalSource') }, closeSource);
}
