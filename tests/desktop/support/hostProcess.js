// Starts the app as a plain process (no WebDriver) and looks at it from outside: its output,
// its window on the X display, its WebKit child processes.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { BUILD_DIR } from './webkitDriver.js';

const run = promisify(execFile);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const SHIPPED = path.join(BUILD_DIR, 'dosiris');
export const AUTOMATION = path.join(BUILD_DIR, 'dosiris-automation');
const WM_DELETE = path.join(path.dirname(new URL(import.meta.url).pathname), 'wm_delete.py');

// A private XDG tree, so that runs never touch the user's profile.
export function scratchProfile() {
  const dir = mkdtempSync(path.join(tmpdir(), 'dosiris-desktop-'));
  for (const sub of ['data', 'cache', 'config']) mkdirSync(path.join(dir, sub));
  return {
    dir,
    env: { HOME: dir, XDG_DATA_HOME: path.join(dir, 'data'), XDG_CACHE_HOME: path.join(dir, 'cache'), XDG_CONFIG_HOME: path.join(dir, 'config') },
  };
}

export function startHost(binary, { env = {}, args = [] } = {}) {
  const child = spawn(binary, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  const host = { child, stdout: [], stderr: [], exited: false, status: undefined, signal: undefined };
  host.exit = new Promise((resolve) => child.on('exit', (code, signal) => {
    Object.assign(host, { exited: true, status: code, signal, exitedAt: Date.now() });
    resolve({ code, signal });
  }));
  for (const [stream, lines] of [[child.stdout, host.stdout], [child.stderr, host.stderr]]) {
    stream.setEncoding('utf8');
    let pending = '';
    stream.on('data', (chunk) => {
      pending += chunk;
      const parts = pending.split('\n');
      pending = parts.pop();
      lines.push(...parts);
    });
    stream.on('end', () => { if (pending) lines.push(pending); });
  }
  host.waitForLine = async (pattern, timeoutMs = 20000) => {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      const line = [...host.stdout, ...host.stderr].find((l) => pattern.test(l));
      if (line) return line;
      if (host.exited) break;
      await sleep(25);
    }
    throw new Error(`no line matching ${pattern}; stdout:\n${host.stdout.join('\n')}\nstderr:\n${host.stderr.join('\n')}`);
  };
  // The JSON result of DOSIRIS_TEST_SCRIPT.
  host.scriptResult = async (timeoutMs) => {
    const line = await host.waitForLine(/^dosiris-test-(result|error): /, timeoutMs);
    if (line.startsWith('dosiris-test-error: ')) throw new Error(line);
    return JSON.parse(line.slice('dosiris-test-result: '.length));
  };
  host.kill = (signal = 'SIGTERM') => { if (!host.exited) child.kill(signal); };
  return host;
}

// The visible top-level window of a process, by title.
export async function findWindow(pid, title = 'Dosiris', timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    try {
      const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', `^${title}$`]);
      const id = stdout.trim().split('\n')[0];
      if (id) return id;
    } catch {
      // not mapped yet: xdotool exits 1 when nothing matches
    }
    await sleep(100);
  }
  throw new Error(`no visible window "${title}" for process ${pid}`);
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

export async function closeWindowLikeWindowManager(id) {
  await run('python3', [WM_DELETE, id]);
}

// Every process below pid (WebKit's network and web processes, their sandbox wrappers).
export function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch {
      // the process ended while we looked
    }
  }
  const found = [];
  const queue = [pid];
  while (queue.length) {
    const current = queue.shift();
    for (const [child, parent] of parents) {
      if (parent === current) {
        found.push(child);
        queue.push(child);
      }
    }
  }
  return found;
}

export function isAlive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}
