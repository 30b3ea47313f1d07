// How every dialog of the window behaves: it closes by its close button, or by a click on the
// dimmed overlay itself (not inside the dialog), and by Escape unless the dialog says otherwise;
// while it is open the keyboard stays inside it (focus moves in when it opens, Tab and Shift+Tab
// cycle through its controls) and, once closed, focus goes back to the control that opened it,
// as the WAI-ARIA dialog pattern has it.
export function closeDialogOn({ closeButton, overlay }, close) {
  closeButton?.addEventListener('click', close);
  overlay?.addEventListener('click', (event) => {
    if (event.target === overlay) close();
  });
}

const FOCUSABLE = 'button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])';

function focusableIn(box) {
  return [...box.querySelectorAll(FOCUSABLE)].filter((element) => !element.disabled && element.getClientRects().length > 0);
}

// Marks `box` as the modal dialog inside `overlay`, named by `title`, and keeps Tab inside it.
// Escape calls `close` unless `closesOnEscape` is false (the calculator: no key closes it).
// Returns { opened(), closed() } for the dialog's own open and close to call.
export function modalDialog({ overlay, box, title, close, closesOnEscape = true }) {
  if (!overlay || !box) return { opened() {}, closed() {} };
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  if (title?.id) box.setAttribute('aria-labelledby', title.id);
  if (!box.hasAttribute('tabindex')) box.tabIndex = -1;
  let opener = null;
  overlay.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      if (closesOnEscape && close && !event.defaultPrevented) {
        event.preventDefault();
        close();
      }
      return;
    }
    // Shift+Tab reaches WebKitGTK as the key ISO_Left_Tab: the physical key tells Tab apart.
    const tab = event.key === 'Tab' || event.code === 'Tab';
    if (!tab || event.altKey || event.ctrlKey || event.metaKey) return;
    const controls = focusableIn(box);
    if (controls.length === 0) {
      event.preventDefault();
      box.focus();
      return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    const inside = box.contains(document.activeElement) && document.activeElement !== box;
    if (event.shiftKey && (!inside || document.activeElement === first)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (!inside || document.activeElement === last)) {
      event.preventDefault();
      first.focus();
    }
  });
  return {
    opened() {
      const active = document.activeElement;
      opener = active && !box.contains(active) ? active : opener;
      (focusableIn(box)[0] ?? box).focus();
    },
    closed() {
      if (opener?.isConnected) opener.focus();
      opener = null;
    },
  };
}
