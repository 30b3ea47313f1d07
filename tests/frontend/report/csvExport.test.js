import { test, describe, mock, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import fc from '../../support/properties.js';
import { WORKED_EXAMPLE_REPORT } from '../../fixtures/workedExampleReport.js';

import {
  PK_MODELS,
  INFUSION_UNITS,
  generateSimulationData,
  processTimelineEvents,
} from '../../../frontend/scripts/engine/pkCore.js';
import { buildTimelineInputs, state } from '../../../frontend/scripts/state/simulationState.js';
import {
  buildCsvReport,
  csvTextField,
  exportSimulationToCSV,
  triggerExport,
} from '../../../frontend/scripts/report/csvExport.js';
import { buildReportFileName } from '../../../frontend/scripts/format/fileName.js';
import { textDataUri } from '../../../frontend/scripts/platform/saveFile.js';
import { APP_VERSION } from '../../../frontend/scripts/version.js';

const buildDataUri = (text) => textDataUri('text/csv', text);

const CLICK_TIME = new Date(2025, 2, 7, 9, 5, 3); // 09:05:03, 7 March 2025, local time

function catalogue(lang) {
  return JSON.parse(readFileSync(new URL(`../../../frontend/locales/${lang}.json`, import.meta.url), 'utf8'));
}

// The look-up the report relies on: a dotted key's text, or the key itself.
function translator(lang) {
  const texts = lang ? catalogue(lang) : {};
  return (key) => {
    const found = key.split('.').reduce((node, part) => (node == null ? undefined : node[part]), texts);
    return typeof found === 'string' && found !== '' ? found : key;
  };
}

const MODEL_KEYS = { domino: PK_MODELS.DOMINO, clements: PK_MODELS.CLEMENTS, kamp: PK_MODELS.KAMP };

// Results as the simulation state builds them, from the real engine.
function simulate({
  interval = 5,
  steps = 2,
  entries = {},
  weight = 70,
  unit = INFUSION_UNITS.MG_KG_H,
  models = ['domino', 'kamp'],
} = {}) {
  const inputs = buildTimelineInputs(interval, steps);
  for (const [index, entry] of Object.entries(entries)) Object.assign(inputs[index], entry);
  const data = { timeline: processTimelineEvents(inputs, weight, unit) };
  for (const key of models) {
    data[key] = generateSimulationData({ model: MODEL_KEYS[key], weightKg: weight, timelineInputs: inputs, infusionUnit: unit });
  }
  return data;
}

const WORKED_ENTRIES = { 0: { bolusMg: 35 }, 1: { perfRate: 0.3 } };

function report({ lang = 'en', name = 'Bed 4 (Réveil)', weight = 70, unit = 'mg_kg_h', ...simulation } = {}) {
  const data = simulate({ entries: WORKED_ENTRIES, weight, unit, ...simulation });
  const text = buildCsvReport(data, { name, weight, infusionUnit: unit }, translator(lang));
  return { text, lines: text.split('\n'), fileName: buildReportFileName(name, CLICK_TIME) };
}

describe('worked example', () => {
  test('English report, byte for byte', () => {
    const { text, fileName } = report();
    const expected = WORKED_EXAMPLE_REPORT;
    assert.equal(text, expected);
    const bytes = Buffer.from(text, 'utf8');
    assert.equal(bytes.length, 272);
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
    assert.ok(!bytes.includes(0x0d), 'no carriage return anywhere');
    assert.equal(fileName, 'dosiris_bed_4_reveil_2025_07_03_09_05_03.csv');
  });

  test('Clements switched on fills its column', () => {
    const { lines } = report({ models: ['domino', 'clements', 'kamp'] });
    assert.deepEqual(lines.slice(7, 10).map((line) => line.split(',')[4]), ['294', '268', '246']);
  });
});

describe('further report cases', () => {
  const cases = [
    {
      title: 'empty name: no name line, no slug',
      args: { name: '' },
      check: ({ lines, fileName }) => {
        assert.equal(lines[1], 'Patient weight (kg):,70');
        assert.ok(!lines.some((line) => line.startsWith('Patient Name')));
        assert.equal(fileName, 'dosiris_2025_07_03_09_05_03.csv');
      },
    },
    {
      title: 'Chinese name kept, empty slug',
      args: { name: '张三' },
      check: ({ lines, fileName }) => {
        assert.equal(lines[1], 'Patient Name:,张三');
        assert.equal(fileName, 'dosiris_2025_07_03_09_05_03.csv');
      },
    },
    {
      title: 'spaces around a name stay in the report, not in the slug',
      args: { name: '  Éloïse  ' },
      check: ({ lines, fileName }) => {
        assert.equal(lines[1], 'Patient Name:,  Éloïse  ');
        assert.equal(fileName, 'dosiris_eloise_2025_07_03_09_05_03.csv');
      },
    },
    {
      title: 'a name of spaces only is written, with no slug',
      args: { name: '   ' },
      check: ({ lines, fileName }) => {
        assert.equal(lines[1], 'Patient Name:,   ');
        assert.equal(fileName, 'dosiris_2025_07_03_09_05_03.csv');
      },
    },
    {
      title: 'negative bolus written with its sign, empty bolus as 0',
      args: { entries: { 0: { bolusMg: -5 }, 2: { bolusMg: 0 } } },
      check: ({ lines }) => {
        assert.match(lines[7], /^0,-5,0,/);
        assert.match(lines[9], /^10,0,0,/);
      },
    },
    {
      title: 'default resolution gives 61 rows, 0 to 300 min',
      args: { steps: 60 },
      check: ({ lines }) => {
        const rows = lines.slice(7, -1);
        assert.equal(rows.length, 61);
        assert.deepEqual(rows.map((row) => Number(row.split(',')[0])), Array.from({ length: 61 }, (_, i) => i * 5));
        assert.equal(lines.at(-1), '', 'the last line ends with a line feed');
      },
    },
    {
      title: 'French labels, no space before the colon',
      args: { lang: 'fr' },
      check: ({ lines }) => {
        assert.equal(lines[0], '\uFEFFDosiris - Rapport de donnees brutes');
        assert.equal(lines[1], 'Nom du patient:,Bed 4 (Réveil)');
        assert.equal(lines[3], 'Unite de perfusion:,mg_kg_h');
        assert.equal(lines[6], 'Temps (min),Bolus (mg),Perfusion active,Domino (ng/mL),Clements (ng/mL),Kamp (ng/mL)');
      },
    },
    {
      title: 'no catalogue: every label is its key',
      args: { lang: null },
      check: ({ lines }) => {
        assert.deepEqual(lines.slice(0, 7), [
          '\uFEFFcsv.title',
          'patient.name_label:,Bed 4 (Réveil)',
          'csv.weight:,70',
          'csv.unit:,mg_kg_h',
          `csv.version:,v${APP_VERSION}`,
          '',
          'csv.col_time,csv.col_bolus,csv.col_infusion,csv.col_domino,csv.col_clements,csv.col_kamp',
        ]);
      },
    },
    {
      title: 'the rate stays in the unit it was typed in, the unit code is written',
      args: { unit: 'mcg_kg_min', entries: { 1: { perfRate: 5 } } },
      check: ({ lines }) => {
        assert.equal(lines[3], 'Infusion unit:,mcg_kg_min');
        assert.deepEqual(lines.slice(7, 10).map((row) => row.split(',')[2]), ['0', '5', '5']);
      },
    },
    {
      title: 'decimal weight and rate in shortest form',
      args: { weight: 72.5, entries: { 1: { perfRate: 0.1 + 0.2 } } },
      check: ({ lines }) => {
        assert.equal(lines[2], 'Patient weight (kg):,72.5');
        assert.equal(lines[8].split(',')[2], '0.30000000000000004');
      },
    },
    {
      title: 'no model switched on: every concentration is N/A',
      args: { models: [] },
      check: ({ lines }) => {
        for (const row of lines.slice(7, 10)) assert.match(row, /,N\/A,N\/A,N\/A$/);
      },
    },
    {
      title: 'a concentration beyond the computable range is OVER, never NaN or Infinity',
      args: { entries: { 0: { bolusMg: 1e300 } }, models: ['domino', 'clements', 'kamp'] },
      check: ({ text, lines }) => {
        assert.match(lines[7], /^0,1e\+300,0,OVER,OVER,OVER$/);
        assert.doesNotMatch(text, /NaN|Infinity|undefined|null/);
      },
    },
  ];
  for (const { title, args, check } of cases) test(title, () => check(report(args)));
});

test('an empty weight field is written as 70 through the real weight reader', async () => {
  // The controls, as the document would hold them.
  const fields = {
    patientName: { value: '' },
    patientWeight: { value: '' },
    infusionUnitSelect: { value: 'mg_kg_h' },
    chkDomino: { checked: true },
    chkClements: { checked: false },
    chkKamp: { checked: true },
  };
  const links = [];
  globalThis.document = {
    getElementById: (id) => fields[id] ?? null,
    createElement: () => ({ style: {}, click() { links.push(this); } }),
    body: { appendChild(node) { node.parentNode = this; }, removeChild(node) { node.parentNode = null; } },
  };
  mock.timers.enable({ apis: ['setTimeout'] });
  try {
    state.currentSimulationData = null;
    triggerExport();
    assert.ok(state.currentSimulationData, 'the export ran the update first');
    await new Promise((resolve) => setImmediate(resolve));
    assert.equal(links.length, 1);
    const text = decodeURIComponent(links[0].href.slice('data:text/csv;charset=utf-8,'.length));
    assert.equal(text.split('\n')[1], 'csv.weight:,70');
  } finally {
    mock.timers.reset();
    delete globalThis.document;
    state.currentSimulationData = null;
  }
});

describe('text fields that could break the line or run as a formula', () => {
  const cases = [
    ['plain text untouched', 'Bed 4 (Réveil)', 'Bed 4 (Réveil)'],
    ['a lone apostrophe needs nothing', "O'Brien", "O'Brien"],
    ['comma: quoted', "O'Brien, Mary-Jane", `"O'Brien, Mary-Jane"`],
    ['double quote: quoted and doubled', 'Bed "4"', '"Bed ""4"""'],
    ['line feed: quoted', 'Bed\n4', '"Bed\n4"'],
    ['carriage return inside: quoted', 'Bed\r4', '"Bed\r4"'],
    ['leading =', '=1+1', "'=1+1"],
    ['leading +', '+33 6 12', "'+33 6 12"],
    ['leading -', '-2+3', "'-2+3"],
    ['leading @', '@SUM(A1)', "'@SUM(A1)"],
    ['leading tab', '\tcmd', "'\tcmd"],
    ['leading carriage return: guarded then quoted', '\rcmd', `"'\rcmd"`],
    ['formula with a comma: guarded then quoted', '=HYPERLINK("x","y")', `"'=HYPERLINK(""x"",""y"")"`],
    ['an = further in is no formula', 'Bed =4', 'Bed =4'],
    ['spaces before = are kept as typed', '  =1', '  =1'],
  ];
  for (const [title, name, field] of cases) {
    test(title, () => {
      assert.equal(csvTextField(name), field);
      const { lines } = report({ name });
      const text = lines.join('\n');
      assert.ok(text.includes(`\nPatient Name:,${field}\n`), 'the name line carries the field');
    });
  }

  test('labels and numbers are never quoted', () => {
    const text = buildCsvReport(simulate({ entries: { 0: { bolusMg: -5 } } }), { name: '', weight: -10, infusionUnit: 'mg_h' }, (key) => `${key}, "x"`);
    assert.ok(text.includes('\ncsv.weight, "x":,-10\n'));
    assert.match(text, /\n0,-5,0,/);
  });

  test('a lone surrogate becomes U+FFFD instead of breaking the download', () => {
    const { text } = report({ name: 'A\uD800B' });
    assert.ok(text.includes('Patient Name:,A\uFFFDB\n'));
    assert.doesNotThrow(() => buildDataUri(text));
  });
});

describe('data: address', () => {
  test('percent-encodes every byte but the unreserved set, in upper case', () => {
    const uri = buildDataUri("\uFEFFAz09-_.!~*'() ,:;/é\n");
    assert.equal(uri, "data:text/csv;charset=utf-8,%EF%BB%BFAz09-_.!~*'()%20%2C%3A%3B%2F%C3%A9%0A");
  });

  test('round-trips the report', () => {
    const { text } = report({ name: 'O\'Brien, "Mary" 张三' });
    assert.equal(decodeURIComponent(buildDataUri(text).slice('data:text/csv;charset=utf-8,'.length)), text);
  });
});

describe('save flow', () => {
  const data = simulate({ entries: WORKED_ENTRIES });
  const info = { name: 'Bed 4 (Réveil)', weight: 70, infusionUnit: 'mg_kg_h' };
  let links;
  let warn;

  beforeEach(() => {
    links = [];
    globalThis.document = {
      body: {
        children: [],
        appendChild(node) {
          node.parentNode = this;
          this.children.push(node);
        },
        removeChild(node) {
          node.parentNode = null;
          this.children.splice(this.children.indexOf(node), 1);
        },
      },
      createElement: (tag) => ({ tag, style: {}, click() { links.push({ href: this.href, download: this.download, attached: Boolean(this.parentNode), display: this.style.display }); } }),
    };
    warn = mock.method(console, 'warn', () => {});
    mock.timers.enable({ apis: ['setTimeout'] });
  });

  afterEach(() => {
    mock.timers.reset();
    mock.restoreAll();
    delete globalThis.document;
    delete globalThis.window;
  });

  function picker(behaviour) {
    const calls = { options: [], writes: [], closed: 0, aborted: 0 };
    const fn = async (options) => {
      calls.options.push(options);
      if (behaviour.dialogError) throw behaviour.dialogError;
      return {
        createWritable: async () => ({
          write: async (chunk) => {
            if (behaviour.writeError) throw behaviour.writeError;
            calls.writes.push(chunk);
          },
          close: async () => {
            calls.closed++;
          },
          abort: async () => {
            calls.aborted++;
          },
        }),
      };
    };
    return { fn, calls };
  }

  const abortError = () => Object.assign(new Error('The user aborted a request.'), { name: 'AbortError' });

  test('the chosen file receives the report through a writable stream', async () => {
    const { fn, calls } = picker({});
    globalThis.window = { showSaveFilePicker: fn };
    await exportSimulationToCSV(data, info);
    assert.equal(calls.options.length, 1);
    assert.equal(calls.options[0].suggestedName, buildReportFileName(info.name, new Date()));
    assert.deepEqual(calls.options[0].types, [{ description: 'Fichier CSV', accept: { 'text/csv': ['.csv'] } }]);
    assert.deepEqual(calls.writes, [buildCsvReport(data, info, translator(null))]);
    assert.equal(calls.closed, 1);
    assert.equal(links.length, 0);
    assert.equal(warn.mock.callCount(), 0);
  });

  const silentCases = [
    ['cancelled dialog', { dialogError: abortError() }],
    ['abort while writing', { writeError: abortError() }],
  ];
  for (const [title, behaviour] of silentCases) {
    test(`${title}: nothing written, downloaded or logged`, async () => {
      const { fn, calls } = picker(behaviour);
      globalThis.window = { showSaveFilePicker: fn };
      await exportSimulationToCSV(data, info);
      assert.deepEqual(calls.writes, []);
      assert.equal(links.length, 0);
      assert.equal(warn.mock.callCount(), 0);
    });
  }

  const fallbackCases = [
    ['the dialog fails', { dialogError: new TypeError('not allowed') }, 0],
    ['the write fails', { writeError: Object.assign(new Error('disk full'), { name: 'QuotaExceededError' }) }, 1],
  ];
  for (const [title, behaviour, aborted] of fallbackCases) {
    test(`${title}: warning, then the same bytes as a download`, async () => {
      const { fn, calls } = picker(behaviour);
      globalThis.window = { showSaveFilePicker: fn };
      await exportSimulationToCSV(data, info);
      assert.equal(warn.mock.callCount(), 1);
      const [message, error] = warn.mock.calls[0].arguments;
      assert.equal(message, 'Fallback vers Data URI :');
      assert.equal(error, behaviour.dialogError ?? behaviour.writeError);
      assert.equal(calls.aborted, aborted, 'a half-written file is discarded');
      assert.equal(links.length, 1);
      assert.equal(links[0].href, buildDataUri(buildCsvReport(data, info, translator(null))));
      assert.equal(links[0].download, calls.options[0].suggestedName);
    });
  }

  test('no save dialog: hidden link appended, clicked, removed 200 ms later, no warning', async () => {
    globalThis.window = {};
    await exportSimulationToCSV(data, info);
    assert.equal(warn.mock.callCount(), 0);
    assert.equal(links.length, 1);
    assert.deepEqual(links[0], {
      href: buildDataUri(buildCsvReport(data, info, translator(null))),
      download: buildReportFileName(info.name, new Date()),
      attached: true,
      display: 'none',
    });
    assert.equal(document.body.children.length, 1);
    mock.timers.tick(199);
    assert.equal(document.body.children.length, 1);
    mock.timers.tick(1);
    assert.equal(document.body.children.length, 0);
  });

  test('a link already removed by someone else is left alone', async () => {
    globalThis.window = {};
    await exportSimulationToCSV(data, info);
    document.body.removeChild(document.body.children[0]);
    assert.doesNotThrow(() => mock.timers.tick(200));
  });

  const noResults = [
    ['no results', null],
    ['results without a timeline', { domino: [] }],
  ];
  for (const [title, results] of noResults) {
    test(`${title}: nothing happens`, async () => {
      const { fn, calls } = picker({});
      globalThis.window = { showSaveFilePicker: fn };
      await exportSimulationToCSV(results, info);
      assert.equal(calls.options.length, 0);
      assert.equal(links.length, 0);
    });
  }

  test('the report is fixed at the click, before the dialog answers', async () => {
    let answer;
    const writes = [];
    globalThis.window = {
      showSaveFilePicker: () =>
        new Promise((resolve) => {
          answer = () => resolve({ createWritable: async () => ({ write: async (c) => writes.push(c), close: async () => {} }) });
        }),
    };
    const local = simulate({ entries: WORKED_ENTRIES });
    const expected = buildCsvReport(local, info, translator(null));
    const pending = exportSimulationToCSV(local, info);
    local.timeline[0].bolusMg = 999;
    local.domino[0].cp = 1;
    answer();
    await pending;
    assert.deepEqual(writes, [expected]);
  });
});
