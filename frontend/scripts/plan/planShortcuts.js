// Ctrl+S saves the plan and Ctrl+O opens one (Cmd on a Mac keyboard), as the toolbar's buttons
// do. Saving always asks where to write, so Ctrl+Shift+S ("save as") is the same save. The page
// takes both keys before the engine's own page saving and opening.
import { byId } from '../platform/controls.js';

export function planShortcut(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = String(event.key ?? '').toLowerCase();
  if (key === 's') return 'save';
  if (key === 'o' && !event.shiftKey) return 'open';
  return null;
}

const BUTTONS = Object.freeze({ save: 'btnSavePlan', open: 'btnOpenPlan' });

export function attachPlanShortcuts() {
  document.addEventListener('keydown', (event) => {
    const action = planShortcut(event);
    if (!action || event.defaultPrevented) return;
    event.preventDefault();
    byId(BUTTONS[action])?.click();
  });
}
