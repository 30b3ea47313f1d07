// The chart drawn for paper: the screen's curves, scale and labelled zone bands, in the light
// palette whatever the theme, still (no animation, no hover).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { INFUSION_UNITS, PK_MODELS, processTimelineEvents } from '../../../frontend/scripts/engine/pkCore.js';
import { zoneBands } from '../../../frontend/scripts/format/chartConfig.js';
import { printChartConfig, printDoseStripConfig } from '../../../frontend/scripts/print/printChart.js';
import { buildTimelineInputs } from '../../../frontend/scripts/state/simulationState.js';

const points = (...cps) => cps.map((cp, i) => ({ time: 5 * i, cp }));
const labelFor = (zoneKey) => `zone:${zoneKey}`;

test('the curves of the switched-on models, the scale of their peak, the mode\'s labelled bands', () => {
  const config = printChartConfig({
    simulationData: { timeline: [], domino: points(4209, 416, 273), kamp: points(1556, 584, 285) },
    timelineInputs: buildTimelineInputs(5, 2),
    mode: 'RACEMIQUE',
    labelFor,
  });
  assert.deepEqual(config.data.labels, ["0'", "5'", "10'"]);
  assert.deepEqual(
    config.data.datasets.map(({ label, data, borderColor }) => [label, data, borderColor]),
    [
      [PK_MODELS.DOMINO.name, [4209, 416, 273], PK_MODELS.DOMINO.color],
      [PK_MODELS.KAMP.name, [1556, 584, 285], PK_MODELS.KAMP.color],
    ],
  );
  assert.equal(config.options.scales.y.max, 4630);
  assert.deepEqual(config.options.plugins.annotation.annotations, zoneBands('RACEMIQUE', 4630, labelFor));
  assert.equal(config.options.plugins.annotation.annotations.zone_6.label.content, 'zone:excessive');
});

test('light palette, no animation and no interaction, whatever the screen shows', () => {
  const { options } = printChartConfig({ simulationData: { timeline: [] }, timelineInputs: [], mode: 'ESKETAMINE', labelFor });
  assert.equal(options.animation, false);
  assert.equal(options.responsive, false);
  assert.deepEqual(options.events, []);
  assert.ok(options.devicePixelRatio >= 2, 'sharper than the screen');
  assert.equal(options.scales.y.title.color, '#334155');
  assert.equal(options.scales.x.title.color, '#334155');
  assert.equal(options.plugins.legend.labels.color, '#0f172a');
  assert.equal(options.scales.y.max, 50, 'nothing to show: the empty scale');
});

test('the printed dose strip: the entries in the paper palette, its plotting area on the printed chart\'s', () => {
  const inputs = buildTimelineInputs(5, 3);
  inputs[0].bolusMg = 35;
  inputs[1].perfRate = 0.3;
  const timeline = processTimelineEvents(inputs, 70, INFUSION_UNITS.MG_KG_H);
  const config = printDoseStripConfig({ timeline, unit: INFUSION_UNITS.MG_KG_H, t: (key) => key, margins: { left: 57, right: 9 } });
  assert.deepEqual(config.data.datasets.map((d) => d.data), [[35, null, null, null], [0, 0.3, 0.3, 0.3]]);
  assert.equal(config.options.animation, false);
  assert.equal(config.options.responsive, false);
  assert.deepEqual(config.options.events, []);
  assert.equal(config.options.scales.x.ticks.color, '#334155');
  const [left, right] = [{ width: 0 }, { width: 0 }];
  config.options.scales.yBolus.afterFit(left);
  config.options.scales.yRate.afterFit(right);
  assert.deepEqual([left.width, right.width], [57, 9]);
});
