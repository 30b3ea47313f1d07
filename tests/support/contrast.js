// Contrast ratios as WCAG 2.2 defines them (relative luminance of sRGB colours), worked out from
// the style sheet itself: a theme's tokens come from its block in frontend/css/styles.css, the
// named accent colours of the markup from Tailwind's own theme unless the theme block sets them.
// A colour with transparency is first composited, as the engine paints it, over what lies under it.
import { readFileSync } from 'node:fs';
import { CLINICAL_THRESHOLDS } from '../../frontend/scripts/engine/pkCore.js';

const STYLES = readFileSync(new URL('../../frontend/css/styles.css', import.meta.url), 'utf8');
const TAILWIND_THEME = readFileSync(new URL('../../node_modules/tailwindcss/theme.css', import.meta.url), 'utf8');

function declarations(block) {
  return Object.fromEntries([...block.matchAll(/--([\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
}

// { token: value } of one theme's block (dark is also the root's own block).
export function sheetTokens(theme) {
  const selector = theme === 'dark' ? ':root,\n:root[data-theme="dark"] {' : `:root[data-theme="${theme}"] {`;
  const start = STYLES.indexOf(selector);
  if (start < 0) throw new Error(`no block for the theme ${theme}`);
  return declarations(STYLES.slice(start, STYLES.indexOf('}', start)));
}

const TAILWIND_COLOURS = declarations(TAILWIND_THEME);

// OKLCH (as Tailwind writes its palette) to 8-bit sRGB, clipped to the gamut as engines do.
function oklchToRgb(lightness, chroma, hue) {
  const a = chroma * Math.cos((hue * Math.PI) / 180);
  const b = chroma * Math.sin((hue * Math.PI) / 180);
  const l = (lightness + 0.3963377774 * a + 0.2158037573 * b) ** 3;
  const m = (lightness - 0.1055613458 * a - 0.0638541728 * b) ** 3;
  const s = (lightness - 0.0894841775 * a - 1.291485548 * b) ** 3;
  const linear = [
    4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
    -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
    -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s,
  ];
  return linear.map((v) => {
    const c = Math.min(1, Math.max(0, v));
    const encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * c ** (1 / 2.4) - 0.055;
    return Math.round(encoded * 255);
  });
}

// A CSS colour text (#rgb, #rrggbb, rgb(), rgba(), oklch()) as [r, g, b, alpha].
export function parseColour(text) {
  const value = text.trim().toLowerCase();
  let m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/.exec(value);
  if (m) {
    const hex = m[1].length === 3 ? [...m[1]].map((c) => c + c).join('') : m[1];
    return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16)).concat(1);
  }
  m = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)(?:[\s,/]+([\d.]+%?))?\s*\)$/.exec(value);
  if (m) {
    const alpha = m[4] === undefined ? 1 : m[4].endsWith('%') ? parseFloat(m[4]) / 100 : Number(m[4]);
    return [Number(m[1]), Number(m[2]), Number(m[3]), alpha];
  }
  m = /^oklch\(\s*([\d.]+)%\s+([\d.]+)\s+([\d.]+)\s*\)$/.exec(value);
  if (m) return [...oklchToRgb(Number(m[1]) / 100, Number(m[2]), Number(m[3])), 1];
  throw new Error(`not a colour this tool reads: ${text}`);
}

// A colour over an opaque one, blended in sRGB as the engines paint.
export function composite([r, g, b, a], [br, bg, bb]) {
  return [r * a + br * (1 - a), g * a + bg * (1 - a), b * a + bb * (1 - a), 1];
}

export function relativeLuminance([r, g, b]) {
  const channel = (v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

export function contrastRatio(first, second) {
  const [light, dark] = [relativeLuminance(first), relativeLuminance(second)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

const ZONE_COLOURS = Object.fromEntries(CLINICAL_THRESHOLDS.ESKETAMINE.zones.map((z) => [z.zoneKey, z]));

// A theme's resolver of colour references, as the pair tables write them:
//   'text-1'           a theme token;             'tw:amber-300'  a named accent colour;
//   '#666666'          a colour as it is;         'x/0.5'         x with that opacity;
//   'x|y'              x if the theme defines it, else y;
//   'zone:<key>:fill'  the zone band's fill ('zone:<key>:edge', 'zone:<key>:label' likewise);
//   { contrast: x, other: y }  a reference that depends on the theme.
export function colourResolver(theme) {
  const tokens = sheetTokens(theme);
  const defines = (ref) => {
    if (ref.startsWith('#') || ref.startsWith('zone:')) return true;
    if (ref.startsWith('tw:')) return `color-${ref.slice(3)}` in tokens || `color-${ref.slice(3)}` in TAILWIND_COLOURS;
    return ref in tokens;
  };
  const resolve = (ref) => {
    if (ref === undefined) return null;
    if (typeof ref === 'object') return resolve(ref[theme] ?? ref.other);
    const choices = ref.split('|');
    if (choices.length > 1) return resolve(choices.find((c) => defines(c.split('/')[0])) ?? choices.at(-1));
    const [name, alpha] = ref.split('/');
    let colour;
    if (name.startsWith('#')) colour = parseColour(name);
    else if (name.startsWith('tw:')) colour = parseColour(tokens[`color-${name.slice(3)}`] ?? TAILWIND_COLOURS[`color-${name.slice(3)}`]);
    else if (name.startsWith('zone:')) {
      const [, key, part] = name.split(':');
      const own = { fill: tokens[`zone-${key}-fill`], edge: tokens[`zone-${key}-edge`], label: tokens['zone-label'] }[part];
      const engine = { fill: ZONE_COLOURS[key].color, edge: null, label: ZONE_COLOURS[key].textHex }[part];
      if (!own && !engine) return null;
      colour = parseColour(own ?? engine);
    } else if (name in tokens) colour = parseColour(tokens[name]);
    else throw new Error(`the theme ${theme} has no ${name}`);
    return alpha === undefined ? colour : [colour[0], colour[1], colour[2], colour[3] * Number(alpha)];
  };
  return resolve;
}

// The colour of a stack of layers, listed from the top down; the last one must be opaque.
export function layered(resolve, layers) {
  const colours = layers.map(resolve);
  let painted = colours.at(-1);
  if (painted[3] !== 1) throw new Error(`the bottom layer ${layers.at(-1)} is not opaque`);
  for (let i = colours.length - 2; i >= 0; i--) painted = composite(colours[i], painted);
  return painted;
}

// The contrast of one pair in one theme, or null when the theme does not draw it (an edge the
// theme does not give a band). opacity: of the whole element, text and its own background.
export function pairRatio(theme, { fg, on, opacity = 1 }) {
  const resolve = colourResolver(theme);
  const elementOpacity = typeof opacity === 'object' ? (opacity[theme] ?? opacity.other) : opacity;
  const foreground = resolve(fg);
  if (!foreground) return null;
  let background = layered(resolve, on);
  let text = composite(foreground, background);
  if (elementOpacity < 1) {
    const below = on.length > 1 ? layered(resolve, on.slice(1)) : background;
    text = composite([...text.slice(0, 3), elementOpacity], below);
    background = composite([...background.slice(0, 3), elementOpacity], below);
  }
  return contrastRatio(text, background);
}
