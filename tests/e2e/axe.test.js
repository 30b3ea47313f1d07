// The window checked by axe-core against the WCAG 2.0, 2.1 and 2.2 A and AA rules, in each state
// of a table: every language in every theme, and each dialog open in each language. No rule may
// fail, with one exception decided for the product: the text contrast of the three original
// themes, whose palette stays as it is. Those nodes are listed (printed, and written as JSON
// next to the other test artifacts) instead of failing the run; any other theme must pass the
// contrast rule too.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { ARTIFACT_DIR, ENGINE } from './support/engines.js';
import { sessionPerFile } from './support/perFile.js';

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'];

// Themes whose text contrast is known not to meet AA and is kept by decision.
const CONTRAST_TOLERATED_THEMES = new Set(['dark', 'light', 'monokai']);

const LANGUAGES = ['fr', 'en', 'cn'];
const THEMES = ['dark', 'light', 'monokai'];
// Each dialog by the control that opens it, its overlay and its close button.
const DIALOGS = {
  calculator: { opener: 'btnOpenCalc', overlay: 'modalCalc', closer: 'btnCloseCalc' },
  target: { opener: 'btnTarget', overlay: 'modalTarget', closer: 'btnCloseTarget' },
  modelCard: { opener: 'btnInfoKamp', overlay: 'modalSource', closer: 'btnCloseSource' },
};
// The stored preference of the text size (a percentage), for rows that set one.
const TEXT_SIZE_KEY = 'dosiris_text_size';

// A window state and the same state with each dialog open in turn.
const withEachDialog = (state) => [state, ...Object.keys(DIALOGS).map((dialog) => ({ ...state, dialog }))];

// One row per state: { language, theme, dialog?, textSize?, reference? }. A theme or a text size to check is
// one more row here. Rows that differ only by their dialog follow each other, and share one
// start-up.
const STATES = [
  ...LANGUAGES.flatMap((language) => THEMES.flatMap((theme) => (theme === 'dark' ? withEachDialog({ language, theme }) : [{ language, theme }]))),
  // High contrast, where no rule is excepted, and the largest text size.
  ...LANGUAGES.flatMap((language) => (language === 'en' ? withEachDialog({ language, theme: 'contrast' }) : [{ language, theme: 'contrast' }])),
  { language: 'en', theme: 'dark', textSize: 200 },
  { language: 'cn', theme: 'contrast', textSize: 200 },
  { language: 'fr', theme: 'light', textSize: 200, dialog: 'calculator' },
  // A reference plan of the other form: its dashed curves, readouts and the notice shown.
  { language: 'en', theme: 'dark', reference: 'RACEMIQUE' },
  // The line that says a print failed, as the desktop host has it shown.
  { language: 'cn', theme: 'light', printFailure: true },
  { language: 'fr', theme: 'contrast', printFailure: true },
  // The question before restoring a plan left behind, and the warning that changes are not kept.
  { language: 'cn', theme: 'dark', recovery: 'question' },
  { language: 'fr', theme: 'contrast', recovery: 'question' },
  { language: 'en', theme: 'light', recovery: 'warning' },
  // The links to the page's areas, shown while one has the focus.
  { language: 'cn', theme: 'dark', skipLinks: true },
  { language: 'fr', theme: 'contrast', skipLinks: true },
  // The question before a new resolution drops entries.
  { language: 'fr', theme: 'dark', dropQuestion: true },
  { language: 'en', theme: 'contrast', dropQuestion: true },
  { language: 'cn', theme: 'light', dropQuestion: true },
  // Texts that are not numbers, marked in their fields; the question before a change of unit.
  { language: 'fr', theme: 'dark', invalidFields: true },
  { language: 'en', theme: 'light', invalidFields: true },
  { language: 'cn', theme: 'contrast', invalidFields: true },
  { language: 'en', theme: 'dark', unitQuestion: true },
  { language: 'cn', theme: 'monokai', unitQuestion: true },
  { language: 'fr', theme: 'contrast', unitQuestion: true },
];

const stateName = ({ language, theme, dialog, textSize, reference, printFailure, recovery, skipLinks, dropQuestion, invalidFields, unitQuestion }) =>
  [language, theme, dialog && `${dialog} open`, textSize && `${textSize} % text`, reference && `${reference} reference`, printFailure && 'print failure told', recovery && `recovery ${recovery}`, skipLinks && 'area links shown', dropQuestion && 'drop question open', invalidFields && 'texts that are not numbers', unitQuestion && 'unit question open']
    .filter(Boolean)
    .join(', ');

const page = sessionPerFile();

// A plan file to compare with: 35 mg at 0 min for 70 kg, in the given form.
const referencePlan = (mode) =>
  JSON.stringify({
    format: 'dosiris-plan',
    version: 1,
    patient: { name: 'Reference', weight: '70' },
    infusionUnit: 'mg_kg_h',
    mode,
    timeline: { interval: 5, count: 60 },
    models: { domino: true, clements: true, kamp: true },
    entries: [{ time: 0, bolusMg: 35 }],
  });

// The window as the previous row left it: its start-up preferences and the dialog open.
let shown = { startedWith: null, dialog: null };

// Brings the window into one state of the table: a fresh start-up with its preferences, unless
// the window already started with them, where only the dialog open changes.
async function setUpState({ language, theme, dialog, textSize, reference, printFailure, recovery, skipLinks, dropQuestion, invalidFields, unitQuestion }) {
  const storage = { dosiris_lang: language, dosiris_theme: theme };
  if (textSize !== undefined) storage[TEXT_SIZE_KEY] = String(textSize);
  // A reference is part of what the window started with: a row without one starts afresh.
  const startedWith = JSON.stringify({ storage, reference, printFailure, recovery, skipLinks, dropQuestion, invalidFields, unitQuestion });
  // Known again only once this row is set up: after a failed row the next one starts afresh.
  const previous = shown;
  shown = { startedWith: null, dialog: null };
  if (startedWith !== previous.startedWith) {
    await page.open({ storage });
  } else if (previous.dialog) {
    const { closer, overlay } = DIALOGS[previous.dialog];
    await page.click(closer);
    await page.waitFor(async () => !(await page.isShown(overlay)), `the ${previous.dialog} dialog to close`);
  }
  await page.waitFor(async () => (await page.rootAttribute('data-theme')) === theme, `the ${theme} theme`);
  if (reference && startedWith !== previous.startedWith) {
    await page.driver.executeScript((text) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([text], 'reference.dosiris'));
      const input = document.getElementById('compareFileInput');
      input.files = transfer.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, referencePlan(reference));
    await page.waitFor(() => page.isShown('btnCompareClear'), 'the reference to be shown');
    await page.viewsSettled();
  }
  if (printFailure) {
    // The report's module, which listens, loads once the page is idle.
    await page.waitFor(async () => {
      await page.driver.executeScript("window.dispatchEvent(new Event('dosiris-print-failed'))");
      return page.isShown('printStatus');
    }, 'the print failure line');
  }
  if (recovery === 'question') {
    // As start-up asks it, with the lines naming a plan.
    await page.withModule('scripts/views/recoveryView.js', (m) => {
      void m.askRecovery(['Patient: Bed 4', 'Weight: 72.5 kg', 'Form: Esketamine', 'Last change: 14:32:05', 'File: bed4.dosiris']);
      return true;
    });
    await page.waitFor(() => page.isShown('modalRecovery'), 'the recovery question');
  }
  if (recovery === 'warning') {
    await page.withModule('scripts/views/recoveryView.js', (m) => m.showRecoveryStatus('Changes are not being kept for recovery: Read-only file system', 'error'));
    await page.waitFor(() => page.isShown('recoveryStatus'), 'the recovery warning');
  }
  if (skipLinks) {
    await page.driver.executeScript(() => document.querySelector('#skipLinks a').focus());
    await page.waitFor(() => page.driver.executeScript(() => document.getElementById('skipLinks').getBoundingClientRect().width > 1), 'the area links');
  }
  if (dropQuestion) {
    // An entry at 300 min, then a timeline of 150 min: the question names it.
    await page.typeKeys('#bolus_60', '10');
    await page.type('timespanInput', '30', { confirm: true });
    await page.waitFor(() => page.isShown('modalConfirm'), 'the question before dropping entries');
  }
  if (invalidFields) {
    // Texts that are not numbers, each marked in its field with its message.
    await page.typeKeys('patientWeight', '7O');
    await page.typeKeys('#bolus_0', '-5');
    await page.typeKeys('#rate_1', '3 mg');
    await page.driver.executeScript(() => document.activeElement?.blur());
    await page.viewsSettled();
  }
  if (unitQuestion) {
    // A rate typed, then another unit chosen: the question is open.
    await page.typeKeys('#rate_1', '6.25');
    await page.driver.executeScript(() => {
      const select = document.getElementById('infusionUnitSelect');
      select.value = 'mcg_kg_min';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await page.waitFor(() => page.isShown('modalUnitQuestion'), 'the unit question');
  }
  if (dialog) {
    const { opener, overlay } = DIALOGS[dialog];
    await page.click(opener);
    await page.waitFor(() => page.isShown(overlay), `the ${dialog} dialog to open`);
  }
  // Colours ease between themes and dialogs fade in: contrast is measured on the final colours.
  await page.animationsDone();
  shown = { startedWith, dialog: dialog ?? null };
}

// axe's violations, each node reduced to what a person needs to find it.
async function axeViolations() {
  // Loaded once per start-up.
  if (!(await page.driver.executeScript('return Boolean(window.axe)'))) await page.driver.executeScript(AXE_SOURCE);
  const outcome = await page.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     axe.run(document, { runOnly: { type: 'tag', values: arguments[0] }, resultTypes: ['violations'] })
       .then((results) => done({ violations: results.violations.map((rule) => ({
         rule: rule.id,
         nodes: rule.nodes.map((node) => {
           const contrast = node.any.find((check) => check.id === 'color-contrast')?.data;
           return {
             target: node.target.join(' '),
             html: node.html,
             summary: node.failureSummary,
             ...(contrast ? { foreground: contrast.fgColor, background: contrast.bgColor, ratio: contrast.contrastRatio, required: Number.parseFloat(contrast.expectedContrastRatio) } : {}),
           };
         }),
       })) }), (error) => done({ error: String(error && error.stack || error) }));`,
    AXE_TAGS,
  );
  if (outcome.error) throw new Error(`axe did not run: ${outcome.error}`);
  return outcome.violations;
}

const tolerated = [];
const found = [];

for (const state of STATES) {
  test(`axe: ${stateName(state)}`, async () => {
    await setUpState(state);
    const violations = await axeViolations();
    for (const { rule, nodes } of violations) found.push({ state: stateName(state), rule, nodes });
    const contrastTolerated = CONTRAST_TOLERATED_THEMES.has(state.theme);
    const failing = violations.filter(({ rule }) => !(contrastTolerated && rule === 'color-contrast'));
    for (const { rule, nodes } of violations) {
      if (failing.some((v) => v.rule === rule)) continue;
      for (const node of nodes) tolerated.push({ state: stateName(state), rule, ...node });
    }
    assert.deepEqual(
      failing.map(({ rule, nodes }) => ({ rule, nodes: nodes.map((n) => `${n.target}: ${n.summary}`) })),
      [],
      `axe violations in ${stateName(state)}`,
    );
  });
}

after(() => {
  mkdirSync(ARTIFACT_DIR, { recursive: true });
  const file = path.join(ARTIFACT_DIR, 'axe-violations.json');
  writeFileSync(file, `${JSON.stringify({ engine: ENGINE, tags: AXE_TAGS, violations: found, tolerated }, null, 2)}\n`);
  const byRule = new Map();
  for (const { rule, state, nodes } of found) {
    const entry = byRule.get(rule) ?? { nodes: 0, states: new Set() };
    entry.nodes += nodes.length;
    entry.states.add(state);
    byRule.set(rule, entry);
  }
  const lines = [`axe (${ENGINE}), ${STATES.length} states: ${byRule.size} rules violated`];
  for (const [rule, { nodes, states }] of byRule) lines.push(`  ${rule}: ${nodes} nodes in ${states.size} states`);
  lines.push(`Tolerated contrast of the original themes (${tolerated.length} nodes, also in ${file}):`);
  for (const n of tolerated) {
    lines.push(`  [${n.state}] ${n.target}  ${n.foreground} on ${n.background}  ratio ${n.ratio} (needs ${n.required})  ${n.html.slice(0, 100)}`);
  }
  console.log(lines.join('\n'));
});
