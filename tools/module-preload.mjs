// Build-time generator: writes the built document with a <link rel="modulepreload"> for every
// module its entry module reaches through static imports, in place of the marker comment
// "<!-- module preloads -->". Without them the engine learns of each module only once the module
// that imports it has arrived, one level of the import tree at a time; with them every module is
// requested while the document's head is parsed. Modules imported with import() load on first use
// and are left out.
//
// node tools/module-preload.mjs <front-end folder> <entry, relative to it> <document> <output>
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse } from 'acorn';

export const PRELOAD_MARKER = '<!-- module preloads -->';

const STATIC_IMPORTS = new Set(['ImportDeclaration', 'ExportNamedDeclaration', 'ExportAllDeclaration']);

// The relative specifiers a module imports statically, in source order.
export function staticImports(source) {
  const program = parse(source, { ecmaVersion: 'latest', sourceType: 'module' });
  return program.body
    .filter((node) => STATIC_IMPORTS.has(node.type) && node.source)
    .map((node) => node.source.value)
    .filter((specifier) => specifier.startsWith('./') || specifier.startsWith('../'));
}

// The entry and every module it reaches statically, as paths relative to the root with "/", in the
// order they are first met breadth first: the entry, then what it imports, and so on.
export function staticModuleTree(readModule, entry) {
  const found = [entry];
  const seen = new Set(found);
  for (let index = 0; index < found.length; index += 1) {
    const from = found[index];
    for (const specifier of staticImports(readModule(from))) {
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(from), specifier));
      if (target.startsWith('../')) throw new Error(`${from} imports ${specifier}, outside the front end`);
      if (seen.has(target)) continue;
      seen.add(target);
      found.push(target);
    }
  }
  return found;
}

// The document with the marker replaced by one preload line per module, indented like the marker.
export function withModulePreloads(documentText, modules) {
  const at = documentText.indexOf(PRELOAD_MARKER);
  if (at < 0 || documentText.indexOf(PRELOAD_MARKER, at + 1) >= 0) {
    throw new Error(`the document needs exactly one "${PRELOAD_MARKER}"`);
  }
  const indent = documentText.slice(documentText.lastIndexOf('\n', at) + 1, at);
  const links = modules.map((module) => `<link rel="modulepreload" href="${module}">`).join(`\n${indent}`);
  return documentText.slice(0, at) + links + documentText.slice(at + PRELOAD_MARKER.length);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [root, entry, documentPath, output] = process.argv.slice(2);
  if (!output) {
    console.error('usage: node tools/module-preload.mjs <front-end folder> <entry> <document> <output>');
    process.exit(2);
  }
  try {
    const modules = staticModuleTree((module) => readFileSync(path.join(root, module), 'utf8'), entry);
    writeFileSync(output, withModulePreloads(readFileSync(documentPath, 'utf8'), modules));
  } catch (error) {
    console.error(`module-preload: ${error.message}`);
    process.exit(1);
  }
}
