// Drives the real app (build/dosiris-automation) through Debian's WebKitWebDriver.
//
//   const session = await startWebKitSession({ env, downloadDir });
//   await session.driver.getTitle();
//   await session.stop();
//
// startWebKitSession(options) starts WebKitWebDriver on a free loopback port and opens a
// WebDriver session on it; the driver starts the app with --automation. Options:
//   binary       the app to drive (default <build>/dosiris-automation)
//   env          extra environment for the driver and so for the app (e.g. LANG)
//   downloadDir  folder where the app saves every download without a dialog
//                (DOSIRIS_TEST_DOWNLOAD_DIR of the automation build)
//   timeoutMs    how long the driver may take to answer (default 20 s)
// It resolves to { driver, appUrl, output, stop }: driver is a selenium-webdriver WebDriver
// already showing the app (its window opens on appUrl, "dosiris://localhost/index.html");
// output() returns the lines the driver and the app wrote so far (page console lines included,
// as "url:line:col: CONSOLE ..."); stop() ends the session and the driver.
// Automation windows use an ephemeral profile: nothing persists between sessions.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

process.env.SE_OFFLINE = 'true';
const { Builder } = await import('selenium-webdriver');

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const BUILD_DIR = process.env.DOSIRIS_BUILD_DIR ?? path.join(REPO_ROOT, 'build');
export const APP_URL = 'dosiris://localhost/index.html';
export const WEBKIT_DRIVER = '/usr/bin/WebKitWebDriver';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForStatus(url, child, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver ended with status ${child.exitCode}`);
    try {
      const response = await fetch(`${url}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error(`WebKitWebDriver did not answer on ${url}`);
}

export async function startWebKitSession({ binary, env = {}, downloadDir, timeoutMs = 20000 } = {}) {
  const app = binary ?? path.join(BUILD_DIR, 'dosiris-automation');
  const port = await freePort();
  const childEnv = { ...process.env, ...env };
  if (downloadDir) childEnv.DOSIRIS_TEST_DOWNLOAD_DIR = downloadDir;
  const lines = [];
  const child = spawn(WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    env: childEnv,
    detached: true, // own process group: stop() ends the app with the driver
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  for (const stream of [child.stdout, child.stderr]) {
    stream.setEncoding('utf8');
    let pending = '';
    stream.on('data', (chunk) => {
      pending += chunk;
      const parts = pending.split('\n');
      pending = parts.pop();
      lines.push(...parts);
    });
  }
  const exited = new Promise((resolve) => child.on('exit', resolve));

  const killGroup = async () => {
    for (const signal of ['SIGTERM', 'SIGKILL']) {
      try {
        process.kill(-child.pid, signal);
      } catch {
        return;
      }
      if (await Promise.race([exited.then(() => true), sleep(3000).then(() => false)])) return;
    }
  };

  const url = `http://127.0.0.1:${port}`;
  let driver;
  try {
    await waitForStatus(url, child, timeoutMs);
    driver = await new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: 'Dosiris',
        'webkitgtk:browserOptions': { binary: app, args: ['--automation'] },
      })
      .build();
  } catch (error) {
    await killGroup();
    error.message += `\n${lines.join('\n')}`;
    throw error;
  }

  return {
    driver,
    appUrl: APP_URL,
    output: () => [...lines],
    async stop() {
      try {
        await driver.quit();
      } catch {
        // the session may already be gone
      }
      await killGroup();
    },
  };
}

// Waits until the document has finished loading (readyState "complete").
export async function waitForLoad(driver, timeoutMs = 15000) {
  await driver.wait(async () => (await driver.executeScript('return document.readyState')) === 'complete', timeoutMs);
}
