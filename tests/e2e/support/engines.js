// Starts one browser engine around the app for an end-to-end test file and stops it cleanly.
//   DOSIRIS_ENGINE=webkit   the real app (<build>/dosiris-automation) driven by WebKitWebDriver
//   DOSIRIS_ENGINE=chromium Debian's Chromium through chromedriver against <build>/dosiris-serve
// DOSIRIS_BUILD_DIR names the build tree (CTest passes it); DOSIRIS_BASE_URL makes the Chromium
// engine use an already running server instead of starting <build>/dosiris-serve.
import { execFile, execFileSync } from 'node:child_process';
import { mkdirSync, renameSync, rmSync, writeFileSync, existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { ARTIFACT_ROOT, REPO_ROOT, buildFile } from '../../support/buildDir.js';
import { startProcess } from '../../support/childProcess.js';
import { scratchProfile } from '../../support/profile.js';
import { becomesTrue, waitUntil } from '../../support/wait.js';
import { startWebKitDriver } from '../../support/webkitDriver.js';

process.env.SE_OFFLINE = 'true';

const { Builder, WebDriver, logging } = await import('selenium-webdriver');
const chrome = await import('selenium-webdriver/chrome.js');
const { HttpClient, Executor } = await import('selenium-webdriver/http/index.js');

const run = promisify(execFile);

export { REPO_ROOT };
export const ENGINE = process.env.DOSIRIS_ENGINE === 'webkit' ? 'webkit' : 'chromium';
export const ARTIFACT_DIR = path.join(ARTIFACT_ROOT, ENGINE);

// Both engines report this system language unless a session asks for another.
export const DEFAULT_SYSTEM_LANGUAGE = 'fr-FR';

const CHROMIUM_BINARY = '/usr/bin/chromium';
const CHROMEDRIVER = '/usr/bin/chromedriver';
const STDBUF_LIBRARY = '/usr/libexec/coreutils/libstdbuf.so';

// Locale environment for a system language tag such as "en-US" or "de-DE". WebKit takes the
// page's language from the process locale, which glibc only honours for a compiled locale: the
// locale is compiled once into a private folder (LOCPATH), without touching the system.
const LOCALE_DIR = path.join(tmpdir(), 'dosiris-e2e-locales');

// Both engines' suites may run at once: each compiles into a folder of its own and moves it into
// place in one step, so neither ever reads a locale the other is still writing.
function compiledLocale(posix) {
  const target = path.join(LOCALE_DIR, `${posix}.UTF-8`);
  if (!existsSync(path.join(target, 'LC_MESSAGES'))) {
    mkdirSync(LOCALE_DIR, { recursive: true });
    const staging = `${target}.${process.pid}`;
    try {
      execFileSync('localedef', ['-i', posix, '-f', 'UTF-8', staging], { stdio: 'ignore' });
    } catch {
      // localedef reports warnings with a non-zero status while still writing the locale.
    }
    try {
      renameSync(staging, target);
    } catch {
      // The other suite moved its copy in first.
      rmSync(staging, { recursive: true, force: true });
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

// WebKitWebDriver's screenshot command now and then never answers, and the session is lost with
// it; the app's window is a real one on the virtual display, so its picture is taken from there.
async function windowPicture(file) {
  const limits = { timeout: 30000 };
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--limit', '1', '--name', '^Dosiris$'], limits);
  await run('import', ['-window', stdout.trim() || 'root', file], limits);
}

// A scratch profile for one engine session, with the locale of a system language on top.
function sessionEnvironment(prefix, extra) {
  const profile = scratchProfile(prefix);
  return { scratch: profile.dir, env: { ...process.env, ...profile.env, ...extra } };
}

async function startChromium({ systemLanguage, width, height, downloadDir }) {
  const language = systemLanguage ?? DEFAULT_SYSTEM_LANGUAGE;
  const { scratch, env } = sessionEnvironment('dosiris-e2e-chromium-', localeEnvironment(language));
  const children = [];
  let baseUrl = process.env.DOSIRIS_BASE_URL;
  if (!baseUrl) {
    const serve = startProcess(buildFile('dosiris-serve'), [], { group: true });
    children.push(serve);
    const line = await serve.waitForLine(/https?:\/\/\S+/, 15000);
    baseUrl = line.match(/https?:\/\/\S+/)[0];
  }
  if (!baseUrl.endsWith('/')) baseUrl += '/';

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
  // The web process reads its language from its own locale; inside WebKit's sandbox the private
  // locale folder is not visible, so test sessions run unsandboxed (they only show our own
  // embedded pages). Without this the page would always report en-US here.
  const { scratch, env } = sessionEnvironment('dosiris-e2e-webkit-', {
    ...localeEnvironment(systemLanguage ?? DEFAULT_SYSTEM_LANGUAGE),
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
    // Line-buffered output in every process of the app, so console lines arrive as they are logged.
    ...(existsSync(STDBUF_LIBRARY) ? { LD_PRELOAD: STDBUF_LIBRARY, _STDBUF_O: 'L', _STDBUF_E: 'L' } : {}),
  });
  // WebKitWebDriver hands its own environment to the app: the automation build then saves
  // every download into this folder without a dialog.
  if (downloadDir) env.DOSIRIS_TEST_DOWNLOAD_DIR = downloadDir;
  const { process: webdriver, serverUrl } = await startWebKitDriver(env);
  // WebKitWebDriver discards the browser's output, where the app writes the page's console
  // lines: a small launcher sends it to a file of the session instead.
  const consoleLog = path.join(scratch, 'app-output.log');
  const launcher = path.join(scratch, 'dosiris-automation-logged');
  writeFileSync(consoleLog, '');
  writeFileSync(launcher, `#!/bin/sh\nexec '${buildFile('dosiris-automation')}' "$@" >>'${consoleLog}' 2>&1\n`, { mode: 0o755 });
  const capabilities = {
    'webkitgtk:browserOptions': {
      binary: launcher,
      args: ['--automation'],
    },
  };
  const executor = new Executor(new HttpClient(serverUrl));
  const driver = await WebDriver.createSession(executor, capabilities);
  // The app opens its own document; wait until it is there.
  let current = '';
  const opened = await becomesTrue(async () => {
    current = await driver.getCurrentUrl().catch(() => '');
    return current && !current.startsWith('about:');
  }, { timeoutMs: 20000, intervalMs: 50 });
  if (!opened) {
    await driver.quit().catch(() => {});
    await webdriver.stop();
    throw new Error(`the app did not open its document (current URL "${current}"):\n${webdriver.output()}`);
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
    // The window's frame is not known in advance: size the window, see the viewport it gives once
    // the page has taken the new size, and correct by the difference.
    const viewport = () => this.driver.executeScript('return [window.innerWidth, window.innerHeight]');
    let rect = { width, height };
    let inner = await viewport();
    for (let attempt = 0; attempt < 4; attempt++) {
      if (inner[0] === width && inner[1] === height) return;
      const before = inner;
      await this.driver.manage().window().setRect(rect);
      await becomesTrue(async () => {
        inner = await viewport();
        return inner[0] !== before[0] || inner[1] !== before[1];
      }, { timeoutMs: 2000 });
      rect = { width: rect.width + (width - inner[0]), height: rect.height + (height - inner[1]) };
    }
    if (inner[0] !== width || inner[1] !== height) throw new Error(`viewport stays ${inner[0]}x${inner[1]} instead of ${width}x${height}`);
  }

  async screenshot(name) {
    // WebKit can stall taking the picture of a page that is still easing its colours: the
    // picture is taken once nothing runs any more.
    await waitUntil(
      () => this.driver.executeScript("return document.getAnimations().every((a) => a.playState !== 'running')"),
      { timeoutMs: 5000, message: 'the page to stop animating before a screenshot' },
    );
    mkdirSync(ARTIFACT_DIR, { recursive: true });
    const file = path.join(ARTIFACT_DIR, `${name.replace(/[^A-Za-z0-9_.-]+/g, '-')}.png`);
    if (this.engine === 'webkit') await windowPicture(file);
    else writeFileSync(file, await this.driver.takeScreenshot(), 'base64');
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
