// Debian's WebKitWebDriver on a free loopback port, in its own process group so that stopping it
// also ends the app it started.
import { createServer } from 'node:net';
import { startProcess } from './childProcess.js';
import { waitUntil } from './wait.js';

export const WEBKIT_DRIVER = '/usr/bin/WebKitWebDriver';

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

// Resolves once the server answers /status: { process, serverUrl }.
export async function startWebKitDriver(env, { timeoutMs = 20000 } = {}) {
  const port = await freePort();
  const driverProcess = startProcess(WEBKIT_DRIVER, [`--port=${port}`, '--host=127.0.0.1'], { env, group: true });
  const serverUrl = `http://127.0.0.1:${port}`;
  try {
    await waitUntil(async () => {
      if (driverProcess.exited) throw new Error(`WebKitWebDriver ended: ${driverProcess.output()}`);
      try {
        return (await fetch(`${serverUrl}/status`)).ok;
      } catch {
        return false; // not listening yet
      }
    }, { timeoutMs, intervalMs: 50, message: `WebKitWebDriver on ${serverUrl}` });
  } catch (error) {
    await driverProcess.stop();
    throw error;
  }
  return { process: driverProcess, serverUrl };
}
