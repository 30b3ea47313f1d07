// The 21 theme tokens of each theme, exactly as the style sheet must give them.
export const THEME_TOKENS = Object.freeze({
  bg: ['#0f172a', '#f1f5f9', '#272822'],
  'surface-1': ['rgba(30, 41, 59, 0.9)', 'rgba(255, 255, 255, 0.9)', 'rgba(39, 40, 34, 0.92)'],
  'surface-2': ['rgba(30, 41, 59, 0.6)', '#ffffff', '#2d2e27'],
  'surface-3': ['rgba(2, 6, 23, 0.8)', '#f8fafc', '#1e1f1a'],
  'surface-modal': ['#1e293b', '#ffffff', '#2d2e27'],
  'btn-bg': ['#334155', '#e2e8f0', '#3e3d32'],
  'btn-bg-hover': ['#475569', '#cbd5e1', '#49483e'],
  border: ['#334155', '#cbd5e1', '#49483e'],
  'border-soft': ['#1e293b', '#e2e8f0', '#3e3d32'],
  'text-1': ['#f1f5f9', '#0f172a', '#f8f8f2'],
  'text-2': ['#cbd5e1', '#334155', '#cfcfc2'],
  'text-3': ['#94a3b8', '#64748b', '#9d9d93'],
  'option-bg': ['#0f172a', '#ffffff', '#272822'],
  'row-alt-1': ['rgba(15, 23, 42, 0.3)', 'rgba(226, 232, 240, 0.35)', 'rgba(30, 31, 26, 0.5)'],
  'row-alt-2': ['rgba(30, 41, 59, 0.3)', 'rgba(241, 245, 249, 0.6)', 'rgba(45, 46, 39, 0.5)'],
  'scroll-track': ['rgba(15, 23, 42, 0.6)', '#e2e8f0', '#1e1f1a'],
  'scroll-thumb': ['rgba(51, 65, 85, 0.8)', '#94a3b8', '#49483e'],
  'scroll-thumb-hover': ['rgba(100, 116, 139, 1)', '#64748b', '#75715e'],
  'chart-grid': ['rgba(51, 65, 85, 0.4)', 'rgba(51, 65, 85, 0.4)', 'rgba(117, 113, 94, 0.35)'],
  'chart-text': ['#94a3b8', '#334155', '#a6a599'],
  'chart-legend': ['#f8fafc', '#0f172a', '#f8f8f2'],
});

export const THEME_NAMES = Object.freeze(['dark', 'light', 'monokai']);

// { token: value } of one theme.
export function paletteOf(theme) {
  const column = THEME_NAMES.indexOf(theme);
  return Object.fromEntries(Object.entries(THEME_TOKENS).map(([token, values]) => [token, values[column]]));
}
