// The window's header stays at the top while the page scrolls. Its height, which grows with the
// text size and when its controls wrap onto more rows, is kept in the root's
// --sticky-header-height, from which the style sheet sets the page's scroll padding: a control
// that takes the focus is then scrolled clear of the header instead of under it. WebKit's own
// scroll for a focus moved by Tab stops a few pixels short of that padding (and, where the header
// scrolls away, of the window's top edge), so a control of the page still under the header or
// above the window at the next frame is scrolled the rest of the way.
import { byId } from './controls.js';

const HEADER_ID = 'appHeader';

function headerIsSticky(header) {
  // From 150 % text the header scrolls away with the page (the style sheet makes it static).
  return getComputedStyle(header).position === 'sticky';
}

function keepClearOfHeader(header, element) {
  if (document.activeElement !== element) return;
  const clearFrom = headerIsSticky(header) ? header.getBoundingClientRect().bottom : 0;
  const top = element.getBoundingClientRect().top;
  // Half a line of space, as the scroll padding leaves.
  const space = Number.parseFloat(getComputedStyle(document.documentElement).fontSize) / 2 || 8;
  if (top < clearFrom) window.scrollBy(0, top - clearFrom - space);
}

export function followStickyHeader() {
  if (typeof document === 'undefined' || typeof ResizeObserver !== 'function') return;
  const header = byId(HEADER_ID);
  const page = document.querySelector('main');
  if (!header || !page) return;
  const root = document.documentElement;
  const apply = () => {
    root.style.setProperty('--sticky-header-height', `${headerIsSticky(header) ? Math.ceil(header.getBoundingClientRect().height) : 0}px`);
  };
  new ResizeObserver(apply).observe(header);
  apply();
  // Only the page under the header: the dialogs lie over it.
  document.addEventListener('focusin', (event) => {
    const element = event.target;
    if (page.contains(element)) requestAnimationFrame(() => keepClearOfHeader(header, element));
  });
}
