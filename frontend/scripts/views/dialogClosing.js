// How every dialog of the window closes: by its close button, or by a click on the dimmed overlay
// itself (not inside the dialog, and not by Escape).
export function closeDialogOn({ closeButton, overlay }, close) {
  closeButton?.addEventListener('click', close);
  overlay?.addEventListener('click', (event) => {
    if (event.target === overlay) close();
  });
}
