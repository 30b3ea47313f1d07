// A private home and XDG tree, so that a run never touches the user's own profile; each run of
// the app with the same profile finds what the previous one stored.
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after } from 'node:test';

export function scratchProfile(prefix = 'dosiris-profile-') {
  const dir = mkdtempSync(path.join(tmpdir(), prefix));
  for (const sub of ['data', 'cache', 'config']) mkdirSync(path.join(dir, sub), { recursive: true });
  return {
    dir,
    env: { HOME: dir, XDG_DATA_HOME: path.join(dir, 'data'), XDG_CACHE_HOME: path.join(dir, 'cache'), XDG_CONFIG_HOME: path.join(dir, 'config') },
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

// A maker of scratch profiles for one test file; every profile it made is removed after the
// file's last test.
export function profilesForFile(prefix) {
  const made = [];
  after(() => {
    for (const profile of made) profile.remove();
  });
  return () => {
    const profile = scratchProfile(prefix);
    made.push(profile);
    return profile;
  };
}
