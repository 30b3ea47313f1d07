// Waiting on a condition with a deadline: the one way tests and benchmarks wait for something.
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `condition` (sync or async) until it returns a truthy value, which is returned. Throws
// once `timeoutMs` has passed; `message` (text or function) says what was awaited.
export async function waitUntil(condition, { timeoutMs = 10000, intervalMs = 25, message = 'a condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() >= deadline) {
      throw new Error(`gave up after ${timeoutMs} ms waiting for ${typeof message === 'function' ? message() : message}`);
    }
    await pause(intervalMs);
  }
}

// Like waitUntil, but a timeout is an answer (false) rather than an error.
export async function becomesTrue(condition, options) {
  try {
    return Boolean(await waitUntil(condition, options));
  } catch {
    return false;
  }
}
