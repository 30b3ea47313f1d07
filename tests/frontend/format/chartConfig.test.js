import { test } from 'node:test';
import assert from 'node:assert/strict';

import { CLINICAL_THRESHOLDS, MODES, PK_MODELS } from '../../../frontend/scripts/engine/pkCore.js';
import { chartDescription, seriesPeak, scaleMaximum, zoneBands, pointLabels, seriesDataset } from '../../../frontend/scripts/format/chartConfig.js';

const { ESKETAMINE, RACEMIQUE } = MODES;
const label = (key) => `L:${key}`;

test('the vertical maximum is 110 % of the peak rounded up in double precision', () => {
  const cases = [
    [0, 50],
    [-12, 50],
    [9, 10],
    [45, 50],
    [50, 56],
    [100, 111],
    [214, 236],
    [250, 275],
    [294, 324],
    [454, 500],
    [455, 501],
    [4209, 4630],
    [0.5, 1],
  ];
  for (const [peak, max] of cases) assert.equal(scaleMaximum(peak), max, `peak ${peak}`);
});

test('an absurd peak still gives a finite maximum', () => {
  assert.ok(Number.isFinite(scaleMaximum(Number.MAX_VALUE)));
  assert.equal(scaleMaximum(Number.POSITIVE_INFINITY), 50);
  assert.equal(scaleMaximum(Number.NaN), 50);
});

test('the peak takes finite values only: out-of-range points are gaps', () => {
  const cases = [
    [[], 0],
    [[{ data: [] }], 0],
    [[{ data: [0, 0, 0] }, { data: [0] }], 0],
    [[{ data: [3, 9, 4] }, { data: [8, 7] }], 9],
    [[{ data: [null, 12, null] }, { data: [null] }], 12],
    [[{ data: [null, null] }], 0],
    [[{ data: [Number.NaN, Infinity, -Infinity, 5] }], 5],
    [[{ data: [-5, -1] }], 0],
    [[{ data: [4209, 416] }, { data: [294] }, { data: [1556] }], 4209],
  ];
  for (const [datasets, peak] of cases) assert.equal(seriesPeak(datasets), peak, JSON.stringify(datasets));
});

function edges(bands) {
  return Object.fromEntries(Object.entries(bands).map(([key, b]) => [key, [b.yMin, b.yMax]]));
}

test('bands cover the zones below the maximum, cut at the maximum', () => {
  const cases = [
    { mode: ESKETAMINE, max: 50, want: { zone_0: [0, 10], zone_1: [10, 50] } },
    { mode: RACEMIQUE, max: 50, want: { zone_0: [0, 20], zone_1: [20, 50] } },
    {
      mode: ESKETAMINE,
      max: 4630,
      want: {
        zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 350],
        zone_4: [350, 500], zone_5: [500, 1000], zone_6: [1000, 4630],
      },
    },
    {
      mode: RACEMIQUE,
      max: 4630,
      want: {
        zone_0: [0, 20], zone_1: [20, 100], zone_2: [100, 300], zone_3: [300, 700],
        zone_4: [700, 1000], zone_5: [1000, 2000], zone_6: [2000, 4630],
      },
    },
    { mode: ESKETAMINE, max: 324, want: { zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 324] } },
    { mode: RACEMIQUE, max: 324, want: { zone_0: [0, 20], zone_1: [20, 100], zone_2: [100, 300], zone_3: [300, 324] } },
    // A zone starting exactly at the maximum is not drawn; one unit above gives a 1-high band.
    {
      mode: ESKETAMINE,
      max: 500,
      want: { zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 350], zone_4: [350, 500] },
    },
    {
      mode: ESKETAMINE,
      max: 501,
      want: {
        zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 350],
        zone_4: [350, 500], zone_5: [500, 501],
      },
    },
    { mode: ESKETAMINE, max: 1000, want: {
      zone_0: [0, 10], zone_1: [10, 50], zone_2: [50, 150], zone_3: [150, 350], zone_4: [350, 500], zone_5: [500, 1000],
    } },
  ];
  for (const { mode, max, want } of cases) {
    assert.deepEqual(edges(zoneBands(mode, max, label)), want, `${mode} under ${max}`);
  }
});

test('each band is an opaque, borderless box drawn first with a centred bold label', () => {
  for (const mode of [ESKETAMINE, RACEMIQUE]) {
    const bands = zoneBands(mode, 1e6, label);
    const zones = CLINICAL_THRESHOLDS[mode].zones;
    assert.equal(Object.keys(bands).length, zones.length);
    zones.forEach((zone, i) => {
      assert.deepEqual(bands[`zone_${i}`], {
        type: 'box',
        drawTime: 'beforeDraw',
        yMin: zone.min,
        yMax: Number.isFinite(zone.max) ? zone.max : 1e6,
        backgroundColor: zone.color,
        borderWidth: 0,
        label: {
          display: true,
          content: `L:${zone.zoneKey}`,
          color: zone.textHex,
          font: { size: 11, weight: 'bold' },
          position: 'center',
        },
      });
    });
  }
});

test('a theme look repaints the bands it names, edges them and scales every label', () => {
  const look = {
    zones: { analgesia: { fill: '#3a2c00', edge: '#e8b830' }, narcosis: { fill: '', edge: '' } },
    label: '#ffffff',
    scale: 2,
  };
  const bands = zoneBands(RACEMIQUE, 1e6, label, look);
  CLINICAL_THRESHOLDS[RACEMIQUE].zones.forEach((zone, i) => {
    const band = bands[`zone_${i}`];
    const own = zone.zoneKey === 'analgesia';
    assert.deepEqual(
      [band.backgroundColor, band.borderWidth, band.borderColor, band.label.color, band.label.font],
      [own ? '#3a2c00' : zone.color, own ? 2 : 0, own ? '#e8b830' : undefined, '#ffffff', { size: 22, weight: 'bold' }],
      zone.zoneKey,
    );
    assert.deepEqual([band.yMin, band.label.content], [zone.min, `L:${zone.zoneKey}`]);
  });
  // A size that is no factor leaves the labels at their own size.
  for (const scale of [0, -1, NaN, undefined]) {
    assert.deepEqual(zoneBands(ESKETAMINE, 50, label, { scale }).zone_0.label.font, { size: 11, weight: 'bold' }, String(scale));
  }
});

test('racemic bands are twice the esketamine ones, same colours and labels, stacked without a gap', () => {
  const top = 1e6;
  const esk = Object.values(zoneBands(ESKETAMINE, top, label));
  const rac = Object.values(zoneBands(RACEMIQUE, top, label));
  assert.deepEqual(
    esk.map((band) => band.label.content),
    ['inactive', 'anti_hyperalgesic', 'analgesia', 'psychedelic', 'emergence', 'narcosis', 'excessive'].map(label),
  );
  assert.equal(rac.length, esk.length);
  esk.forEach((band, i) => {
    const twice = rac[i];
    assert.equal(twice.yMin, 2 * band.yMin, `zone ${i} lower edge`);
    // The last zone is open above: both bands end at the maximum.
    assert.equal(twice.yMax, i === esk.length - 1 ? top : 2 * band.yMax, `zone ${i} upper edge`);
    assert.equal(twice.backgroundColor, band.backgroundColor);
    assert.equal(twice.label.color, band.label.color);
    assert.equal(twice.label.content, band.label.content);
  });
  for (const bands of [esk, rac]) {
    assert.equal(bands[0].yMin, 0);
    for (let i = 1; i < bands.length; i++) assert.equal(bands[i].yMin, bands[i - 1].yMax, `zone ${i} starts where ${i - 1} ends`);
  }
});

test('an unknown mode draws the esketamine zones', () => {
  assert.deepEqual(edges(zoneBands('NOPE', 50, label)), { zone_0: [0, 10], zone_1: [10, 50] });
});

test('point labels are the times followed by an apostrophe', () => {
  const cases = [
    [[], []],
    [[{ time: 0 }, { time: 5 }, { time: 10 }], ["0'", "5'", "10'"]],
    [[{ time: 0 }, { time: 600 }], ["0'", "600'"]],
  ];
  for (const [inputs, labels] of cases) assert.deepEqual(pointLabels(inputs), labels);
});

test('a series carries the model name, colour, width 3 and tension 0.2, with gaps kept', () => {
  const dataset = seriesDataset({
    key: 'kamp',
    model: PK_MODELS.KAMP,
    points: [{ time: 0, cp: 1556 }, { time: 5, cp: null }, { time: 10, cp: 285 }],
  });
  assert.deepEqual(dataset, {
    label: 'Kamp (2020)',
    data: [1556, null, 285],
    borderColor: PK_MODELS.KAMP.color,
    borderWidth: 3,
    tension: 0.2,
  });
});

test('the text alternative names each shown model with its peak and its time, and where the figures are', () => {
  const texts = {
    'models.chart_label': 'Curves.',
    'models.chart_none': 'None.',
    'models.chart_figures': 'See the table.',
    'models.chart_peak': '{model}: {peak} at {time}.',
  };
  const t = (key, params = {}) => Object.entries(params).reduce((text, [name, value]) => text.replace(`{${name}}`, value), texts[key]);
  const points = (values) => values.map((cp, i) => ({ time: i * 5, cp }));
  assert.equal(
    chartDescription([
      { model: PK_MODELS.DOMINO, points: points([4209, 468, 4209]) },
      { model: PK_MODELS.KAMP, points: points([null, 1556, 632]) },
    ], t),
    'Curves. Domino (1982): 4209 at 0. Kamp (2020): 1556 at 5. See the table.',
  );
  assert.equal(chartDescription([], t), 'Curves. None. See the table.');
});
