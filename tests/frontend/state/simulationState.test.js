import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import {
  state,
  MODEL_SERIES,
  buildTimelineInputs,
  readPositiveInt,
  setTimelineEntry,
  confirmTimelineEntry,
  resetTimeline,
  setMode,
  rebuildTimeline,
  resampleTimeline,
  entriesDroppedBy,
  setResolution,
  updateSimulation,
  effectiveWeight,
  effectiveUnit,
  isModelEnabled,
  setViews,
  setControlReader,
  setReference,
  lastComputation,
} from '../../../frontend/scripts/state/simulationState.js';
import { windowControls } from '../../../frontend/scripts/platform/controls.js';
import { PK_MODELS, generateSimulationData } from '../../../frontend/scripts/engine/pkCore.js';

const HOOKS = [
  'showWeightWarning',
  'applyModeLooks',
  'updateDynamicLabels',
  'updateChart',
  'relabelChart',
  'renderGrid',
  'restyleGrid',
  'clearGridFields',
  'renderTable',
  'showOverflowNotice',
  'showReference',
];

// Records every hook call as [name, ...args], in order.
function recordViews() {
  const calls = [];
  setViews(Object.fromEntries(HOOKS.map((name) => [name, (...args) => calls.push([name, ...args])])));
  return calls;
}

function clearViews() {
  setViews(Object.fromEntries(HOOKS.map((name) => [name, undefined])));
}

// The window's controls, as far as the state reads them.
function installDocument({ weight = '70', unit = 'mg_kg_h', switches = ['chkDomino', 'chkClements', 'chkKamp'] } = {}) {
  const controls = {};
  if (weight !== undefined) controls.patientWeight = { value: weight };
  if (unit !== undefined) controls.infusionUnitSelect = { value: unit };
  for (const id of ['chkDomino', 'chkClements', 'chkKamp']) {
    if (switches.includes(id)) controls[id] = { checked: true };
  }
  globalThis.document = { getElementById: (id) => controls[id] ?? null };
  return controls;
}

function resetState() {
  state.currentMode = 'ESKETAMINE';
  state.timerMin = 5;
  state.timespanCount = 60;
  state.timelineInputs = buildTimelineInputs(5, 60);
  state.currentSimulationData = null;
}

const hookNames = (calls) => calls.map(([name]) => name);
const lastCall = (calls, name) => calls.findLast(([n]) => n === name);

test('the state starts with its defaults and nothing computed', () => {
  assert.equal(state.currentMode, 'ESKETAMINE');
  assert.equal(state.timerMin, 5);
  assert.equal(state.timespanCount, 60);
  assert.equal(state.currentSimulationData, null);
  assert.deepEqual(state.timelineInputs, buildTimelineInputs(5, 60));
});

describe('simulation state', () => {
  beforeEach(() => {
    resetState();
    clearViews();
    setControlReader(windowControls);
  });
  afterEach(() => {
    delete globalThis.document;
  });

  describe('buildTimelineInputs', () => {
    const cases = [
      [5, 60, 61, 300],
      [1, 1, 2, 1],
      [10, 60, 61, 600],
      [1, 500, 501, 500],
    ];
    for (const [interval, steps, length, last] of cases) {
      test(`${interval} min × ${steps}: ${length} points up to ${last} min`, () => {
        const inputs = buildTimelineInputs(interval, steps);
        assert.equal(inputs.length, length);
        inputs.forEach((entry, i) => assert.deepEqual(entry, { time: i * interval, bolusMg: 0, perfRate: '' }));
        assert.equal(inputs.at(-1).time, last);
      });
    }
  });

  describe('readPositiveInt', () => {
    const cases = [
      ['12', 5, undefined, 12],
      [' 12 ', 5, undefined, 12],
      ['007', 5, undefined, 7],
      ['2.5', 5, undefined, 2],
      ['12abc', 5, undefined, 12],
      ['+4', 5, undefined, 4],
      ['0', 5, undefined, 5],
      ['', 60, 500, 60],
      ['-3', 5, undefined, 5],
      ['abc', 5, undefined, 5],
      [undefined, 5, undefined, 5],
      [7, 5, undefined, 7],
      ['900', 60, 500, 500],
      ['500', 60, 500, 500],
      ['1', 60, 500, 1],
      ['900', 5, undefined, 900],
      // Too many digits for an exact integer: the count is capped, the interval keeps its value.
      ['9'.repeat(400), 60, 500, 500],
      ['9'.repeat(400), 5, undefined, 5],
      ['99999999999999999', 5, undefined, 5],
    ];
    for (const [text, fallback, cap, expected] of cases) {
      const label = typeof text === 'string' && text.length > 20 ? `${text.length} nines` : JSON.stringify(text);
      test(`${label}, fallback ${fallback}, cap ${cap} -> ${expected}`, () =>
        assert.equal(readPositiveInt(text, fallback, cap), expected));
    }
  });

  describe('setTimelineEntry', () => {
    // [typed text, stored perfRate, stored bolusMg, refused]: only a whole number of 0 or more
    // is a dose; any other text counts as no entry and is kept to be shown as refused.
    const cases = [
      ['0.3', 0.3, 0.3, false],
      ['3,5', 3.5, 3.5, false],
      [' 2,5 ', 2.5, 2.5, false],
      ['0.', 0, 0, false],
      ['0', 0, 0, false],
      ['', '', 0, false],
      ['   ', '', 0, false],
      ['1,2,3', '', 0, true],
      ['12 mg', '', 0, true],
      ['7O', '', 0, true],
      ['1e3', '', 0, true],
      ['-2', '', 0, true],
      ['abc', '', 0, true],
      [',', '', 0, true],
      ['1e999', '', 0, true],
    ];
    for (const [text, perfRate, bolusMg, refused] of cases) {
      test(`${JSON.stringify(text)} -> rate ${JSON.stringify(perfRate)}, bolus ${bolusMg}${refused ? ', refused' : ''}`, () => {
        const calls = recordViews();
        setTimelineEntry(3, 'perfRate', text);
        setTimelineEntry(3, 'bolusMg', text);
        const invalid = refused ? { invalidText: { perfRate: text, bolusMg: text } } : {};
        assert.deepEqual(state.timelineInputs[3], { time: 15, bolusMg, perfRate, ...invalid });
        assert.equal(hookNames(calls).filter((n) => n === 'renderTable').length, 2);
      });
    }

    test('a refused text is forgotten once the field holds a dose or nothing again, and on a reset', () => {
      setTimelineEntry(2, 'perfRate', '0.3 mg');
      setTimelineEntry(2, 'bolusMg', '5O');
      setTimelineEntry(2, 'perfRate', '0.3');
      assert.deepEqual(state.timelineInputs[2], { time: 10, bolusMg: 0, perfRate: 0.3, invalidText: { bolusMg: '5O' } });
      resetTimeline();
      assert.deepEqual(state.timelineInputs[2], { time: 10, bolusMg: 0, perfRate: '' });
    });

    test('an empty text clears an earlier entry', () => {
      setTimelineEntry(0, 'perfRate', '0.3');
      setTimelineEntry(0, 'bolusMg', '35');
      setTimelineEntry(0, 'perfRate', '');
      setTimelineEntry(0, 'bolusMg', '');
      assert.deepEqual(state.timelineInputs[0], { time: 0, bolusMg: 0, perfRate: '' });
    });

    test('confirming a rate field that shows a carried rate keeps it carried; a typed one stands', () => {
      setTimelineEntry(0, 'perfRate', '0.3');
      confirmTimelineEntry(4, 'perfRate', '0.3');
      assert.equal(state.timelineInputs[4].perfRate, '', 'still carried: the field only showed the rate');
      const calls = recordViews();
      setTimelineEntry(0, 'perfRate', '0.5');
      const [, timeline] = calls.find(([name]) => name === 'restyleGrid');
      assert.equal(timeline[4].infusionRate, 0.5, 'the change carries past it');
      setTimelineEntry(5, 'perfRate', '0.2');
      confirmTimelineEntry(5, 'perfRate', '0.2');
      assert.equal(state.timelineInputs[5].perfRate, 0.2);
      confirmTimelineEntry(6, 'bolusMg', '12,5');
      assert.equal(state.timelineInputs[6].bolusMg, 12.5);
    });

    test('an unknown index or field changes nothing and runs no update', () => {
      const before = structuredClone(state.timelineInputs);
      const calls = recordViews();
      setTimelineEntry(61, 'bolusMg', '5');
      setTimelineEntry(-1, 'bolusMg', '5');
      setTimelineEntry(0, 'time', '5');
      assert.deepEqual(state.timelineInputs, before);
      assert.deepEqual(calls, []);
    });

    test('a bolus of 35 mg at 0 min starts the curves at 4209, 294 and 1556 for 70 kg', () => {
      installDocument();
      setTimelineEntry(0, 'bolusMg', '35');
      const data = state.currentSimulationData;
      assert.deepEqual([data.domino[0].cp, data.clements[0].cp, data.kamp[0].cp], [4209, 294, 1556]);
      assert.equal(data.timeline[0].bolusMg, 35);
    });
  });

  describe('values read from the controls', () => {
    const weightCases = [
      ['82.5', 82.5],
      ['0', 70],
      ['', 70],
      ['abc', 70],
      ['-5', 70],
      ['7O', 70],
      ['1e3', 70],
      ['72 kg', 70],
      ['72,5', 72.5],
      ['1e999', 70],
      [undefined, 70],
    ];
    for (const [typed, expected] of weightCases) {
      test(`weight field ${JSON.stringify(typed) ?? 'missing'} -> ${expected} kg`, () => {
        installDocument({ weight: typed });
        assert.equal(effectiveWeight(), expected);
      });
    }

    const unitCases = [
      ['mg_h', 'mg_h'],
      ['mcg_kg_min', 'mcg_kg_min'],
      ['mg_kg_h', 'mg_kg_h'],
      ['', 'mg_kg_h'],
      ['bogus', 'mg_kg_h'],
      [undefined, 'mg_kg_h'],
    ];
    for (const [selected, expected] of unitCases) {
      test(`unit selector ${JSON.stringify(selected) ?? 'missing'} -> ${expected}`, () => {
        installDocument({ unit: selected });
        assert.equal(effectiveUnit(), expected);
      });
    }

    test('without a document: 70 kg, mg/kg/h, every model off', () => {
      assert.equal(effectiveWeight(), 70);
      assert.equal(effectiveUnit(), 'mg_kg_h');
      for (const { switchId } of MODEL_SERIES) assert.equal(isModelEnabled(switchId), false);
    });

    test('controls are read afresh at every update', () => {
      const controls = installDocument();
      setTimelineEntry(0, 'perfRate', '21');
      const kampAt = (typed, weightKg, infusionUnit) =>
        generateSimulationData({
          model: PK_MODELS.KAMP,
          weightKg,
          timelineInputs: buildTimelineInputs(5, 60).map((e, i) => (i === 0 ? { ...e, perfRate: typed } : e)),
          infusionUnit,
        });
      assert.deepEqual(state.currentSimulationData.kamp, kampAt(21, 70, 'mg_kg_h'));
      controls.infusionUnitSelect.value = 'mg_h';
      updateSimulation();
      assert.deepEqual(state.currentSimulationData.kamp, kampAt(0.3, 70, 'mg_kg_h'));
      controls.patientWeight.value = '35';
      updateSimulation();
      assert.deepEqual(state.currentSimulationData.kamp, kampAt(0.6, 70, 'mg_kg_h'));
    });
  });

  describe('updateSimulation', () => {
    test('calls the views in order, after storing the results they read', () => {
      installDocument();
      const calls = [];
      const hooks = Object.fromEntries(HOOKS.map((name) => [name, (...args) => calls.push([name, ...args])]));
      hooks.restyleGrid = (timeline) => calls.push(['restyleGrid', timeline, state.currentSimulationData]);
      setViews(hooks);
      updateSimulation();
      assert.deepEqual(hookNames(calls), [
        'showWeightWarning',
        'updateChart',
        'showReference',
        'restyleGrid',
        'renderTable',
        'showOverflowNotice',
      ]);
      const data = state.currentSimulationData;
      assert.equal(lastCall(calls, 'restyleGrid')[2], data);
      assert.equal(lastCall(calls, 'renderTable')[1], data);
    });

    test('the grid is handed the timeline of the update, the chart its series, both from one reading', () => {
      installDocument({ weight: '35', unit: 'mg_h' });
      const calls = recordViews();
      setTimelineEntry(2, 'perfRate', '21');
      const data = state.currentSimulationData;
      const [, timeline] = lastCall(calls, 'restyleGrid');
      assert.equal(timeline, data.timeline, 'the grid gets the stored timeline itself');
      assert.deepEqual(
        timeline.slice(0, 4).map(({ infusionRate, isExplicit }) => [infusionRate, isExplicit]),
        [[0, false], [0, false], [21, true], [21, false]],
      );
      const [, seriesList] = lastCall(calls, 'updateChart');
      for (const { key, points } of seriesList) assert.equal(points, data[key]);
      assert.deepEqual(
        data.kamp,
        generateSimulationData({ model: PK_MODELS.KAMP, weightKg: 35, timelineInputs: state.timelineInputs, infusionUnit: 'mg_h' }),
      );
    });

    test('the chart gets Domino, Clements and Kamp in that order, each switch giving its own model', () => {
      installDocument();
      setTimelineEntry(0, 'bolusMg', '35');
      const firstValues = (seriesList) => seriesList.map(({ model, points }) => [model.name, points[0].cp]);
      const calls = recordViews();
      updateSimulation();
      assert.deepEqual(firstValues(lastCall(calls, 'updateChart')[1]), [
        ['Domino (1982)', 4209],
        ['Clements (1981)', 294],
        ['Kamp (2020)', 1556],
      ]);
      const alone = { chkDomino: ['Domino (1982)', 4209], chkClements: ['Clements (1981)', 294], chkKamp: ['Kamp (2020)', 1556] };
      for (const [switchId, expected] of Object.entries(alone)) {
        installDocument({ switches: [switchId] });
        updateSimulation();
        assert.deepEqual(firstValues(lastCall(calls, 'updateChart')[1]), [expected], switchId);
      }
    });

    test('at start-up with nothing typed every series is 0 at all 61 points', () => {
      installDocument();
      const calls = recordViews();
      updateSimulation();
      const [, seriesList, mode] = lastCall(calls, 'updateChart');
      assert.equal(mode, 'ESKETAMINE');
      assert.deepEqual(
        seriesList.map(({ key, model }) => [key, model]),
        MODEL_SERIES.map(({ key, model }) => [key, model]),
      );
      const data = state.currentSimulationData;
      assert.equal(data.timeline.length, 61);
      for (const { key, points } of seriesList) {
        assert.equal(data[key], points);
        assert.equal(points.length, 61);
        assert.ok(points.every((p, i) => p.time === 5 * i && p.cp === 0));
      }
      assert.deepEqual(lastCall(calls, 'showWeightWarning'), ['showWeightWarning', false, 'typed']);
      assert.deepEqual(lastCall(calls, 'showOverflowNotice'), ['showOverflowNotice', false]);
    });

    const switchCases = [
      [['chkDomino', 'chkClements', 'chkKamp'], ['domino', 'clements', 'kamp']],
      [['chkKamp'], ['kamp']],
      [['chkDomino', 'chkKamp'], ['domino', 'kamp']],
      [[], []],
    ];
    for (const [on, keys] of switchCases) {
      test(`switches on: ${on.join(', ') || 'none'} (a missing switch counts as off)`, () => {
        installDocument({ switches: on });
        const calls = recordViews();
        updateSimulation();
        assert.deepEqual(lastCall(calls, 'updateChart')[1].map((s) => s.key), keys);
        const data = state.currentSimulationData;
        for (const { key } of MODEL_SERIES) assert.equal(key in data, keys.includes(key));
        assert.equal(data.timeline.length, 61);
      });
    }

    test('without a document no series is computed but the timeline is stored', () => {
      setTimelineEntry(2, 'perfRate', '0.3');
      assert.deepEqual(Object.keys(state.currentSimulationData), ['timeline']);
      assert.equal(state.currentSimulationData.timeline[5].infusionRate, 0.3);
    });

    const warningCases = [
      ['70', false],
      ['0', false],
      ['', false],
      ['30', false],
      ['120', false],
      ['29.9', true],
      ['120.1', true],
      ['-5', false],
    ];
    for (const [weight, shown] of warningCases) {
      test(`weight ${JSON.stringify(weight)}: warning ${shown ? 'shown' : 'hidden'}`, () => {
        installDocument({ weight });
        const calls = recordViews();
        updateSimulation();
        assert.deepEqual(lastCall(calls, 'showWeightWarning').slice(0, 2), ['showWeightWarning', shown]);
      });
    }

    test('weights "0", "", "-5" and "7O" compute with 70 kg, and the field is told which', () => {
      const seventy = () => {
        installDocument({ weight: '70' });
        updateSimulation();
        return state.currentSimulationData;
      };
      setTimelineEntry(0, 'bolusMg', '35');
      setTimelineEntry(0, 'perfRate', '0.3');
      const expected = seventy();
      for (const [weight, kind] of [['0', 'invalid'], ['', 'empty'], ['-5', 'invalid'], ['7O', 'invalid']]) {
        installDocument({ weight });
        const calls = recordViews();
        updateSimulation();
        assert.deepEqual(state.currentSimulationData, expected, weight);
        assert.deepEqual(lastCall(calls, 'showWeightWarning'), ['showWeightWarning', false, kind], weight);
      }
      installDocument({ weight: '70' });
      const calls = recordViews();
      updateSimulation();
      assert.deepEqual(lastCall(calls, 'showWeightWarning'), ['showWeightWarning', false, 'typed']);
    });

    test('an out-of-range concentration raises the overflow notice, and clearing it lowers it', () => {
      installDocument();
      const calls = recordViews();
      setTimelineEntry(0, 'bolusMg', `1${'0'.repeat(308)}`);
      assert.deepEqual(lastCall(calls, 'showOverflowNotice'), ['showOverflowNotice', true]);
      assert.equal(state.currentSimulationData.domino[0].cp, null);
      setTimelineEntry(0, 'bolusMg', '');
      assert.deepEqual(lastCall(calls, 'showOverflowNotice'), ['showOverflowNotice', false]);
    });
  });

  describe('editing operations', () => {
    test('reset clears every entry, keeps length, resolution, unit and mode', () => {
      const controls = installDocument({ unit: 'mg_h' });
      state.timespanCount = 10;
      state.timerMin = 3;
      rebuildTimeline();
      setMode('RACEMIQUE');
      setTimelineEntry(0, 'bolusMg', '35');
      setTimelineEntry(4, 'perfRate', '21');
      const calls = recordViews();
      resetTimeline();
      assert.deepEqual(state.timelineInputs, buildTimelineInputs(3, 10));
      assert.equal(state.currentMode, 'RACEMIQUE');
      assert.equal(controls.infusionUnitSelect.value, 'mg_h');
      assert.equal(effectiveUnit(), 'mg_h');
      assert.deepEqual(hookNames(calls).slice(0, 2), ['clearGridFields', 'showWeightWarning']);
      assert.ok(state.currentSimulationData.kamp.every((p) => p.cp === 0));
      assert.equal(state.currentSimulationData.kamp.length, 11);
    });

    test('interval 10 keeps the entries on its time points, drops the others and spans 0-600 min', () => {
      installDocument();
      setTimelineEntry(1, 'bolusMg', '35');
      setTimelineEntry(1, 'perfRate', '0.3');
      setTimelineEntry(2, 'perfRate', '0,5');
      assert.equal(entriesDroppedBy(10, 60), 1);
      const calls = recordViews();
      setResolution(readPositiveInt('10', state.timerMin), state.timespanCount);
      assert.deepEqual(
        state.timelineInputs,
        buildTimelineInputs(10, 60).map((e) => (e.time === 10 ? { ...e, perfRate: 0.5 } : e)),
      );
      assert.equal(state.timelineInputs.at(-1).time, 600);
      assert.deepEqual(hookNames(calls), [
        'relabelChart',
        'renderGrid',
        'updateDynamicLabels',
        'showWeightWarning',
        'updateChart',
        'showReference',
        'restyleGrid',
        'renderTable',
        'showOverflowNotice',
      ]);
      assert.equal(calls[0][1], state.timelineInputs);
      assert.equal(state.currentSimulationData.domino.at(-1).time, 600);
      assert.ok(state.currentSimulationData.domino.slice(1).every((p) => p.cp > 0), 'the kept rate is computed');
    });

    test('committing 0 keeps the value in force and every entry', () => {
      setTimelineEntry(0, 'bolusMg', '35');
      setTimelineEntry(60, 'perfRate', '0.3');
      const before = structuredClone(state.timelineInputs);
      setResolution(state.timerMin, readPositiveInt('0', state.timespanCount, 500));
      assert.equal(state.timespanCount, 60);
      assert.deepEqual(state.timelineInputs, before);
    });

    test('a new resolution keeps every entry whose time is still a time point', () => {
      // Entries at 0 (bolus and rate: one entry), 10, 25 and 300 min on the 5 x 60 grid.
      const typed = buildTimelineInputs(5, 60).map((e) => {
        if (e.time === 0) return { ...e, bolusMg: 35, perfRate: 0.3 };
        if (e.time === 10) return { ...e, perfRate: 0 };
        if (e.time === 25) return { ...e, bolusMg: -2 };
        if (e.time === 300) return { ...e, perfRate: 1.5 };
        return e;
      });
      const cases = [
        // [interval, count, entries kept as { time: [bolusMg, perfRate] }, dropped]
        [5, 72, { 0: [35, 0.3], 10: [0, 0], 25: [-2, ''], 300: [0, 1.5] }, 0],
        [5, 500, { 0: [35, 0.3], 10: [0, 0], 25: [-2, ''], 300: [0, 1.5] }, 0],
        [5, 59, { 0: [35, 0.3], 10: [0, 0], 25: [-2, ''] }, 1],
        [5, 1, { 0: [35, 0.3] }, 3],
        [10, 60, { 0: [35, 0.3], 10: [0, 0], 300: [0, 1.5] }, 1],
        [1, 300, { 0: [35, 0.3], 10: [0, 0], 25: [-2, ''], 300: [0, 1.5] }, 0],
        [3, 60, { 0: [35, 0.3] }, 3],
        [25, 12, { 0: [35, 0.3], 25: [-2, ''], 300: [0, 1.5] }, 1],
      ];
      for (const [interval, count, kept, dropped] of cases) {
        const where = `${interval} min x ${count}`;
        const result = resampleTimeline(typed, interval, count);
        assert.equal(result.dropped, dropped, where);
        assert.equal(result.timelineInputs.length, count + 1, where);
        const held = Object.fromEntries(
          result.timelineInputs.filter((e) => e.bolusMg !== 0 || e.perfRate !== '').map((e) => [e.time, [e.bolusMg, e.perfRate]]),
        );
        assert.deepEqual(held, kept, where);
      }
      assert.equal(typed[0].bolusMg, 35, 'the entries given are left as they were');
    });

    test('an interval count of 1 gives two points', () => {
      state.timespanCount = readPositiveInt('1', state.timespanCount, 500);
      rebuildTimeline();
      assert.deepEqual(state.timelineInputs.map((e) => e.time), [0, 5]);
    });

    test('switching the mode restyles the buttons and changes nothing in the numbers', () => {
      installDocument();
      setTimelineEntry(0, 'bolusMg', '35');
      const before = state.currentSimulationData;
      const calls = recordViews();
      setMode('RACEMIQUE');
      assert.equal(state.currentMode, 'RACEMIQUE');
      assert.deepEqual(calls[0], ['applyModeLooks', 'RACEMIQUE']);
      assert.equal(lastCall(calls, 'updateChart')[2], 'RACEMIQUE');
      assert.deepEqual(state.currentSimulationData, before);
      setMode('ESKETAMINE');
      assert.equal(state.currentMode, 'ESKETAMINE');
    });

    test('a mode code other than the racemic one selects esketamine', () => {
      for (const [asked, mode] of [['RACEMIQUE', 'RACEMIQUE'], ['ESKETAMINE', 'ESKETAMINE'], ['racemique', 'ESKETAMINE'], [undefined, 'ESKETAMINE']]) {
        const calls = recordViews();
        setMode(asked);
        assert.equal(state.currentMode, mode, String(asked));
        assert.deepEqual(calls[0], ['applyModeLooks', mode]);
      }
    });
  });

  describe('a reference plan to compare with', () => {
    const usual = {
      label: 'usual',
      mode: 'ESKETAMINE',
      weightKg: 70,
      infusionUnit: 'mg_kg_h',
      timelineInputs: buildTimelineInputs(10, 6).map((e) => (e.time === 0 ? { ...e, perfRate: 0.3 } : e)),
    };
    afterEach(() => setReference(null));

    test('is drawn for the switched-on models on the current time points, and follows a new grid', () => {
      installDocument({ switches: ['chkDomino', 'chkKamp'] });
      const calls = recordViews();
      setReference(usual);
      const shown = lastCall(calls, 'showReference')[1];
      assert.equal(shown, lastComputation().reference);
      assert.deepEqual(shown.series.map(({ key }) => key), ['domino', 'kamp']);
      // The current grid runs 5 min x 60; the reference ends at 60 min.
      assert.deepEqual(shown.series[0].points.map(({ time }) => time), [0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60]);
      state.timerMin = 20;
      rebuildTimeline();
      assert.deepEqual(lastComputation().reference.series[1].points.map(({ time }) => time), [0, 20, 40, 60]);
    });

    test('says when its form differs from the current one, and goes when removed', () => {
      installDocument();
      setReference({ ...usual, mode: 'RACEMIQUE' });
      assert.equal(lastComputation().reference.formsDiffer, true);
      setMode('RACEMIQUE');
      assert.equal(lastComputation().reference.formsDiffer, false);
      setMode('ESKETAMINE');
      const calls = recordViews();
      setReference(null);
      assert.equal(lastCall(calls, 'showReference')[1], null);
      assert.equal(lastComputation().reference, null);
    });
  });
});
