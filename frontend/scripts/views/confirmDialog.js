// The window's own question before an action that would throw entries away: a title, what would
// be lost, the action and Cancel. Focus starts on Cancel, so Enter and Escape both keep
// everything; only the action's own button goes ahead.
import { t } from '../platform/i18n.js';
import { byId } from '../platform/controls.js';
import { closeDialogOn, modalDialog } from './dialogClosing.js';

let dialog = null;
let settle = null;

function setText(id, text) {
  const element = byId(id);
  if (element) element.textContent = text;
}

function answer(goAhead) {
  const overlay = byId('modalConfirm');
  if (!settle || !overlay) return;
  const resolve = settle;
  settle = null;
  overlay.classList.add('hidden');
  dialog?.closed();
  resolve(goAhead);
}

function setUp() {
  const overlay = byId('modalConfirm');
  dialog = modalDialog({ overlay, box: overlay?.firstElementChild, title: byId('confirmTitle'), close: () => answer(false) });
  closeDialogOn({ overlay }, () => answer(false));
  byId('btnConfirmCancel')?.addEventListener('click', () => answer(false));
  byId('btnConfirmAccept')?.addEventListener('click', () => answer(true));
}

// keys: { title, message, accept, cancel } catalogue keys; params fill the message. Resolves to
// true when the user chose the action. A question asked while another is open is answered no.
export function askConfirmation({ title, message, accept, cancel }, params = {}) {
  const overlay = byId('modalConfirm');
  if (!overlay) return Promise.resolve(false);
  if (settle) return Promise.resolve(false);
  if (!dialog) setUp();
  setText('confirmTitle', t(title, params));
  setText('confirmMessage', t(message, params));
  setText('btnConfirmAccept', t(accept, params));
  setText('btnConfirmCancel', t(cancel, params));
  return new Promise((resolve) => {
    settle = resolve;
    overlay.classList.remove('hidden');
    dialog.opened();
  });
}

export function confirmationOpen() {
  return settle !== null;
}
