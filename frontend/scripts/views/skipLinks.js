// The links at the start of the page that take the keyboard to one of its areas (the toolbar,
// the patient card, the dose grid, the readouts): the area itself takes the focus, so that the
// next Tab reaches its first control. The page's address stays as it is.
import { byId } from '../platform/controls.js';

export function attachSkipLinks() {
  const links = byId('skipLinks');
  links?.addEventListener('click', (event) => {
    const link = event.target.closest?.('a[href^="#"]');
    if (!link) return;
    const area = byId(link.getAttribute('href').slice(1));
    if (!area) return;
    event.preventDefault();
    if (!area.hasAttribute('tabindex')) area.tabIndex = -1;
    area.focus();
  });
}
