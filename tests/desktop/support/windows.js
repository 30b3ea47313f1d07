// The app's windows on the X display, seen from outside with xdotool, xwininfo and xprop.
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { waitUntil } from '../../support/wait.js';

const run = promisify(execFile);
const WM_DELETE = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'support', 'wm_delete.py');

export const xdotool = (...args) => run('xdotool', args);

// Every mapped window of a process with its title and size (xdotool exits 1 when none matches).
export async function visibleWindows(pid) {
  let ids;
  try {
    ids = (await xdotool('search', '--onlyvisible', '--pid', String(pid), '--name', '')).stdout.trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
  const windows = [];
  for (const id of ids) {
    try {
      const { stdout: info } = await run('xwininfo', ['-id', id]);
      const name = (info.match(/xwininfo: Window id: \S+ (?:"(.*)"|\(has no name\))/) ?? [])[1] ?? '';
      const height = Number(info.match(/Height:\s+(\d+)/)[1]);
      const width = Number(info.match(/Width:\s+(\d+)/)[1]);
      // Popups (a completion list, a menu) are override-redirect; dialogs and windows are not.
      const popup = /Override Redirect State:\s+yes/.test(info);
      if (height > 1) windows.push({ id, name, width, height, popup });
    } catch {
      // unmapped while we looked
    }
  }
  return windows;
}

export async function waitForWindow(pid, predicate, what, timeoutMs = 20000) {
  let found;
  let seen = [];
  try {
    await waitUntil(async () => {
      seen = await visibleWindows(pid);
      found = seen.find(predicate);
      return found !== undefined;
    }, { timeoutMs, intervalMs: 100, message: what });
  } catch (error) {
    error.message += `; the process's windows: ${JSON.stringify(seen)}`;
    throw error;
  }
  return found;
}

export async function waitForGone(pid, id, timeoutMs = 10000) {
  await waitUntil(async () => !(await visibleWindows(pid)).some((w) => w.id === id), { timeoutMs, intervalMs: 100, message: `window ${id} to close` });
}

// The visible top-level window of a process, by title.
export async function findWindow(pid, title = 'Dosiris', timeoutMs = 20000) {
  return (await waitForWindow(pid, (w) => w.name === title, `a visible window "${title}" of process ${pid}`, timeoutMs)).id;
}

export async function windowGeometry(id) {
  const { stdout } = await run('xwininfo', ['-id', id]);
  const value = (label) => Number(stdout.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return { width: value('Width'), height: value('Height') };
}

export async function windowProperty(id, name) {
  const { stdout } = await run('xprop', ['-id', id, name]);
  return stdout.trim();
}

// Asks the window to close as a window manager's close button would.
export async function closeWindowLikeWindowManager(id) {
  await run('python3', [WM_DELETE, id]);
}
