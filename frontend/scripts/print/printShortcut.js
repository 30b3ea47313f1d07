// Ctrl+P (Cmd+P on a Mac keyboard) prints the report. Apart from the report itself, so that the
// key is taken from the start while the report's module loads on first use.
export function isPrintShortcut(event) {
  return (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && String(event.key ?? '').toLowerCase() === 'p';
}
