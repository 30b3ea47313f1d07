import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { PRELOAD_MARKER, staticModuleTree, withModulePreloads } from '../../tools/module-preload.mjs';

const frontEnd = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../frontend');

const fromTable = (modules) => (name) => {
  if (!Object.hasOwn(modules, name)) throw new Error(`no module ${name}`);
  return modules[name];
};

test('the tree holds each statically imported module once, and nothing imported on first use', () => {
  const modules = {
    'scripts/app.js': [
      "import { a } from './views/a.js';",
      "import './state/b.js';",
      "import { Chart } from 'chart.js';",
      "// import { ghost } from './ghost.js';",
      "const text = \"import { ghost } from './ghost.js'\";",
      "export const later = () => import('./views/late.js');",
    ].join('\n'),
    'scripts/views/a.js': "import { c } from '../engine/c.js';\nexport { d } from '../engine/d.js';\nexport const a = c;",
    'scripts/state/b.js': "import { c } from '../engine/c.js';\nexport * from '../engine/e.js';",
    'scripts/engine/c.js': 'export const c = 1;',
    'scripts/engine/d.js': 'export const d = 2;',
    'scripts/engine/e.js': 'export const e = 3;',
  };
  assert.deepEqual(staticModuleTree(fromTable(modules), 'scripts/app.js'), [
    'scripts/app.js',
    'scripts/views/a.js',
    'scripts/state/b.js',
    'scripts/engine/c.js',
    'scripts/engine/d.js',
    'scripts/engine/e.js',
  ]);
});

test('an import that leaves the front end, or a module that does not parse, stops the build', () => {
  assert.throws(() => staticModuleTree(fromTable({ 'app.js': "import '../outside.js';" }), 'app.js'), /outside the front end/);
  assert.throws(() => staticModuleTree(fromTable({ 'app.js': 'import {' }), 'app.js'), SyntaxError);
});

test('the marker becomes one preload per module at its indentation; the rest of the document is kept', () => {
  const document = `<head>\n  <title>x</title>\n  ${PRELOAD_MARKER}\n  <script defer src="v.js"></script>\n</head>\n`;
  assert.equal(
    withModulePreloads(document, ['scripts/app.js', 'scripts/b.js']),
    '<head>\n  <title>x</title>\n  <link rel="modulepreload" href="scripts/app.js">\n  <link rel="modulepreload" href="scripts/b.js">\n  <script defer src="v.js"></script>\n</head>\n',
  );
  for (const broken of ['<head></head>', `${PRELOAD_MARKER}${PRELOAD_MARKER}`]) {
    assert.throws(() => withModulePreloads(broken, ['scripts/app.js']), /exactly one/);
  }
});

// The features that load on first use must stay out of start-up's tree, or the first frame waits
// for them again.
test("the app's start-up tree leaves out the calculator, target mode, the model cards and printing", () => {
  const tree = staticModuleTree((name) => readFileSync(path.join(frontEnd, name), 'utf8'), 'scripts/app.js');
  assert.ok(tree.includes('scripts/views/chartManager.js'));
  for (const late of ['scripts/views/calculator.js', 'scripts/views/targetView.js', 'scripts/views/modelSourcesView.js', 'scripts/print/printReport.js']) {
    assert.ok(!tree.includes(late), `${late} is imported statically`);
  }
});
