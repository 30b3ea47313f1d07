// The question before a plan left by a window that no longer runs is restored, and the status line
// about the recovery copy. The question names the plan in the lines it is given; focus starts on
// Restore, so Enter restores, and no key or click outside answers for the user: only its two
// buttons do.
import { t } from '../platform/i18n.js';
import { byId } from '../platform/controls.js';
import { modalDialog } from './dialogClosing.js';

let dialog = null;
let settle = null;

function answer(restore) {
  const overlay = byId('modalRecovery');
  if (!settle || !overlay) return;
  const resolve = settle;
  settle = null;
  overlay.classList.add('hidden');
  dialog?.closed();
  resolve(restore);
}

function setUp() {
  const overlay = byId('modalRecovery');
  dialog = modalDialog({ overlay, box: overlay?.firstElementChild, title: byId('recoveryTitle'), closesOnEscape: false });
  byId('btnRecoveryRestore')?.addEventListener('click', () => answer(true));
  byId('btnRecoveryDiscard')?.addEventListener('click', () => answer(false));
}

// lines: the texts that name the plan. Resolves to true to restore it.
export function askRecovery(lines) {
  const overlay = byId('modalRecovery');
  if (!overlay || settle) return Promise.resolve(false);
  if (!dialog) setUp();
  byId('recoveryTitle').textContent = t('plan.recovery_title');
  byId('recoveryMessage').textContent = t('plan.recovery_message');
  const list = byId('recoveryDetails');
  list.replaceChildren(
    ...lines.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }),
  );
  byId('btnRecoveryRestore').textContent = t('plan.recovery_restore');
  byId('btnRecoveryDiscard').textContent = t('plan.recovery_discard');
  return new Promise((resolve) => {
    settle = resolve;
    overlay.classList.remove('hidden');
    dialog.opened();
    byId('btnRecoveryRestore')?.focus();
  });
}

// text: what to say, or null to clear the line; kind 'info' or 'error'.
export function showRecoveryStatus(text, kind) {
  const line = byId('recoveryStatus');
  if (!line) return;
  line.dataset.kind = kind;
  line.textContent = text ?? '';
  line.hidden = text === null;
}
