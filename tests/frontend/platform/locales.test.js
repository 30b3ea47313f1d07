// The three message catalogues: one structure, exact special characters and placeholders.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const LANGS = ['fr', 'en', 'cn'];
const raw = Object.fromEntries(LANGS.map((lang) => [lang, readFileSync(new URL(`../../../frontend/locales/${lang}.json`, import.meta.url))]));
const catalogues = Object.fromEntries(LANGS.map((lang) => [lang, JSON.parse(raw[lang].toString('utf8'))]));

const SECTIONS = ['app', 'csv', 'nav', 'patient', 'units', 'buttons', 'table', 'zones', 'models', 'timeline', 'calculator', 'theme', 'plan', 'syringe', 'readouts', 'target', 'sources', 'print'];
const KEY_COUNT = 232;

function keysOf(catalogue) {
  return Object.entries(catalogue).flatMap(([section, texts]) => Object.keys(texts).map((name) => `${section}.${name}`));
}

function textOf(catalogue, key) {
  const [section, name] = key.split('.');
  return catalogue[section][name];
}

test('each file is UTF-8 JSON without a byte-order mark', () => {
  for (const lang of LANGS) {
    assert.notDeepEqual([...raw[lang].subarray(0, 3)], [0xef, 0xbb, 0xbf], lang);
    assert.equal(Buffer.from(raw[lang].toString('utf8'), 'utf8').equals(raw[lang]), true, `${lang} is valid UTF-8`);
  }
});

test('the sections in order, the same keys in the same order in every language', () => {
  const french = keysOf(catalogues.fr);
  assert.equal(french.length, KEY_COUNT);
  assert.equal(new Set(french).size, KEY_COUNT);
  for (const lang of LANGS) {
    assert.deepEqual(Object.keys(catalogues[lang]), SECTIONS, lang);
    assert.deepEqual(keysOf(catalogues[lang]), french, lang);
  }
});

test('every member of a section is a non-empty plain text', () => {
  for (const lang of LANGS) {
    for (const key of keysOf(catalogues[lang])) {
      const text = textOf(catalogues[lang], key);
      assert.equal(typeof text, 'string', `${lang} ${key}`);
      assert.notEqual(text, '', `${lang} ${key}`);
      assert.match(key, /^[a-z]+\.[a-z_]+$/, key);
    }
  }
});

test('no leading, trailing or double spaces, no non-breaking space, no line break, no markup', () => {
  for (const lang of LANGS) {
    for (const key of keysOf(catalogues[lang])) {
      const text = textOf(catalogues[lang], key);
      const where = `${lang} ${key}: ${JSON.stringify(text)}`;
      assert.equal(text, text.trim(), where);
      assert.doesNotMatch(text, / {2}/, where);
      assert.doesNotMatch(text, /[\u00a0\u202f\u2007]/, where);
      assert.doesNotMatch(text, /[\r\n\t]/, where);
      assert.doesNotMatch(text, /<[a-z/]/i, where);
    }
  }
});

test('placeholders: exactly these keys carry them, in every language', () => {
  const expected = {
    'app.version': ['{version}'],
    'patient.total_label': ['{total}'],
    'table.summary_title': ['{total}'],
    'patient.drop_message_other': ['{count}'],
    'timeline.title': ['{total}'],
    'models.info_label': ['{model}'],
    'models.chart_peak': ['{model}', '{peak}', '{time}'],
    'timeline.bolus_at': ['{time}'],
    'timeline.rate_at': ['{time}', '{unit}'],
    'timeline.rate_acts': ['{from}', '{to}'],
    'timeline.rate_acts_first': ['{from}', '{to}', '{next}'],
    'timeline.rate_rule': ['{interval}'],
    'patient.unit_question_text': ['{from}', '{to}'],
    'patient.unit_question_convert': ['{example}'],
    'readouts.col_below_from': ['{time}'],
    'readouts.col_decrement_from': ['{time}'],
    'models.dose_bolus_at': ['{mg}', '{time}'],
    'models.dose_infusion_run': ['{rate}', '{unit}', '{from}', '{to}'],
    'models.dose_rate': ['{unit}'],
    'models.dose_tooltip_bolus': ['{mg}'],
    'models.dose_tooltip_rate_interval': ['{rate}', '{unit}', '{from}', '{to}'],
    'models.zoom_shown': ['{from}', '{to}', '{low}', '{high}'],
    'models.reference_legend': ['{name}', '{model}'],
    'models.reference_forms_differ': ['{name}'],
    'readouts.reference_col': ['{model}'],
    'readouts.reference_col_from': ['{model}', '{time}'],
    'print.reference_line': ['{name}'],
    'plan.recovery_patient': ['{name}'],
    'plan.recovery_weight': ['{weight}'],
    'plan.recovery_form': ['{form}'],
    'plan.recovery_changed': ['{time}'],
    'plan.recovery_source': ['{file}'],
    'plan.recovery_lost_display': ['{time}'],
    'plan.recovery_not_kept': ['{reason}'],
    'plan.recovery_set_aside': ['{reason}'],
  };
  for (const lang of LANGS) {
    for (const key of keysOf(catalogues[lang])) {
      const found = textOf(catalogues[lang], key).match(/\{[^}]*\}/g) ?? [];
      // A language may place them in its own order.
      assert.deepEqual([...found].sort(), [...(expected[key] ?? [])].sort(), `${lang} ${key}`);
    }
  }
});

const WARNING = '\u26a0\ufe0f';
const STOPWATCH = '\u23f1\ufe0f';
const CHART = '\u{1f4c8}';
const BAR_CHART = '\u{1f4ca}';
const MAGNIFIER = '\u{1f50d}';
const POINTING = '\u{1f449}';

test('icons sit where they belong, with one space between icon and text', () => {
  const before = (icon) => (text) => text.startsWith(`${icon} `) && !text.startsWith(`${icon}  `);
  const after = (icon) => (text) => text.endsWith(` ${icon}`);
  const none = (text) => !/\p{Extended_Pictographic}/u.test(text);
  const cases = [
    ['patient.weight_warning', before(WARNING), before(WARNING), before(WARNING)],
    ['buttons.export_csv', before(BAR_CHART), before(BAR_CHART), before(BAR_CHART)],
    ['table.summary_title', before(MAGNIFIER), before(MAGNIFIER), before(MAGNIFIER)],
    ['timeline.scroll_hint', after(POINTING), after(POINTING), after(POINTING)],
    ['models.title', none, none, before(CHART)],
    ['timeline.title', none, none, before(STOPWATCH)],
    ['calculator.title', none, none, none],
  ];
  for (const [key, en, fr, cn] of cases) {
    assert.ok(en(textOf(catalogues.en, key)), `en ${key}`);
    assert.ok(fr(textOf(catalogues.fr, key)), `fr ${key}`);
    assert.ok(cn(textOf(catalogues.cn, key)), `cn ${key}`);
  }
});

test('special code points are the exact characters', () => {
  const cases = [
    // [language, key, the character that must occur]
    ['en', 'units.mcg_kg_min', '\u00b5'],
    ['fr', 'units.mcg_kg_min', '\u00b5'],
    ['cn', 'units.mcg_kg_min', '\u00b5'],
    ['fr', 'calculator.rate_ugkgmin', '\u00b5'],
    ['en', 'app.version', '\u2022'],
    ['cn', 'app.version', '\u2022'],
    ['cn', 'patient.timer_label', '\uff08'],
    ['cn', 'patient.timer_label', '\uff09'],
    ['cn', 'patient.total_label', '\uff1a'],
    ['cn', 'patient.name_placeholder', '\uff1a'],
    ['cn', 'patient.weight_warning', '\u3002'],
  ];
  for (const [lang, key, char] of cases) {
    assert.ok(textOf(catalogues[lang], key).includes(char), `${lang} ${key} holds U+${char.codePointAt(0).toString(16).toUpperCase()}`);
  }
  // The Greek mu (U+03BC) looks the same as the micro sign but is another character.
  for (const lang of LANGS) for (const key of keysOf(catalogues[lang])) assert.ok(!textOf(catalogues[lang], key).includes('\u03bc'), `${lang} ${key}`);
  // Chinese texts use ordinary parentheses outside the full-width ones listed.
  assert.equal(catalogues.cn.units.mg_h, 'mg / h (固定剂量)');
});

test('texts that are easy to get wrong', () => {
  const cases = [
    ['fr', 'patient.total_label', 'Durée totale : {total} min'],
    ['en', 'patient.total_label', 'Total duration: {total} min'],
    ['cn', 'patient.total_label', '总时长：{total} 分钟'],
    ['fr', 'csv.title', 'Dosiris - Rapport de donnees brutes'],
    ['fr', 'csv.unit', 'Unite de perfusion'],
    ['fr', 'nav.mode_rac', 'RACÉMIQUE'],
    ['en', 'nav.mode_rac', 'RACEMIC'],
    ['fr', 'patient.timespan_label', "Nombre d'Intervalles"],
    ['cn', 'timeline.title', `${STOPWATCH} 给药与输注按时间录入 (0 - {total} min)`],
    ['en', 'timeline.title', 'Chronological Doses & Infusion Entry (0 - {total} min)'],
    ['fr', 'app.version', 'v{version} • Dr Velmoray'],
    ['cn', 'calculator.drug_conc', '浓度'],
  ];
  for (const [lang, key, expected] of cases) assert.equal(textOf(catalogues[lang], key), expected, `${lang} ${key}`);
});

test('texts that read the same in every language', () => {
  const same = ['units.mg_kg_h', 'units.mcg_kg_min', 'theme.monokai', 'table.col_domino', 'table.col_clements', 'table.col_kamp', 'csv.col_domino', 'csv.col_clements', 'csv.col_kamp', 'app.version'];
  for (const key of same) {
    assert.equal(textOf(catalogues.en, key), textOf(catalogues.fr, key), key);
    assert.equal(textOf(catalogues.cn, key), textOf(catalogues.fr, key), key);
  }
  assert.notEqual(catalogues.en.units.mg_h, catalogues.fr.units.mg_h);
});

test('French report texts carry no accents while the interface texts do', () => {
  for (const [name, text] of Object.entries(catalogues.fr.csv)) assert.doesNotMatch(text, /[^\x20-\x7e]/, `csv.${name}`);
  assert.match(catalogues.fr.patient.infusion_unit_label, /é/);
});
