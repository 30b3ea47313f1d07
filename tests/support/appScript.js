// The test build (dosiris-automation) as a plain process: it runs DOSIRIS_TEST_SCRIPT, the body
// of an async function, once its first page has loaded, and prints the result as
// "dosiris-test-result: <json>" (or "dosiris-test-error: <message>"). Page console lines come
// out as "url:line:col: CONSOLE <source> <level> <message>".
import { buildFile } from './buildDir.js';
import { startProcess } from './childProcess.js';

export const AUTOMATION_BINARY = buildFile('dosiris-automation');
export const SHIPPED_BINARY = buildFile('dosiris');

// In-page helpers for a test script: `until(predicate, what, timeoutMs)` polls with a deadline;
// `untilAppReady()` waits for the marker the page sets once its start-up has run.
export const IN_PAGE_WAITS = `
  const until = async (predicate, what, timeoutMs = 20000) => {
    const deadline = performance.now() + timeoutMs;
    while (!predicate()) {
      if (performance.now() > deadline) throw new Error('gave up waiting for ' + what);
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  };
  const untilAppReady = () => until(() => document.documentElement.dataset.appReady === 'true', 'the end of start-up');
`;

// The script, with the in-page helpers in scope.
export function withPageWaits(script) {
  return `${IN_PAGE_WAITS}\n${script}`;
}

export function startApp({ binary = AUTOMATION_BINARY, env = {}, script } = {}) {
  const childEnv = { ...process.env, ...env };
  if (script !== undefined) childEnv.DOSIRIS_TEST_SCRIPT = withPageWaits(script);
  return startProcess(binary, [], { env: childEnv });
}

// The script's JSON result; a script error fails with the app's output.
export async function scriptResult(app, timeoutMs = 30000) {
  const line = await app.waitForLine(/^dosiris-test-(result|error): /, timeoutMs);
  if (line.startsWith('dosiris-test-error: ')) throw new Error(`${line}\n${app.output()}`);
  return JSON.parse(line.slice('dosiris-test-result: '.length));
}

// Page console lines the app printed, e.g. consoleLines(app, /ERROR/).
export function consoleLines(app, pattern = /./) {
  return app.lines.filter((line) => /CONSOLE/.test(line) && pattern.test(line));
}

// One whole run: start, wait for the script's result, close the window with SIGTERM (which the
// host handles as a normal close) and wait for the end.
export async function runAppScript({ binary, env, script, timeoutMs = 30000 }) {
  const app = startApp({ binary, env, script });
  try {
    const result = await scriptResult(app, timeoutMs);
    const status = await app.stop({ graceMs: 10000 });
    return { result, lines: app.lines, status };
  } finally {
    await app.stop({ graceMs: 1000 });
  }
}
