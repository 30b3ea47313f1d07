// Where the preset under test was built. CTest passes DOSIRIS_BUILD_DIR to every suite; a suite
// run by hand takes it the same way (DOSIRIS_BUILD_DIR=build/dev node --test ...).
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function buildDirFromEnvironment() {
  const dir = process.env.DOSIRIS_BUILD_DIR;
  if (!dir) throw new Error("DOSIRIS_BUILD_DIR is not set: give it the preset's build folder, e.g. DOSIRIS_BUILD_DIR=build/dev");
  return path.resolve(dir);
}

export const BUILD_DIR = buildDirFromEnvironment();

// Screenshots and other files a run leaves for a person to look at.
export const ARTIFACT_ROOT = path.join(BUILD_DIR, 'test-artifacts');

export const buildFile = (name) => path.join(BUILD_DIR, name);
