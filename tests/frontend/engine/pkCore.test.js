import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import {
  APP_VERSION,
  MODES,
  PK_MODELS,
  CLINICAL_THRESHOLDS,
  INFUSION_UNITS,
  CalculatorEngine,
  parseDecimal,
  readTypedDecimal,
  formatNumber,
  processTimelineEvents,
  rateToMgKgMin,
  convertRate,
  roundConcentration,
  simulateUnrounded,
  generateSimulationData,
} from '../../../frontend/scripts/engine/pkCore.js';

// A timeline of `steps` intervals with entries typed at some indices: { index: { bolusMg, perfRate } }.
function timeline(steps, interval, typed = {}) {
  const inputs = [];
  for (let i = 0; i <= steps; i++) {
    inputs.push({ time: i * interval, bolusMg: 0, perfRate: '', ...typed[i] });
  }
  return inputs;
}

const MODEL_KEYS = ['DOMINO', 'CLEMENTS', 'KAMP'];

function cps(modelKey, inputs, weightKg = 70, infusionUnit) {
  return generateSimulationData({ model: PK_MODELS[modelKey], weightKg, timelineInputs: inputs, infusionUnit }).map(
    (p) => p.cp,
  );
}

function deepFrozen(value) {
  if (value === null || typeof value !== 'object') return true;
  return Object.isFrozen(value) && Object.values(value).every(deepFrozen);
}

describe('constant tables', () => {
  test('a bolus per kilogram gives the same curve at any weight', () => {
    // 0.5 mg/kg, as 35 mg at 70 kg: the model tables are per kilogram of their reference dose.
    for (const key of MODEL_KEYS) {
      const at70 = cps(key, timeline(60, 5, { 0: { bolusMg: 35 } }), 70);
      for (const weight of [35, 140, 52.5]) {
        assert.deepEqual(cps(key, timeline(60, 5, { 0: { bolusMg: 0.5 * weight } }), weight), at70, `${key} at ${weight} kg`);
      }
    }
  });

  test('the engine reads every unit code the unit selector offers, and each one differently', () => {
    const html = readFileSync(new URL('../../../frontend/index.html', import.meta.url), 'utf8');
    const select = /<select[^>]*id="infusionUnitSelect"[^>]*>([\s\S]*?)<\/select>/.exec(html)[1];
    const offered = [...select.matchAll(/<option[^>]*value="([^"]*)"/g)].map((m) => m[1]);
    assert.deepEqual([...offered].sort(), Object.values(INFUSION_UNITS).sort());
    // 1 in each unit at 70 kg: mg/kg/h, µg/kg/min and mg/h are three different doses.
    const doses = offered.map((unit) => rateToMgKgMin(1, unit, 70));
    assert.equal(new Set(doses).size, offered.length);
  });

  test('the version is the one the build writes from the project', () => {
    const project = readFileSync(new URL('../../../CMakeLists.txt', import.meta.url), 'utf8');
    assert.equal(APP_VERSION, /project\(dosiris VERSION (\S+)/.exec(project)[1]);
  });

  test('every table is frozen all the way down', () => {
    for (const table of [MODES, PK_MODELS, CLINICAL_THRESHOLDS, INFUSION_UNITS, CalculatorEngine]) {
      assert.ok(deepFrozen(table));
    }
    assert.throws(() => {
      PK_MODELS.DOMINO.A = 1;
    }, TypeError);
    assert.throws(() => {
      CLINICAL_THRESHOLDS.ESKETAMINE.zones[0].max = 99;
    }, TypeError);
  });
});

describe('CalculatorEngine', () => {
  const cases = [
    ['mgKgHToMicrogKgMin', 0.3, 5],
    ['microgKgMinToMgKgH', 5, 0.3],
    ['mgKgHToMicrogKgMin', 0, 0],
    ['mgKgHToMicrogKgMin', 6, 100],
    ['microgKgMinToMgKgH', 100, 6],
  ];
  for (const [fn, input, expected] of cases) {
    test(`${fn}(${input}) = ${expected}`, () => assert.equal(CalculatorEngine[fn](input), expected));
  }
});

describe('parseDecimal', () => {
  const cases = [
    ['35', 35],
    ['+2', 2],
    ['-2.5', -2.5],
    ['0.3', 0.3],
    ['.5', 0.5],
    ['5.', 5],
    ['1e3', 1000],
    ['2.5E-2', 0.025],
    ['1e', 1],
    ['12abc', 12],
    ['  3.5abc', 3.5],
    ['1.2.3', 1.2],
    ['3,5', 3],
    ['1e999', null],
    ['-1e999', null],
    ['abc12', null],
    ['$5', null],
    ['-', null],
    ['.', null],
    ['e5', null],
    ['Infinity', null],
    ['NaN', null],
    ['', null],
    ['   ', null],
    [0.3, 0.3],
    [-4, -4],
    [0, 0],
    [Infinity, null],
    [NaN, null],
    [null, null],
    [undefined, null],
    [true, null],
  ];
  for (const [input, expected] of cases) {
    test(`${JSON.stringify(input) ?? String(input)} -> ${expected}`, () => assert.equal(parseDecimal(input), expected));
  }
});

describe('readTypedDecimal', () => {
  // The first comma is the decimal point; what follows the leading number is ignored.
  const cases = [
    ['12,5', 12.5],
    ['12.5', 12.5],
    [',5', 0.5],
    ['1,2,3', 1.2],
    [' 72,5 ', 72.5],
    ['-0,3', -0.3],
    ['1,234.5', 1.234],
    [',', null],
    ['', null],
    ['abc', null],
    [0.3, 0.3],
    [null, null],
  ];
  for (const [input, expected] of cases) {
    test(`${JSON.stringify(input)} -> ${expected}`, () => assert.equal(readTypedDecimal(input), expected));
  }
});

describe('formatNumber', () => {
  const cases = [
    [-0, '0'],
    [0, '0'],
    [0.3, '0.3'],
    [0.1 + 0.2, '0.30000000000000004'],
    [12.25, '12.25'],
    [1500, '1500'],
    [-2.5, '-2.5'],
    [1e21, '1e+21'],
    [123456789012345680000, '123456789012345680000'],
    [1e-7, '1e-7'],
    [0.000001, '0.000001'],
    [NaN, ''],
    [Infinity, ''],
    [null, ''],
    [undefined, ''],
  ];
  for (const [input, expected] of cases) {
    test(`${Object.is(input, -0) ? '-0' : String(input)} -> ${JSON.stringify(expected)}`, () =>
      assert.equal(formatNumber(input), expected));
  }
});

describe('processTimelineEvents', () => {
  test('a typed rate carries forward until the next typed one; an explicit 0 stops it', () => {
    const inputs = timeline(5, 5, { 1: { perfRate: 0.3 }, 3: { perfRate: 0 }, 4: { perfRate: 1.5, bolusMg: 10 } });
    assert.deepEqual(processTimelineEvents(inputs, 70, 'mg_kg_h'), [
      { time: 0, bolusMg: 0, infusionRate: 0, isExplicit: false },
      { time: 5, bolusMg: 0, infusionRate: 0.3, isExplicit: true },
      { time: 10, bolusMg: 0, infusionRate: 0.3, isExplicit: false },
      { time: 15, bolusMg: 0, infusionRate: 0, isExplicit: true },
      { time: 20, bolusMg: 10, infusionRate: 1.5, isExplicit: true },
      { time: 25, bolusMg: 0, infusionRate: 1.5, isExplicit: false },
    ]);
  });

  test('texts are read by their leading number; a typed text without one stops the infusion', () => {
    const inputs = [
      { time: 0, bolusMg: '12mg', perfRate: '2 mg/kg/h' },
      { time: 1, bolusMg: 'x', perfRate: 'stop' },
      { time: 2, bolusMg: 0, perfRate: null },
      { time: 3, bolusMg: 0 },
    ];
    assert.deepEqual(
      processTimelineEvents(inputs).map(({ bolusMg, infusionRate, isExplicit }) => [bolusMg, infusionRate, isExplicit]),
      [
        [12, 2, true],
        [0, 0, true],
        [0, 0, false],
        [0, 0, false],
      ],
    );
  });

  test('negative values stay in the events as typed; weight and unit change nothing', () => {
    const inputs = timeline(2, 5, { 0: { bolusMg: -5, perfRate: -1 } });
    const expected = processTimelineEvents(inputs, 70, 'mg_kg_h');
    assert.deepEqual(expected[0], { time: 0, bolusMg: -5, infusionRate: -1, isExplicit: true });
    assert.equal(expected[2].infusionRate, -1);
    assert.deepEqual(processTimelineEvents(inputs, -3, 'mg_h'), expected);
    assert.deepEqual(processTimelineEvents(inputs, 0, 'bogus'), expected);
  });
});

describe('rate conversion to mg/kg/min', () => {
  const cases = [
    [0.3, 'mg_kg_h', 70, 0.005],
    [5, 'mcg_kg_min', 70, 0.005],
    [21, 'mg_h', 70, 21 / 70 / 60],
    [21, 'mg_h', 0, 0],
    [21, 'mg_h', -70, 0],
    [0.3, 'bogus', 70, 0.005],
    [0.3, undefined, 70, 0.005],
    [0, 'mg_kg_h', 70, 0],
    [-1, 'mcg_kg_min', 70, 0],
    [null, 'mg_kg_h', 70, 0],
  ];
  for (const [rate, unit, weight, expected] of cases) {
    test(`${rate} ${unit} at ${weight} kg`, () => assert.equal(rateToMgKgMin(rate, unit, weight), expected));
  }
});

describe('rate conversion between units', () => {
  const cases = [
    // rate, from, to, weight, expected
    [0.3, 'mg_kg_h', 'mcg_kg_min', 70, 5],
    [0.3, 'mg_kg_h', 'mg_h', 70, 21],
    [5, 'mcg_kg_min', 'mg_kg_h', 80, 0.3],
    [24, 'mg_h', 'mg_kg_h', 80, 0.3],
    [24, 'mg_h', 'mg_h', 0, 24],
    [24, 'mg_h', 'mcg_kg_min', 0, 0],
    // A rate not above 0 doses nothing, in its own unit as in any other.
    [-1, 'mg_kg_h', 'mg_kg_h', 70, 0],
    [-1, 'mg_h', 'mcg_kg_min', 70, 0],
    [-5, 'mcg_kg_min', 'mg_h', 70, 0],
    [null, 'mg_kg_h', 'mg_h', 70, 0],
  ];
  for (const [rate, from, to, weight, expected] of cases) {
    test(`${rate} ${from} in ${to} at ${weight} kg`, () => {
      const converted = convertRate(rate, from, to, weight);
      assert.ok(Math.abs(converted - expected) < 1e-12, `${converted}`);
    });
  }
  test('a rate in its own unit is kept exactly', () => {
    for (const rate of [0.1, 0.3, 1 / 3, 12.5]) assert.equal(convertRate(rate, 'mg_h', 'mg_h', 70), rate);
  });
});

describe('generateSimulationData', () => {
  // 70 kg, interval 5 min, mg/kg/h; values at 0, 5, ..., 30 min.
  const regimens = {
    'bolus 35 mg at 0': { 0: { bolusMg: 35 } },
    'rate 0.3 typed at 0': { 0: { perfRate: 0.3 } },
    'rate 0.3 typed at 10 only': { 2: { perfRate: 0.3 } },
    'rate 0.3 at 0, explicit 0 at 15': { 0: { perfRate: 0.3 }, 3: { perfRate: 0 } },
  };
  const reference = {
    'bolus 35 mg at 0': {
      DOMINO: [4209, 416, 273, 187, 133, 99, 78],
      CLEMENTS: [294, 254, 221, 193, 171, 152, 136],
      KAMP: [1556, 584, 285, 185, 145, 124, 111],
    },
    'rate 0.3 typed at 0': {
      DOMINO: [0, 52, 69, 80, 88, 94, 98],
      CLEMENTS: [0, 14, 26, 36, 45, 53, 60],
      KAMP: [0, 49, 69, 80, 89, 95, 101],
    },
    'rate 0.3 typed at 10 only': {
      DOMINO: [0, 0, 52, 69, 80, 88, 94],
      CLEMENTS: [0, 0, 14, 26, 36, 45, 53],
      KAMP: [0, 0, 49, 69, 80, 89, 95],
    },
    'rate 0.3 at 0, explicit 0 at 15': {
      DOMINO: [0, 52, 69, 28, 19, 14, 10],
      CLEMENTS: [0, 14, 26, 22, 19, 17, 15],
      KAMP: [0, 49, 69, 32, 19, 15, 13],
    },
  };

  for (const [name, typed] of Object.entries(regimens)) {
    for (const key of MODEL_KEYS) {
      test(`${name}: ${key}`, () => {
        const points = generateSimulationData({
          model: PK_MODELS[key],
          weightKg: 70,
          timelineInputs: timeline(60, 5, typed),
          infusionUnit: 'mg_kg_h',
        });
        assert.equal(points.length, 61);
        assert.deepEqual(points.slice(0, 7), reference[name][key].map((cp, i) => ({ time: 5 * i, cp })));
      });
    }
  }

  // The same rate written in each unit, for 70 kg: 0.3 mg/kg/h = 5 µg/kg/min = 21 mg/h.
  const rateRegimens = Object.keys(regimens).filter((name) => name.startsWith('rate'));
  const equivalents = [
    ['mcg_kg_min', 5],
    ['mg_h', 21],
  ];
  for (const name of rateRegimens) {
    for (const [unit, rate] of equivalents) {
      test(`${name} written as ${rate} ${unit} gives the same rows`, () => {
        const typed = Object.fromEntries(
          Object.entries(regimens[name]).map(([i, entry]) => [i, { perfRate: entry.perfRate === 0 ? 0 : rate }]),
        );
        for (const key of MODEL_KEYS) {
          assert.deepEqual(cps(key, timeline(60, 5, typed), 70, unit).slice(0, 7), reference[name][key]);
        }
      });
    }
  }

  test('bolus 35 mg with 0.3 mg/kg/h from 0 reaches 192, 219, 234 at 300 min', () => {
    const inputs = timeline(60, 5, { 0: { bolusMg: 35, perfRate: 0.3 } });
    assert.deepEqual(
      MODEL_KEYS.map((key) => cps(key, inputs).at(-1)),
      [192, 219, 234],
    );
  });

  test('the unit defaults to mg/kg/h; an unknown unit code is read as mg/kg/h', () => {
    const inputs = timeline(60, 5, { 0: { perfRate: 0.3 } });
    for (const key of MODEL_KEYS) {
      const expected = cps(key, inputs, 70, 'mg_kg_h');
      assert.deepEqual(cps(key, inputs, 70, undefined), expected);
      assert.deepEqual(cps(key, inputs, 70, 'mg/kg/h'), expected);
    }
  });

  const zeroCases = [
    ['weight 0', 0, { 0: { bolusMg: 35, perfRate: 0.3 } }],
    ['weight -5', -5, { 0: { bolusMg: 35, perfRate: 21 } }],
    ['weight not a number', NaN, { 0: { bolusMg: 35, perfRate: 0.3 } }],
    ['negative bolus', 70, { 0: { bolusMg: -35 } }],
    ['negative rate', 70, { 0: { perfRate: -0.3 } }],
    ['nothing typed', 70, {}],
  ];
  for (const [name, weight, typed] of zeroCases) {
    test(`${name} gives 0 at every point`, () => {
      for (const key of MODEL_KEYS) {
        for (const unit of ['mg_kg_h', 'mg_h']) {
          const points = cps(key, timeline(60, 5, typed), weight, unit);
          assert.equal(points.length, 61);
          assert.ok(points.every((cp) => cp === 0));
        }
      }
    });
  }

  test('a negative bolus or rate next to real doses counts as none', () => {
    const clean = timeline(20, 5, { 0: { bolusMg: 35, perfRate: 0.3 }, 6: { perfRate: 0 } });
    const noisy = timeline(20, 5, {
      0: { bolusMg: 35, perfRate: 0.3 },
      3: { bolusMg: -100 },
      6: { perfRate: -2 },
    });
    for (const key of MODEL_KEYS) assert.deepEqual(cps(key, noisy), cps(key, clean));
  });

  test('a rate typed only at the last point doses the last interval', () => {
    for (const key of MODEL_KEYS) {
      const points = cps(key, timeline(60, 5, { 60: { perfRate: 0.3 } }));
      assert.ok(points.slice(0, 60).every((cp) => cp === 0));
      assert.equal(points[60], cps(key, timeline(1, 5, { 0: { perfRate: 0.3 } }))[1]);
      assert.ok(points[60] > 0);
    }
  });

  test('a one-point timeline gives only the bolus peak', () => {
    const inputs = [{ time: 0, bolusMg: 35, perfRate: 0.3 }];
    assert.deepEqual(
      MODEL_KEYS.map((key) => generateSimulationData({ model: PK_MODELS[key], weightKg: 70, timelineInputs: inputs })),
      [[{ time: 0, cp: 4209 }], [{ time: 0, cp: 294 }], [{ time: 0, cp: 1556 }]],
    );
  });

  test('Clements has no third exponential: no division by its zero gamma, and C never enters', () => {
    const inputs = timeline(60, 5, { 0: { bolusMg: 35, perfRate: 0.3 } });
    const withBogusC = { ...PK_MODELS.CLEMENTS, C: 1e6 };
    const points = generateSimulationData({ model: withBogusC, weightKg: 70, timelineInputs: inputs });
    assert.deepEqual(points.map((p) => p.cp), cps('CLEMENTS', inputs));
    assert.ok(points.every((p) => Number.isInteger(p.cp)));
  });

  test('the result does not depend on how the time is cut into intervals', () => {
    // 0.3 mg/kg/h over the first 60 min, 40 mg at 60 min: a 1-min grid must meet the 5-min grid
    // at their shared times. The stop goes on the first point after 60 min, as each interval is
    // dosed at its end point's rate.
    const coarse = timeline(24, 5, { 0: { perfRate: 0.3 }, 12: { bolusMg: 40 }, 13: { perfRate: 0 } });
    const fine = timeline(120, 1, { 0: { perfRate: 0.3 }, 60: { bolusMg: 40 }, 61: { perfRate: 0 } });
    for (const key of MODEL_KEYS) {
      const c = simulateUnrounded({ model: PK_MODELS[key], weightKg: 70, timelineInputs: coarse });
      const f = simulateUnrounded({ model: PK_MODELS[key], weightKg: 70, timelineInputs: fine });
      for (let i = 0; i < c.length; i++) {
        assert.ok(Math.abs(c[i].sum - f[5 * i].sum) <= 1e-9 * c[i].sum + 1e-9, `${key} at ${c[i].time} min`);
      }
    }
  });

  test('the inputs are left untouched and the same inputs give the same numbers', () => {
    const inputs = timeline(10, 5, { 0: { bolusMg: '35', perfRate: '0.3' }, 4: { perfRate: 0 } });
    const copy = structuredClone(inputs);
    const first = cps('KAMP', inputs);
    assert.deepEqual(cps('KAMP', inputs), first);
    assert.deepEqual(inputs, copy);
  });
});

describe('rounding and out-of-range concentrations', () => {
  const roundCases = [
    [0, 0],
    [2.5, 3],
    [3.5, 4],
    [2.4999999999999996, 2],
    [0.49999999999999994, 0],
    [1e-300, 0],
    [4503599627370497, 4503599627370497],
    [Number.MAX_SAFE_INTEGER, Number.MAX_SAFE_INTEGER],
    [Number.MAX_SAFE_INTEGER + 2, null],
    [1e300, null],
    [Infinity, null],
    [NaN, null],
  ];
  for (const [sum, expected] of roundCases) {
    test(`${sum} -> ${expected}`, () => assert.equal(roundConcentration(sum), expected));
  }

  function assertOnlyWholeOrNull(points) {
    for (const { cp } of points) assert.ok(cp === null || Number.isSafeInteger(cp), `cp ${cp}`);
  }

  test('a bolus too large for a double gives out-of-range points, never NaN or Infinity', () => {
    for (const key of MODEL_KEYS) {
      const points = generateSimulationData({
        model: PK_MODELS[key],
        weightKg: 70,
        timelineInputs: timeline(60, 5, { 0: { bolusMg: 1e308 }, 3: { bolusMg: 35, perfRate: 1 } }),
      });
      assertOnlyWholeOrNull(points);
      assert.equal(points[0].cp, null);
      // An overflowed partial stays overflowed: no later point comes back as a number.
      assert.ok(points.every((p) => p.cp === null));
    }
  });

  test('an infinite partial whose decay factor underflows (0 × Infinity) stays out of range', () => {
    // Interval of 1000 min: e^(-1.35167 × 1000) is 0 in double precision.
    const points = generateSimulationData({
      model: PK_MODELS.DOMINO,
      weightKg: 70,
      timelineInputs: timeline(3, 1000, { 0: { bolusMg: 1e308 } }),
    });
    assert.deepEqual(points.map((p) => p.cp), [null, null, null, null]);
  });

  test('a finite value above the exact-integer range is out of range, and decays back into it', () => {
    // Peak near 1e17 ng/mL: beyond exact whole numbers, yet finite, so it decays like any other.
    const bolusMg = (1e17 * 70 * PK_MODELS.DOMINO.refDose) / (14300 + 2340 + 197);
    const points = generateSimulationData({
      model: PK_MODELS.DOMINO,
      weightKg: 70,
      timelineInputs: timeline(60, 5, { 0: { bolusMg } }),
    });
    assertOnlyWholeOrNull(points);
    assert.equal(points[0].cp, null);
    assert.ok(Number.isSafeInteger(points[60].cp) && points[60].cp > 0);
    const firstBack = points.findIndex((p) => p.cp !== null);
    assert.ok(points.slice(firstBack).every((p) => p.cp !== null));
  });

  test('a fixed rate for a vanishing weight overflows into out-of-range points', () => {
    const points = generateSimulationData({
      model: PK_MODELS.KAMP,
      weightKg: 1e-320,
      timelineInputs: timeline(10, 5, { 0: { perfRate: 21 } }),
      infusionUnit: 'mg_h',
    });
    assert.equal(points[0].cp, 0);
    assert.ok(points.slice(1).every((p) => p.cp === null));
  });
});
