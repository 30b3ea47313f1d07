// What a screen reader reads of the real window: its accessibility tree over AT-SPI, read from
// outside the process with pyatspi (support/atspi_tree.py), as Orca reads it. Every control of
// the page is there with a role and a name, the grid fields carry their times, an open dialog is
// a dialog named by its title, and a change of language renames them all. Runs under a session
// bus of its own, which starts the accessibility bus (at-spi-bus-launcher) on the first request.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { ARTIFACT_ROOT } from '../support/buildDir.js';
import { waitUntil } from '../support/wait.js';
import { startWebKitSession, waitForAppReady } from './support/webkitDriver.js';

const run = promisify(execFile);
const HELPER = path.join(path.dirname(new URL(import.meta.url).pathname), 'support', 'atspi_tree.py');
const artifacts = path.join(ARTIFACT_ROOT, 'desktop');

// Roles of what a user operates; each must be named for a screen reader to say what it does.
const CONTROL_ROLES = new Set([
  'push button', 'toggle button', 'check box', 'radio button', 'switch', 'entry', 'password text',
  'spin button', 'combo box', 'list box', 'slider', 'link', 'menu item',
]);

// Debian's interpreter: pyatspi is a Debian package, which another Python on the PATH lacks.
async function readTree() {
  const { stdout } = await run('/usr/bin/python3', [HELPER], { maxBuffer: 64 * 1024 * 1024, timeout: 60000 });
  return JSON.parse(stdout);
}

function* walk(node, depth = 0) {
  yield { node, depth };
  for (const child of node.children ?? []) yield* walk(child, depth + 1);
}

const find = (root, predicate) => {
  for (const { node } of walk(root)) if (predicate(node)) return node;
  return undefined;
};

// The page's document inside the window "Dosiris" (the first of them, once the page is there).
function documentOf(apps) {
  for (const app of apps) {
    const frame = (app.children ?? []).find((node) => node.role === 'frame' && node.name === 'Dosiris');
    const document = frame && find(frame, (node) => node.role === 'document web');
    if (document) return document;
  }
  return undefined;
}

const controls = (document) => [...walk(document)].map(({ node }) => node).filter((node) => CONTROL_ROLES.has(node.role));
const entryNames = (document) => new Set(controls(document).filter((node) => node.role === 'entry').map((node) => node.name));

// Polls the tree until `holds(document)` is true; returns that document.
async function treeWhere(holds, what) {
  let last;
  return waitUntil(async () => {
    last = documentOf(await readTree());
    return last && holds(last) ? last : undefined;
  }, {
    timeoutMs: 60000,
    intervalMs: 250,
    message: () => `${what}; the page's controls: ${JSON.stringify(last ? controls(last).map(({ role, name }) => [role, name]) : 'no document')}`,
  });
}

// Roles and names, one node a line, indented by depth; unnamed containers are left out and
// their children move up, so that what a screen reader says stays readable.
function abridged(document) {
  const lines = [];
  const visit = (node, depth) => {
    const shown = node.name !== '' || CONTROL_ROLES.has(node.role) || node.role === 'dialog' || node.role === 'document web';
    if (shown) lines.push(`${'  '.repeat(depth)}${node.role} "${node.name}"`);
    for (const child of node.children ?? []) visit(child, shown ? depth + 1 : depth);
  };
  visit(document, 0);
  return `${lines.join('\n')}\n`;
}

function saveDump(name, text) {
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(path.join(artifacts, name), text);
}

const unnamed = (document) => controls(document).filter((node) => node.name.trim() === '');

let session;
let runtimeDir;

test.before(async () => {
  // at-spi-bus-launcher, started by the session bus on the first request, puts the accessibility
  // bus's socket in the user's runtime folder, or without one in ~/.cache/at-spi/bus: a path that
  // every session of the machine would share, each launcher taking it from the last. A runtime
  // folder of this session's own, given to the bus before anything asks for the launcher, keeps
  // the bus this session's.
  runtimeDir = mkdtempSync(path.join(tmpdir(), 'dosiris-runtime-'));
  await run('dbus-update-activation-environment', [`XDG_RUNTIME_DIR=${runtimeDir}`]);
  const { stdout } = await run('dbus-send', ['--session', '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus.GetAddress']);
  assert.ok(stdout.includes(runtimeDir), `the accessibility bus is this session's own: ${stdout}`);
  // A desktop that turned the toolkit's bridge off would hide the window from every reader.
  const env = { ...process.env, XDG_RUNTIME_DIR: runtimeDir };
  delete env.NO_AT_BRIDGE;
  session = await startWebKitSession({ env });
});
test.after(async () => {
  await session?.stop();
  if (runtimeDir) rmSync(runtimeDir, { recursive: true, force: true });
});

async function showLanguage(lang) {
  await session.driver.executeScript((value) => {
    const select = document.getElementById('selectLang');
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  }, lang);
}

async function setCalculator(open) {
  await session.driver.executeScript((id) => document.getElementById(id).click(), open ? 'btnOpenCalc' : 'btnCloseCalc');
}

const LANGUAGES = [
  {
    lang: 'en', bolus: 'Bolus at 10 min, mg', rate: 'Infusion rate at 10 min, mg / kg / h', language: 'Language',
    calculator: 'Calculator & Dose Conversions',
  },
  {
    lang: 'cn', bolus: '10 min 时推注，mg', language: null, calculator: '计算器与剂量转换',
  },
];

test('the window reads, in each language, as named controls, timed grid fields and a named dialog', async () => {
  const { driver } = session;
  await waitForAppReady(driver);
  for (const expected of LANGUAGES) {
    await showLanguage(expected.lang);
    const document = await treeWhere((doc) => entryNames(doc).has(expected.bolus), `the grid field "${expected.bolus}"`);
    const found = controls(document);
    assert.ok(found.length >= 20, `${expected.lang}: only ${found.length} controls reached the tree`);
    assert.deepEqual(unnamed(document).map(({ role }) => role), [], `${expected.lang}: controls without a name`);
    for (const role of ['push button', 'entry', 'combo box']) {
      assert.ok(found.some((node) => node.role === role), `${expected.lang}: no ${role} in the tree`);
    }
    if (expected.rate) assert.ok(entryNames(document).has(expected.rate), `${expected.lang}: "${expected.rate}"`);
    // Every grid field's name carries its own time: no two fields share one.
    const timed = [...entryNames(document)].filter((name) => /\d+ min/.test(name));
    assert.ok(timed.length >= 10, `${expected.lang}: timed grid fields: ${timed.length}`);
    const bolusNames = controls(document).filter((node) => node.role === 'entry' && /\d+ min/.test(node.name)).map(({ name }) => name);
    assert.equal(new Set(bolusNames).size, bolusNames.length, `${expected.lang}: two grid fields share a name`);
    if (expected.language) {
      assert.ok(found.some((node) => node.role === 'combo box' && node.name === expected.language), `${expected.lang}: the language selector`);
    }

    await setCalculator(true);
    const withDialog = await treeWhere(
      (doc) => find(doc, (node) => node.role === 'dialog' && node.name.trim() === expected.calculator),
      `the dialog "${expected.calculator}"`,
    );
    const dialog = find(withDialog, (node) => node.role === 'dialog');
    assert.deepEqual(unnamed(dialog).map(({ role }) => role), [], `${expected.lang}: dialog controls without a name`);
    assert.ok(controls(dialog).some((node) => node.role === 'entry'), `${expected.lang}: the dialog's fields are inside it`);
    saveDump(`atspi-tree-${expected.lang}.txt`, `${abridged(document)}\nwith the calculator open:\n${abridged(withDialog)}`);
    await setCalculator(false);
    await treeWhere((doc) => !find(doc, (node) => node.role === 'dialog'), 'the dialog to leave the tree');
  }
});

test('a change of language renames the controls in the tree: no English name stays behind in Chinese', async () => {
  await showLanguage('en');
  await treeWhere((doc) => entryNames(doc).has('Bolus at 10 min, mg'), 'the English names');
  await showLanguage('cn');
  const chinese = await treeWhere((doc) => entryNames(doc).has('10 min 时推注，mg'), 'the Chinese names');
  const names = controls(chinese).map(({ name }) => name);
  assert.deepEqual(names.filter((name) => /^(Bolus at|Infusion rate at) /.test(name) || name === 'Language' || name === 'Theme'), []);
  for (const name of ['语言', '主题']) assert.ok(names.includes(name), `the selector "${name}"`);
});
