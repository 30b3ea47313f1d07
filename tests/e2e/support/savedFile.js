// A file the WebKit app saved: its host turns a download into its save dialog, and without one
// the file lands in the session's download folder. It is taken once its size holds still.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { waitUntil } from '../../support/wait.js';

// Returns { name, text } of the one file ending in `extension` in `folder`.
export async function steadyDownload(folder, extension, what = 'the saved file') {
  let found;
  let lastSize = -1;
  await waitUntil(
    () => {
      const names = readdirSync(folder).filter((name) => name.endsWith(extension));
      if (names.length !== 1) return false;
      const file = path.join(folder, names[0]);
      const size = statSync(file).size;
      const steady = size > 0 && size === lastSize;
      lastSize = size;
      if (steady) found = { name: names[0], text: readFileSync(file, 'utf8') };
      return steady;
    },
    { timeoutMs: 15000, intervalMs: 100, message: `${what} in the download folder` },
  );
  return found;
}
