// Runs the app as a plain desktop process, without WebDriver, on a profile of the test's
// choosing: what it stores persists from one run to the next exactly as for a user. The test
// build runs DOSIRIS_TEST_SCRIPT (an async function body) once its first page has loaded and
// prints the result as "dosiris-test-result: <json>"; the process is then closed with SIGTERM,
// which the host handles as a normal window close.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { BUILD_DIR } from './engines.js';

export const AUTOMATION_BINARY = path.join(BUILD_DIR, 'dosiris-automation');

// Waits, inside the page, until the start-up sequence has run.
export const WAIT_FOR_START_UP = `
  const builtIn = 'v1.00 \\u2022 Dr Velmoray';
  const version = () => document.querySelector('[data-i18n="app.version"]')?.textContent;
  for (let i = 0; i < 400 && (version() === undefined || version() === builtIn); i++) {
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
`;

export function scratchProfile() {
  const dir = mkdtempSync(path.join(tmpdir(), 'dosiris-e2e-profile-'));
  for (const sub of ['data', 'cache', 'config']) mkdirSync(path.join(dir, sub), { recursive: true });
  return {
    dir,
    env: { HOME: dir, XDG_DATA_HOME: path.join(dir, 'data'), XDG_CACHE_HOME: path.join(dir, 'cache'), XDG_CONFIG_HOME: path.join(dir, 'config') },
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

// One run of the app: returns the script's result, every output line and the exit status.
export async function runApp({ profile, script, binary = AUTOMATION_BINARY, timeoutMs = 30000 }) {
  const child = spawn(binary, [], {
    env: { ...process.env, ...profile.env, DOSIRIS_TEST_SCRIPT: script },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const lines = [];
  for (const stream of [child.stdout, child.stderr]) {
    let pending = '';
    stream.setEncoding('utf8');
    stream.on('data', (chunk) => {
      pending += chunk;
      const parts = pending.split('\n');
      pending = parts.pop();
      lines.push(...parts);
    });
  }
  const exit = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const deadline = Date.now() + timeoutMs;
  let resultLine;
  while (Date.now() < deadline && !resultLine) {
    resultLine = lines.find((l) => l.startsWith('dosiris-test-result: ') || l.startsWith('dosiris-test-error: '));
    if (!resultLine) await new Promise((resolve) => setTimeout(resolve, 50));
  }
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
  const status = await exit;
  clearTimeout(timer);
  if (!resultLine) throw new Error(`no script result from the app:\n${lines.join('\n')}`);
  if (resultLine.startsWith('dosiris-test-error: ')) throw new Error(`${resultLine}\n${lines.join('\n')}`);
  return { result: JSON.parse(resultLine.slice('dosiris-test-result: '.length)), lines, status };
}
