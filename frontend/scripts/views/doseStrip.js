// The dose strip under the concentration chart: the boluses and the infusion rate of the last
// computation, on the chart's own time positions. Its plotting area is held to the pixels of the
// concentration chart's, so a time point sits at the same x in both. It never animates.
import { doseDescription, doseStripConfig } from '../format/doseStripConfig.js';
import { lastComputation } from '../state/simulationState.js';
import { t } from '../platform/i18n.js';
import { readStored, store } from '../platform/storage.js';
import { byId } from '../platform/controls.js';
import { chartFontSize, currentChart, currentZoom, onChartLayout } from './chartManager.js';
import { frameTask } from './frameTask.js';

const CANVAS_ID = 'doseChart';
const BOX_ID = 'doseStripBox';
const SWITCH_ID = 'chkDoseStrip';
const SHOWN_STORAGE_KEY = 'dosiris_dose_strip';

// Shown unless it was switched off: anything but the stored "false" is the default.
export function readDoseStripShown(stored) {
  return stored !== 'false';
}

function themeColours() {
  if (typeof document === 'undefined' || typeof getComputedStyle !== 'function') {
    return { bolus: '', rate: '', rateCarried: '', grid: '', text: '', legend: '' };
  }
  const style = getComputedStyle(document.documentElement);
  const token = (name) => style.getPropertyValue(name).trim();
  return {
    bolus: token('--dose-bolus'),
    rate: token('--dose-rate'),
    rateCarried: token('--dose-rate-carried'),
    grid: token('--chart-grid'),
    text: token('--chart-text'),
    legend: token('--chart-legend'),
  };
}

let strip = null;
let stripCanvas = null;

export function currentDoseStrip() {
  return strip;
}

// The widths the concentration chart leaves left and right of its plotting area, measured from
// the strip's own canvas (the two canvases need not start at the same pixel).
function concentrationMargins(own) {
  const main = currentChart();
  if (!main?.chartArea || !main.canvas || !own?.canvas) return null;
  const mainLeft = main.canvas.getBoundingClientRect().left;
  const ownLeft = own.canvas.getBoundingClientRect().left;
  return {
    left: mainLeft + main.chartArea.left - ownLeft,
    right: ownLeft + own.width - (mainLeft + main.chartArea.right),
  };
}

function stripShown() {
  return byId(SWITCH_ID)?.checked !== false;
}

// The time range of a zoomed concentration chart, which the strip shows too.
function zoomedTimes() {
  const zoom = currentZoom();
  return zoom ? { min: zoom.xMin, max: zoom.xMax } : null;
}

function configFor(computation) {
  return doseStripConfig({
    timeline: computation.simulationData?.timeline ?? [],
    unit: computation.infusionUnit,
    colours: themeColours(),
    t,
    axisWidths: concentrationMargins,
    timeRange: zoomedTimes(),
    fontSize: chartFontSize(),
    reference: computation.reference,
  });
}

// The computation whose doses the strip does not show yet. Building its settings reads the
// theme's colours from the style sheet, which would restyle the whole document in the middle of
// a keystroke; so settings and drawing both wait for the frame that draws the concentration
// chart's update (both wait the same frames), and keystrokes in between share them.
let waitingComputation = null;

function takeWaitingComputation() {
  const computation = waitingComputation;
  waitingComputation = null;
  if (!computation) return;
  stripCanvas?.setAttribute?.('aria-label', doseDescription(computation.simulationData?.timeline ?? [], computation.infusionUnit, t, computation.reference));
  if (!strip) return;
  const config = configFor(computation);
  strip.data = config.data;
  strip.options = config.options;
}

const stripUpdate = frameTask(() => {
  takeWaitingComputation();
  strip?.update();
});

export function doseStripPending() {
  return stripUpdate.pending();
}

// Start-up's first doses, drawn at once with the concentration chart's first curves.
export function drawDoseStripNow() {
  if (!stripUpdate.pending()) return;
  stripUpdate.cancel();
  takeWaitingComputation();
  strip?.update();
}

// Follows every update.
export function updateDoseStrip(computation = lastComputation()) {
  waitingComputation = computation;
  stripUpdate.schedule();
}

// A plotting area that no longer matches the concentration chart's (its scale widened, the
// window was resized, it was zoomed) is laid out again at once, in the same frame.
function followLayout() {
  if (!strip || !stripShown()) return;
  const range = zoomedTimes();
  const x = strip.config.options.scales.x;
  const rangeMoved = x.min !== range?.min || x.max !== range?.max;
  if (rangeMoved && range) {
    x.min = range.min;
    x.max = range.max;
  } else if (rangeMoved) {
    delete x.min;
    delete x.max;
  }
  const margins = concentrationMargins(strip);
  if (!margins || !strip.chartArea) return;
  const ownRight = strip.width - strip.chartArea.right;
  if (rangeMoved || Math.abs(strip.chartArea.left - margins.left) > 0.5 || Math.abs(ownRight - margins.right) > 0.5) {
    stripUpdate.cancel();
    takeWaitingComputation();
    strip.update();
  }
}

function applyShown(shown) {
  const box = byId(BOX_ID);
  if (box) box.hidden = !shown;
  if (shown && strip) {
    stripUpdate.cancel();
    takeWaitingComputation();
    strip.resize();
    strip.update();
  }
}

export function refreshDoseStripTheme() {
  updateDoseStrip();
}

export function initDoseStrip() {
  if (typeof document === 'undefined') return;
  const toggle = byId(SWITCH_ID);
  const shown = readDoseStripShown(readStored(SHOWN_STORAGE_KEY));
  if (toggle) {
    toggle.checked = shown;
    toggle.addEventListener('change', () => {
      store(SHOWN_STORAGE_KEY, String(toggle.checked));
      applyShown(toggle.checked);
    });
  }
  const box = byId(BOX_ID);
  if (box) box.hidden = !shown;
  const canvas = byId(CANVAS_ID);
  if (!canvas || typeof Chart === 'undefined') return;
  if (strip && stripCanvas === canvas) return;
  stripCanvas = canvas;
  strip = new Chart(canvas, configFor(lastComputation()));
  onChartLayout(followLayout);
}
