// Starts one browser engine around the app for an end-to-end test file and stops it cleanly.
//   DOSIRIS_ENGINE=webkit   the real app (build/dosiris-automation) driven by WebKitWebDriver
//   DOSIRIS_ENGINE=chromium Debian's Chromium through chromedriver against build/dosiris-serve
// DOSIRIS_BUILD_DIR overrides the build tree; DOSIRIS_BASE_URL makes the Chromium engine use an
// already running server instead of starting build/dosiris-serve.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync, existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

process.env.SE_OFFLINE = 'true';

const { Builder, WebDriver, logging } = await import('selenium-webdriver');
const chrome = await import('selenium-webdriver/chrome.js');
const { HttpClient, Executor } = await import('selenium-webdriver/http/index.js');

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const BUILD_DIR = process.env.DOSIRIS_BUILD_DIR ?? path.join(REPO_ROOT, 'build');
export const ENGINE = process.env.DOSIRIS_ENGINE === 'webkit' ? 'webkit' : 'chromium';
export const ARTIFACT_DIR = path.join(BUILD_DIR, 'test-artifacts', ENGINE);

// Both engines report this system language unless a session asks for another.
export const DEFAULT_SYSTEM_LANGUAGE = 'fr-FR';

const CHROMIUM_BINARY = '/usr/bin/chromium';
const CHROMEDRIVER = '/usr/bin/chromedriver';
const WEBKIT_DRIVER = '/usr/bin/WebKitWebDriver';
const STDBUF_LIBRARY = '/usr/libexec/coreutils/libstdbuf.so';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Locale environment for a system language tag such as "en-US" or "de-DE". WebKit takes the
// page's language from the process locale, which glibc only honours for a compiled locale: the
// locale is compiled once into a private folder (LOCPATH), without touching the system.
const LOCALE_DIR = path.join(tmpdir(), 'dosiris-e2e-locales');

function compiledLocale(posix) {
  const target = path.join(LOCALE_DIR, `${posix}.UTF-8`);
  if (!existsSync(path.join(target, 'LC_MESSAGES'))) {
    mkdirSync(LOCALE_DIR, { recursive: true });
    try {
      execFileSync('localedef', ['-i', posix, '-f', 'UTF-8', target], { stdio: 'ignore' });
    } catch {
      // localedef reports warnings with a non-zero status while still writing the locale.
    }
  }
  return LOCALE_DIR;
}

export function localeEnvironment(tag) {
  const posix = tag.replace('-', '_');
  return {
    LOCPATH: compiledLocale(posix),
    LANG: `${posix}.UTF-8`,
    LANGUAGE: posix,
    LC_ALL: `${posix}.UTF-8`,
  };
}

// A child process whose output is kept line by line (console lines of the WebKit app arrive
// there) and which is killed with its whole process group at the end.
class ChildProcess {
  constructor(command, args, env) {
    this.lines = [];
    this.exited = false;
    this.child = spawn(command, args, { env, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    this.exit = new Promise((resolve) => this.child.on('exit', (code, signal) => {
      this.exited = true;
      resolve({ code, signal });
    }));
    this.child.on('error', (error) => this.lines.push(`spawn error: ${error.message}`));
    for (const stream of [this.child.stdout, this.child.stderr]) {
      let pending = '';
      stream.setEncoding('utf8');
      stream.on('data', (chunk) => {
        pending += chunk;
        const parts = pending.split('\n');
        pending = parts.pop();
        this.lines.push(...parts);
      });
    }
  }

  async firstLineMatching(pattern, timeoutMs) {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      const line = this.lines.find((l) => pattern.test(l));
      if (line) return line;
      if (this.exited) break;
      await sleep(25);
    }
    throw new Error(`no output matching ${pattern} from ${this.child.spawnfile}:\n${this.lines.join('\n')}`);
  }

  async stop() {
    if (this.exited) return;
    for (const signal of ['SIGTERM', 'SIGKILL']) {
      try {
        process.kill(-this.child.pid, signal);
      } catch {
        return;
      }
      const done = await Promise.race([this.exit.then(() => true), sleep(3000).then(() => false)]);
      if (done) return;
    }
  }
}

async function waitForHttp(url, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    try {
      await fetch(url);
      return;
    } catch {
      await sleep(50);
    }
  }
  throw new Error(`${url} did not answer`);
}

function profileEnvironment(dir, extra) {
  const env = { ...process.env, HOME: dir, XDG_DATA_HOME: path.join(dir, 'data'), XDG_CACHE_HOME: path.join(dir, 'cache'), XDG_CONFIG_HOME: path.join(dir, 'config'), ...extra };
  for (const sub of ['data', 'cache', 'config']) mkdirSync(path.join(dir, sub), { recursive: true });
  return env;
}

async function startChromium({ systemLanguage, width, height, downloadDir }) {
  const scratch = mkdtempSync(path.join(tmpdir(), 'dosiris-e2e-chromium-'));
  const children = [];
  let baseUrl = process.env.DOSIRIS_BASE_URL;
  if (!baseUrl) {
    const serve = new ChildProcess(path.join(BUILD_DIR, 'dosiris-serve'), [], process.env);
    children.push(serve);
    const line = await serve.firstLineMatching(/https?:\/\/\S+/, 15000);
    baseUrl = line.match(/https?:\/\/\S+/)[0];
  }
  if (!baseUrl.endsWith('/')) baseUrl += '/';

  const language = systemLanguage ?? DEFAULT_SYSTEM_LANGUAGE;
  const env = profileEnvironment(scratch, localeEnvironment(language));
  const options = new chrome.Options()
    .setChromeBinaryPath(CHROMIUM_BINARY)
    .addArguments(
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage', '--password-store=basic',
      `--user-data-dir=${path.join(scratch, 'profile')}`, `--window-size=${width},${height}`, `--lang=${language}`,
    )
    .setUserPreferences({
      'intl.accept_languages': language,
      // Downloads land in the test's folder without asking.
      ...(downloadDir ? { 'download.default_directory': downloadDir, 'download.prompt_for_download': false } : {}),
    });
  const prefs = new logging.Preferences();
  prefs.setLevel(logging.Type.BROWSER, logging.Level.ALL);
  options.setLoggingPrefs(prefs);
  const service = new chrome.ServiceBuilder(CHROMEDRIVER).setEnvironment(env);
  const driver = await new Builder().forBrowser('chrome').setChromeOptions(options).setChromeService(service).build();
  await driver.get(baseUrl);
  return { driver, baseUrl, children, scratch, logLines: null };
}

async function startWebKit({ systemLanguage, downloadDir }) {
  const scratch = mkdtempSync(path.join(tmpdir(), 'dosiris-e2e-webkit-'));
  const port = await freePort();
  // The web process reads its language from its own locale; inside WebKit's sandbox the private
  // locale folder is not visible, so test sessions run unsandboxed (they only show our own
  // embedded pages). Without this the page would always report en-US here.
  const env = profileEnvironment(scratch, {
    ...localeEnvironment(systemLanguage ?? DEFAULT_SYSTEM_LANGUAGE),
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
    // Line-buffered output in every process of the app, so console lines arrive as they are logged.
    ...(existsSync(STDBUF_LIBRARY) ? { LD_PRELOAD: STDBUF_LIBRARY, _STDBUF_O: 'L', _STDBUF_E: 'L' } : {}),
  });
  // WebKitWebDriver hands its own environment to the app: the automation build then saves
  // every download into this folder without a dialog.
  if (downloadDir) env.DOSIRIS_TEST_DOWNLOAD_DIR = downloadDir;
  const webdriver = new ChildProcess(WEBKIT_DRIVER, [`--port=${port}`], env);
  const serverUrl = `http://127.0.0.1:${port}`;
  await waitForHttp(`${serverUrl}/status`, 15000);
  // WebKitWebDriver discards the browser's output, where the app writes the page's console
  // lines: a small launcher sends it to a file of the session instead.
  const consoleLog = path.join(scratch, 'app-output.log');
  const launcher = path.join(scratch, 'dosiris-automation-logged');
  writeFileSync(consoleLog, '');
  writeFileSync(launcher, `#!/bin/sh\nexec '${path.join(BUILD_DIR, 'dosiris-automation')}' "$@" >>'${consoleLog}' 2>&1\n`, { mode: 0o755 });
  const capabilities = {
    'webkitgtk:browserOptions': {
      binary: launcher,
      args: ['--automation'],
    },
  };
  const executor = new Executor(new HttpClient(serverUrl));
  const driver = await WebDriver.createSession(executor, capabilities);
  // The app opens its own document; wait until it is there.
  const deadline = Date.now() + 20000;
  let current = '';
  while (Date.now() < deadline) {
    current = await driver.getCurrentUrl().catch(() => '');
    if (current && !current.startsWith('about:')) break;
    await sleep(50);
  }
  if (!current || current.startsWith('about:')) {
    await driver.quit().catch(() => {});
    await webdriver.stop();
    throw new Error(`the app did not open its document (current URL "${current}"):\n${webdriver.lines.join('\n')}`);
  }
  const baseUrl = new URL('.', current).href;
  return { driver, baseUrl, children: [webdriver], scratch, logLines: webdriver.lines, consoleLog };
}

// One running engine with the app open. Every test file starts its own.
export class Session {
  // downloadDir: the folder that receives the page's downloads (both engines).
  static async start({ systemLanguage, width = 1280, height = 800, downloadDir } = {}) {
    const session = new Session();
    const started = ENGINE === 'webkit' ? await startWebKit({ systemLanguage, width, height, downloadDir }) : await startChromium({ systemLanguage, width, height, downloadDir });
    Object.assign(session, started);
    session.engine = ENGINE;
    session.consoleCursor = 0;
    session.chromiumLog = [];
    return session;
  }

  // Console lines logged by the page since the start (Chromium: the browser log; WebKit: the
  // app's console lines on its standard streams). Each entry is { level, text }.
  async consoleMessages() {
    if (this.engine === 'chromium') {
      const entries = await this.driver.manage().logs().get(logging.Type.BROWSER);
      for (const entry of entries) this.chromiumLog.push({ level: entry.level.name, text: entry.message });
      return [...this.chromiumLog];
    }
    const appLines = this.consoleLog && existsSync(this.consoleLog) ? readFileSync(this.consoleLog, 'utf8').split('\n') : [];
    return [...this.logLines, ...appLines]
      .filter((line) => line.includes('CONSOLE'))
      .map((line) => ({ level: /\bERROR\b/.test(line) ? 'SEVERE' : /\bWARN/.test(line) ? 'WARNING' : 'INFO', text: line }));
  }

  async consoleErrors() {
    return (await this.consoleMessages()).filter((m) => m.level === 'SEVERE').map((m) => m.text);
  }

  // The viewport (not the window) is set to exactly width x height CSS pixels.
  async setViewport(width, height) {
    if (this.engine === 'chromium') {
      await this.driver.sendDevToolsCommand('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
      return;
    }
    let rect = { width, height };
    for (let attempt = 0; attempt < 4; attempt++) {
      await this.driver.manage().window().setRect(rect);
      await sleep(150);
      const inner = await this.driver.executeScript('return [window.innerWidth, window.innerHeight]');
      if (inner[0] === width && inner[1] === height) return;
      rect = { width: rect.width + (width - inner[0]), height: rect.height + (height - inner[1]) };
    }
    const inner = await this.driver.executeScript('return [window.innerWidth, window.innerHeight]');
    throw new Error(`viewport stays ${inner[0]}x${inner[1]} instead of ${width}x${height}`);
  }

  async screenshot(name) {
    mkdirSync(ARTIFACT_DIR, { recursive: true });
    const file = path.join(ARTIFACT_DIR, `${name.replace(/[^A-Za-z0-9_.-]+/g, '-')}.png`);
    writeFileSync(file, await this.driver.takeScreenshot(), 'base64');
    return file;
  }

  async stop() {
    try {
      await this.driver?.quit();
    } catch {
      // The engine may already be gone; the processes are stopped below anyway.
    }
    for (const child of this.children ?? []) await child.stop();
    if (this.scratch && existsSync(this.scratch)) rmSync(this.scratch, { recursive: true, force: true });
  }
}
