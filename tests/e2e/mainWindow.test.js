// The main window in a real engine: first start, stored preferences, language changes, the
// resolution fields, the weight warning, the mode buttons and the overflow notice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINE } from './support/engines.js';
import { paletteOf } from '../fixtures/themePalette.js';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';
import { APP_VERSION } from '../../frontend/scripts/version.js';

// The session opens the app once on an empty profile: that is the first start.
const page = sessionPerFile();

const simulation = (body, ...args) => page.withModule('scripts/state/simulationState.js', body, ...args);
const VERSION = '[data-i18n="app.version"]';
const TIMELINE_TITLE = '[data-i18n="timeline.title"]';
const TABLE_TITLE = '[data-i18n="table.summary_title"]';
const MODELS_TITLE = '[data-i18n="models.title"]';

const waitFor = (condition, message) => page.waitFor(condition, message);

async function chooseLanguage(lang) {
  await page.select('selectLang', lang);
  const tag = { fr: 'fr', en: 'en', cn: 'zh-Hans' }[lang];
  await waitFor(async () => (await page.rootAttribute('lang')) === tag, `language ${lang} applied`);
  // The follow-up steps run right after the catalogue is applied, in the same task; the chart
  // and the table follow a frame later.
  await page.viewsSettled();
}

// Each element's text: { selector or id: text }.
async function assertTexts(expected, what) {
  for (const [element, text] of Object.entries(expected)) assert.equal(await page.text(element), text, `${what}: ${element}`);
}

async function modeLooks() {
  return {
    esk: await page.hasClass('btnEsk', 'bg-amber-500'),
    rac: await page.hasClass('btnRac', 'bg-fuchsia-500'),
    eskInactive: await page.hasClass('btnEsk', 'bg-transparent'),
    racInactive: await page.hasClass('btnRac', 'bg-transparent'),
  };
}

test('a first start with nothing stored shows every initial state and stores theme and language', async () => {
  assert.equal(await page.driver.getTitle(), 'Dosiris - Simulation Pharmacocinétique');
  assert.equal(await page.rootAttribute('data-theme'), 'dark');
  assert.equal(await page.rootAttribute('lang'), 'fr');
  assert.equal(await page.storage('dosiris_theme'), 'dark');
  assert.equal(await page.storage('dosiris_lang'), 'fr');
  assert.equal(await page.cssVariable('--bg'), '#0f172a');
  assert.equal(await page.value('selectTheme'), 'dark');
  assert.equal(await page.value('selectLang'), 'fr');

  assert.deepEqual(await modeLooks(), { esk: true, rac: false, eskInactive: false, racInactive: true });
  for (const id of ['chkDomino', 'chkClements', 'chkKamp']) assert.equal(await page.checked(id), true, id);
  assert.equal(await page.value('patientWeight'), '70');
  assert.equal(await page.isShown('weightWarning'), false);
  assert.equal(await page.value('infusionUnitSelect'), 'mg_kg_h');
  assert.equal(await page.value('timerInput'), '5');
  assert.equal(await page.value('timespanInput'), '60');
  assert.equal(await page.value('patientName'), '');
  assert.equal(await page.attribute('patientName', 'placeholder'), 'ex: DUPONT Jean');

  assert.equal(await page.text('totalTimespanDisplay'), 'Durée totale : 300 min');
  assert.equal(await page.text(TIMELINE_TITLE), 'Saisie Chronologique Doses & Perfusion (0 - 300 min)');
  assert.equal(await page.text(TABLE_TITLE), '🔍 Tableau de contrôle des concentrations calculées (0 - 300 min)');
  assert.equal(await page.text(VERSION), `v${APP_VERSION} • Dr Velmoray`);
  assert.equal(await page.driver.executeScript("return document.getElementById('tableSection').open"), false);
  assert.equal(await page.isShown('modalCalc'), false);
  assert.equal(await page.isShown('overflowNotice'), false);

  // The French catalogue replaced the icon elements of the two headings.
  assert.equal(await page.text(MODELS_TITLE), 'Modèles Pharmacocinétiques');
  assert.equal(await page.text('[data-i18n="patient.timer_label"]'), 'Intervalles (min)');
  assert.equal(await page.text('[data-i18n="calculator.title"]'), 'Calculateur & Conversions de Doses');

  const first = await simulation((m) => ({
    mode: m.state.currentMode,
    points: m.state.timelineInputs.length,
    results: m.state.currentSimulationData && m.state.currentSimulationData.timeline.length,
  }));
  assert.deepEqual(first, { mode: 'ESKETAMINE', points: 61, results: 61 });
});

test('a stored Chinese choice gives the Chinese texts and the language attribute "cn"', async () => {
  await page.open({ storage: { dosiris_lang: 'cn' } });
  assert.equal(await page.rootAttribute('lang'), 'zh-Hans');
  assert.equal(await page.value('selectLang'), 'cn');
  await assertTexts({
    [MODELS_TITLE]: '📈 药代动力学模型',
    [TIMELINE_TITLE]: '⏱️ 给药与输注按时间录入 (0 - 300 min)',
    totalTimespanDisplay: '总时长：300 分钟',
    btnRac: '消旋氯胺酮',
    [VERSION]: `v${APP_VERSION} • Dr Velmoray`,
    '[data-i18n="calculator.title"]': '计算器与剂量转换',
  }, 'cn');
});

test('an empty stored language counts as nothing stored', async () => {
  await page.open({ storage: { dosiris_lang: '' } });
  assert.equal(await page.rootAttribute('lang'), 'fr');
  assert.equal(await page.storage('dosiris_lang'), 'fr');
  assert.equal(await page.text('btnRac'), 'RACÉMIQUE');
});

test('a stored code without a catalogue keeps the built-in French and shows keys in built texts', async () => {
  await page.open({ storage: { dosiris_lang: 'de' } });
  assert.equal(await page.storage('dosiris_lang'), 'de');
  assert.equal(await page.rootAttribute('lang'), 'fr');
  await assertTexts({
    [VERSION]: 'app.version',
    [TIMELINE_TITLE]: 'timeline.title',
    [TABLE_TITLE]: 'table.summary_title',
    totalTimespanDisplay: 'patient.total_label',
    // Keyed elements keep their built-in texts, icons included.
    [MODELS_TITLE]: '📈 Modèles Pharmacocinétiques',
    '[data-i18n="patient.timer_label"]': 'Timer (min)',
    btnRac: 'RACÉMIQUE',
  }, 'de');
  // The window still works: the first update ran.
  assert.equal(await simulation((m) => m.state.currentSimulationData.timeline.length), 61);
  if (ENGINE === 'chromium') {
    // WebKit's automation windows keep the page's console to themselves; the real app's
    // console line for this case is checked in persistence.test.js.
    const errors = await page.session.consoleErrors();
    assert.ok(errors.some((line) => line.includes('Erreur de chargement de la langue de:')), errors.join('\n'));
  }
});

test('a stored theme that is not exactly a theme name gives the dark palette and is overwritten', async () => {
  for (const stored of ['Dark', 'solarized', '', 'LIGHT']) {
    await page.open({ storage: { dosiris_theme: stored, dosiris_lang: 'fr' } });
    assert.equal(await page.rootAttribute('data-theme'), 'dark', stored);
    assert.equal(await page.storage('dosiris_theme'), 'dark', stored);
    assert.equal(await page.value('selectTheme'), 'dark', stored);
    assert.equal(await page.cssVariable('--bg'), paletteOf('dark').bg, stored);
  }
  await page.open({ storage: { dosiris_theme: 'monokai' } });
  assert.equal(await page.rootAttribute('data-theme'), 'monokai');
  assert.equal(await page.value('selectTheme'), 'monokai');
  await page.open({ storage: { dosiris_theme: 'dark' } });
});

test('a language change keeps mode, model switches, weight, unit, resolution and entries', async () => {
  await page.open({ storage: { dosiris_lang: 'fr' } });
  await page.click('btnRac');
  await page.click('chkKamp');
  await page.type('patientWeight', '80');
  await page.select('infusionUnitSelect', 'mcg_kg_min');
  await page.type('timerInput', '10', { confirm: true });
  await page.type('timespanInput', '30', { confirm: true });
  await page.type(bolusField(2), '35');
  await page.type(rateField(3), '0.3');
  await page.click('btnEsk');
  await page.click('btnRac');

  const before = await simulation((m) => JSON.stringify([m.state.timelineInputs, m.state.currentSimulationData]));
  for (const [lang, modelsTitle, totalLabel] of [
    ['en', 'Pharmacokinetic Models', 'Total duration: 300 min'],
    ['cn', '📈 药代动力学模型', '总时长：300 分钟'],
    ['fr', 'Modèles Pharmacocinétiques', 'Durée totale : 300 min'],
  ]) {
    await chooseLanguage(lang);
    assert.equal(await page.storage('dosiris_lang'), lang);
    assert.equal(await page.text(MODELS_TITLE), modelsTitle, lang);
    assert.equal(await page.text('totalTimespanDisplay'), totalLabel, lang);
    assert.equal(await simulation((m) => m.state.currentMode), 'RACEMIQUE', lang);
    assert.deepEqual(await modeLooks(), { esk: false, rac: true, eskInactive: true, racInactive: false }, lang);
    assert.deepEqual(
      [await page.checked('chkDomino'), await page.checked('chkClements'), await page.checked('chkKamp')],
      [true, true, false],
      lang,
    );
    assert.equal(await page.value('patientWeight'), '80', lang);
    assert.equal(await page.value('infusionUnitSelect'), 'mcg_kg_min', lang);
    assert.equal(await page.value('timerInput'), '10', lang);
    assert.equal(await page.value('timespanInput'), '30', lang);
    assert.equal(await simulation((m) => JSON.stringify([m.state.timelineInputs, m.state.currentSimulationData])), before, lang);
    assert.equal(await page.value(bolusField(2)), '35', lang);
    assert.equal(await page.value(rateField(3)), '0.3', lang);
  }
  assert.equal(await page.text('btnRac'), 'RACÉMIQUE');
});

test('the resolution fields keep digits only and fall back to the value in force', async () => {
  await page.open({ storage: { dosiris_lang: 'fr' } });
  const cases = [
    // [field, typed, shown before confirming, shown after, timerMin, timespanCount]
    ['timerInput', '-3', '3', '3', 3, 60],
    ['timerInput', '2.5', '25', '25', 25, 60],
    ['timerInput', '007', '007', '7', 7, 60],
    ['timerInput', '', '', '7', 7, 60],
    ['timerInput', '0', '0', '7', 7, 60],
    ['timespanInput', '600', '600', '500', 7, 500],
    ['timespanInput', '0', '0', '500', 7, 500],
    ['timespanInput', '60', '60', '60', 7, 60],
    ['timerInput', '1000', '1000', '1000', 1000, 60],
  ];
  for (const [field, typed, whileTyping, confirmed, timerMin, timespanCount] of cases) {
    const where = `${field} ${JSON.stringify(typed)}`;
    // An entry at 0 min, a time point of every resolution: every confirmation keeps it.
    await simulation((m) => m.setTimelineEntry(0, 'bolusMg', '12'));
    await page.type(field, typed);
    assert.equal(await page.value(field), whileTyping, where);
    await page.confirm(field);
    await waitFor(async () => (await page.value(field)) === confirmed, `${where}: field shows ${confirmed}`);
    const now = await simulation((m) => ({
      timerMin: m.state.timerMin,
      timespanCount: m.state.timespanCount,
      points: m.state.timelineInputs.length,
      last: m.state.timelineInputs.at(-1).time,
      entry: m.state.timelineInputs[0].bolusMg,
    }));
    assert.deepEqual(now, { timerMin, timespanCount, points: timespanCount + 1, last: timerMin * timespanCount, entry: 12 }, where);
  }
  assert.equal(await page.text('totalTimespanDisplay'), 'Durée totale : 60000 min');
  assert.equal(await page.text(TIMELINE_TITLE), 'Saisie Chronologique Doses & Perfusion (0 - 60000 min)');
  assert.equal(await page.text(TABLE_TITLE), '🔍 Tableau de contrôle des concentrations calculées (0 - 60000 min)');
});

test('the weight warning follows the effective weight', async () => {
  await page.open({ storage: { dosiris_lang: 'fr' } });
  const cases = [
    ['29.9', true],
    ['120.5', true],
    // No weight: 70 kg is used, and the field says so instead.
    ['-5', false],
    ['30', false],
    ['120', false],
    ['', false],
    ['0', false],
    ['250', true],
    ['70', false],
  ];
  for (const [weight, shown] of cases) {
    await page.type('patientWeight', weight);
    assert.equal(await page.isShown('weightWarning'), shown, `weight ${JSON.stringify(weight)}`);
  }
  assert.equal(await page.text('weightWarning'), '⚠️ Modèles pharmacocinétiques non garantis hors de la plage 30 - 120 kg.');
});

test('the mode buttons: one active look at a time, and a click on the active one still updates', async () => {
  await page.open({ storage: { dosiris_lang: 'fr' } });
  const updateRuns = async (action) => {
    await simulation((m) => {
      m.state.currentSimulationData.marker = true;
    });
    await action();
    return simulation((m) => !m.state.currentSimulationData.marker);
  };
  assert.equal(await updateRuns(() => page.click('btnRac')), true);
  assert.deepEqual(await modeLooks(), { esk: false, rac: true, eskInactive: true, racInactive: false });
  assert.equal(await updateRuns(() => page.click('btnRac')), true);
  assert.deepEqual(await modeLooks(), { esk: false, rac: true, eskInactive: true, racInactive: false });
  assert.equal(await simulation((m) => m.state.currentMode), 'RACEMIQUE');
  assert.notEqual(await page.computedStyle('btnRac', 'background-color'), await page.computedStyle('btnEsk', 'background-color'));
  assert.equal(await updateRuns(() => page.click('btnEsk')), true);
  assert.deepEqual(await modeLooks(), { esk: true, rac: false, eskInactive: false, racInactive: true });
  // Both buttons keep their shape whatever the mode.
  for (const id of ['btnEsk', 'btnRac']) {
    for (const cls of ['px-4', 'py-1.5', 'rounded-full', 'text-xs', 'font-bold']) assert.equal(await page.hasClass(id, cls), true, `${id} ${cls}`);
  }
});

test('concentrations out of the computable range show the notice in the current language', async () => {
  await page.open({ storage: { dosiris_lang: 'fr' } });
  await page.type(bolusField(0), `1${'0'.repeat(300)}`);
  await waitFor(() => page.isShown('overflowNotice'), 'notice shown');
  assert.equal(await page.text('overflowNotice'), '⚠️ Concentration hors des limites de calcul : vérifiez les doses saisies.');
  await chooseLanguage('en');
  assert.equal(await page.text('overflowNotice'), '⚠️ Concentration beyond the computable range: check the doses entered.');
  await chooseLanguage('cn');
  assert.equal(await page.text('overflowNotice'), '⚠️ 浓度超出可计算范围：请检查输入的剂量。');
  await page.click('btnRaz');
  await waitFor(async () => !(await page.isShown('overflowNotice')), 'notice hidden after the reset');
  await chooseLanguage('fr');
});

test('no console errors in a normal start', async () => {
  await page.open({ storage: { dosiris_lang: 'fr' } });
  if (ENGINE !== 'chromium') return;
  const before = (await page.session.consoleErrors()).length;
  await page.open();
  const errors = (await page.session.consoleErrors()).slice(before);
  assert.deepEqual(errors, []);
});

test('a resolution the filter rewrote still applies on Enter or on leaving the field', async () => {
  // WebKit raises no "change" for a text that a script rewrote, so the window commits it itself.
  await page.open({ storage: { dosiris_lang: 'fr' } });
  const cases = [
    // [typed, how the field is left, timerMin after]
    ['-3', 'enter', 3],
    ['2.5', 'blur', 25],
  ];
  for (const [typed, leave, expected] of cases) {
    await page.type('timerInput', typed);
    await page.driver.executeScript((how) => {
      const field = document.getElementById('timerInput');
      if (how === 'enter') field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      else field.blur();
    }, leave);
    await waitFor(async () => (await simulation((m) => m.state.timerMin)) === expected, `${typed} then ${leave} gives ${expected}`);
    assert.equal(await page.value('timerInput'), String(expected));
    assert.equal(await simulation((m) => m.state.timelineInputs.at(-1).time), expected * 60);
  }
  await page.type('timerInput', '5', { confirm: true });
});
