import { test } from 'node:test';
import assert from 'node:assert/strict';

import { BasicPlatform, Chart, DatasetController, registerables } from 'chart.js';
import { shareDatasetAnimations } from '../../../frontend/scripts/views/chartAnimations.js';

Chart.register(...registerables);
// Outside a document the library runs each animation frame at once, through `window`; a short
// animation keeps that to a few frames.
globalThis.window ??= globalThis;
const ANIMATED = { duration: 1 };

// The library's own resolution, counted: installed before the shared one, which wraps it.
const resolveAnew = DatasetController.prototype._resolveAnimations;
let resolutions = 0;
DatasetController.prototype._resolveAnimations = function countedResolution(...args) {
  resolutions += 1;
  return resolveAnew.apply(this, args);
};
shareDatasetAnimations({ DatasetController });

// A canvas that draws nothing, enough for the library to lay a chart out without a document.
function canvasStandIn() {
  const canvas = { width: 800, height: 400, style: {} };
  const context = new Proxy(
    { canvas },
    {
      get: (target, name) => (name in target ? target[name] : name === 'measureText' ? () => ({ width: 10 }) : () => {}),
      set: (target, name, value) => {
        target[name] = value;
        return true;
      },
    },
  );
  canvas.getContext = () => context;
  return canvas;
}

const values = (count, at) => Array.from({ length: count }, (_, i) => at(i));

// The library's platform for charts outside a document, except that it keeps animations on.
class AnimatingPlatform extends BasicPlatform {
  updateConfig() {}
}

function lineChart(animation) {
  return new Chart(canvasStandIn(), {
    platform: AnimatingPlatform,
    type: 'line',
    data: { labels: values(200, String), datasets: [{ data: values(200, (i) => i) }, { data: values(200, (i) => 2 * i) }] },
    options: { responsive: false, animation },
  });
}

test('an animated update resolves its animations once per dataset and transition, not once per point', () => {
  const chart = lineChart(ANIMATED);
  resolutions = 0;
  chart.data.datasets = [{ data: values(200, (i) => 400 - i) }, { data: values(200, (i) => i % 7) }];
  chart.update();
  // Two datasets, each with its line and its shared point options: far below the 400 points.
  assert.ok(resolutions > 0 && resolutions <= 8, `resolved ${resolutions} times`);
  chart.destroy();
});

test('every point still ends where its new value is, animated or not', () => {
  for (const animation of [ANIMATED, false]) {
    const chart = lineChart(animation);
    const next = [values(200, (i) => (i * 37) % 200), values(200, (i) => 5 + (i % 3))];
    chart.data.datasets = next.map((data) => ({ data }));
    chart.update();
    next.forEach((data, d) => {
      const points = chart.getDatasetMeta(d).data;
      data.forEach((value, i) => assert.equal(points[i].y, chart.scales.y.getPixelForValue(value), `dataset ${d} point ${i}`));
    });
    chart.destroy();
  }
});

test('each update resolves anew, so a changed animation option takes effect', () => {
  const chart = lineChart(ANIMATED);
  chart.update();
  resolutions = 0;
  chart.options.animation = { duration: 2 };
  chart.update();
  assert.ok(resolutions > 0, 'the second update resolved its own animations');
  chart.destroy();
});

test('sharing is installed once, however often it is asked for, and leaves a library without it alone', () => {
  const installed = DatasetController.prototype._resolveAnimations;
  shareDatasetAnimations({ DatasetController });
  assert.equal(DatasetController.prototype._resolveAnimations, installed);
  assert.doesNotThrow(() => shareDatasetAnimations(undefined));
  assert.doesNotThrow(() => shareDatasetAnimations({}));
});
