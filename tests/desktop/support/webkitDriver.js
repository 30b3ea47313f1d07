// Drives the real app (<build>/dosiris-automation) through Debian's WebKitWebDriver.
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
// output() returns the lines the driver wrote so far; stop() ends the session and the driver.
// Automation windows use an ephemeral profile: nothing persists between sessions.
import { AUTOMATION_BINARY } from '../../support/appScript.js';
import { startWebKitDriver } from '../../support/webkitDriver.js';

process.env.SE_OFFLINE = 'true';
const { Builder } = await import('selenium-webdriver');

export const APP_URL = 'dosiris://localhost/index.html';

export async function startWebKitSession({ binary = AUTOMATION_BINARY, env = {}, downloadDir, timeoutMs = 20000 } = {}) {
  const childEnv = { ...process.env, ...env };
  if (downloadDir) childEnv.DOSIRIS_TEST_DOWNLOAD_DIR = downloadDir;
  const { process: webdriver, serverUrl } = await startWebKitDriver(childEnv, { timeoutMs });
  let driver;
  try {
    driver = await new Builder()
      .usingServer(serverUrl)
      .withCapabilities({
        browserName: 'Dosiris',
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
      })
      .build();
  } catch (error) {
    await webdriver.stop();
    error.message += `\n${webdriver.output()}`;
    throw error;
  }

  return {
    driver,
    appUrl: APP_URL,
    output: () => [...webdriver.lines],
    async stop() {
      try {
        await driver.quit();
      } catch {
        // the session may already be gone
      }
      await webdriver.stop();
    },
  };
}

// Waits until the start-up sequence has run (the page marks its root element then).
export async function waitForAppReady(driver, timeoutMs = 15000) {
  await driver.wait(
    async () => (await driver.executeScript("return document.readyState === 'complete' && document.documentElement.dataset.appReady === 'true'")),
    timeoutMs,
    'the app did not finish its start-up',
  );
}
