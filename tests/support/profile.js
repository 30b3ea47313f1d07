// A private home and XDG tree, so that a run never touches the user's own profile; each run of
// the app with the same profile finds what the previous one stored.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export function scratchProfile(prefix = 'dosiris-profile-') {
  const dir = mkdtempSync(path.join(tmpdir(), prefix));
  for (const sub of ['data', 'cache', 'config']) mkdirSync(path.join(dir, sub), { recursive: true });
  return {
    dir,
    env: { HOME: dir, XDG_DATA_HOME: path.join(dir, 'data'), XDG_CACHE_HOME: path.join(dir, 'cache'), XDG_CONFIG_HOME: path.join(dir, 'config') },
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}
