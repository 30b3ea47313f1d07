// The chart's zoom as a record: what a drag leaves, the keyboard's moves, the bands cut to what
// is shown and the sentence that says it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MODES } from '../../../frontend/scripts/engine/pkCore.js';
import { zoneBands } from '../../../frontend/scripts/format/chartConfig.js';
import { bandsInView, keyboardZoom, viewFromScales, zoomDescription, zoomPluginOptions } from '../../../frontend/scripts/format/chartZoom.js';

// 61 points (0-300 min on a 5-min grid) under a maximum of 4630 ng/mL.
const FULL = Object.freeze({ xMax: 60, yMax: 4630 });
const view = (xMin, xMax, yMin, yMax) => ({ xMin, xMax, yMin, yMax });

test('a drag zooms both axes by pointer only: no wheel, no pinch, no panning', () => {
  const onZoomComplete = () => {};
  const options = zoomPluginOptions({ onZoomComplete, colours: { fill: 'f', border: 'b' } });
  assert.equal(options.zoom.mode, 'xy');
  assert.equal(options.zoom.drag.enabled, true);
  assert.ok(options.zoom.drag.threshold > 0, 'a click is not a zoom');
  assert.equal(options.zoom.wheel.enabled, false);
  assert.equal(options.zoom.pinch.enabled, false);
  assert.equal(options.pan.enabled, false);
  assert.equal(options.zoom.onZoomComplete, onZoomComplete);
});

test('the limits a drag leaves become the view; the whole range or an empty one is no zoom', () => {
  const cases = [
    [view(2, 24, 0, 400), view(2, 24, 0, 400)],
    // Category limits arrive as indices, anything between two points rounded to one; the
    // concentrations are widened to whole ng/mL.
    [view(2.4, 23.6, 7.24, 397.28), view(2, 24, 7, 398)],
    // A box one point wide still shows one interval.
    [view(60, 60, 0, 100), view(59, 60, 0, 100)],
    [view(7, 7, 0, 100), view(7, 8, 0, 100)],
    // Never past the data or the unzoomed scale.
    [view(-3, 70, -20, 9999), null],
    [view(0, 60, 0, 4630), null],
    [view(3, 9, 200, 200), null],
  ];
  for (const [scales, wanted] of cases) assert.deepEqual(viewFromScales(scales, FULL), wanted, JSON.stringify(scales));
});

test('keyboard: arrows pan a tenth, + and − zoom about the middle, 0 resets, other keys are not ours', () => {
  const zoomed = view(10, 30, 100, 300);
  const cases = [
    ['ArrowRight', zoomed, view(12, 32, 100, 300)],
    ['ArrowLeft', zoomed, view(8, 28, 100, 300)],
    ['ArrowUp', zoomed, view(10, 30, 120, 320)],
    ['ArrowDown', zoomed, view(10, 30, 80, 280)],
    // Panning stops at the edges, keeping the width.
    ['ArrowLeft', view(0, 20, 0, 100), view(0, 20, 0, 100)],
    ['ArrowRight', view(50, 60, 0, 100), view(50, 60, 0, 100)],
    ['ArrowDown', view(0, 20, 5, 105), view(0, 20, 0, 100)],
    ['+', zoomed, view(12, 28, 120, 280)],
    ['-', zoomed, view(8, 33, 75, 325)],
    ['−', zoomed, view(8, 33, 75, 325)],
    // From no zoom, + zooms into the middle; − and the arrows leave the whole chart.
    ['+', null, view(6, 54, 463, 4167)],
    ['-', null, null],
    ['ArrowLeft', null, null],
    ['ArrowUp', null, null],
    // Zooming out to the whole range is no zoom any more.
    ['-', view(1, 59, 10, 4600), null],
    ['0', zoomed, null],
  ];
  for (const [key, from, wanted] of cases) {
    const result = keyboardZoom(key, from, FULL);
    assert.ok(result, key);
    if (wanted === null) assert.equal(result.view, null, `${key} from ${JSON.stringify(from)}`);
    else {
      for (const name of ['xMin', 'xMax', 'yMin', 'yMax']) {
        assert.ok(Math.abs(result.view[name] - wanted[name]) < 1e-9, `${key} from ${JSON.stringify(from)}: ${name} ${result.view[name]} is not ${wanted[name]}`);
      }
    }
  }
  for (const key of ['a', 'Enter', 'Tab', 'PageUp', ' ']) assert.equal(keyboardZoom(key, zoomed, FULL), null, key);
});

test('+ never zooms below one interval', () => {
  let current = view(10, 11, 0, 100);
  current = keyboardZoom('+', current, FULL).view;
  assert.equal(current.xMax - current.xMin, 1);
});

test('the bands are cut to the concentrations shown, so that each label stays in sight', () => {
  const bands = zoneBands(MODES.ESKETAMINE, 4630, (key) => key);
  assert.equal(bandsInView(bands, null), bands);
  const shown = bandsInView(bands, view(2, 24, 0, 400));
  assert.deepEqual(
    Object.entries(shown).map(([key, b]) => [key, b.yMin, b.yMax, b.label.content]),
    [
      ['zone_0', 0, 10, 'inactive'],
      ['zone_1', 10, 50, 'anti_hyperalgesic'],
      ['zone_2', 50, 150, 'analgesia'],
      ['zone_3', 150, 350, 'psychedelic'],
      ['zone_4', 350, 400, 'emergence'],
    ],
  );
  assert.deepEqual(Object.keys(bandsInView(bands, view(0, 60, 120, 160))), ['zone_2', 'zone_3']);
  // The bands themselves are not changed.
  assert.equal(bands.zone_4.yMax, 500);
});

test('the text alternative says what a zoom shows, in minutes and ng/mL', () => {
  const t = (key, params) => `${key} ${JSON.stringify(params)}`;
  const times = Array.from({ length: 61 }, (_, i) => i * 5);
  assert.equal(zoomDescription(null, times, t), '');
  assert.equal(
    zoomDescription(view(2, 24, 0.4, 399.6), times, t),
    'models.zoom_shown {"from":10,"to":120,"low":0,"high":400}',
  );
});
