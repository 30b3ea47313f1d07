// The seed of every randomised test in make test: one fixed number, so that each run of a commit
// checks the same cases. "fresh" (make soak) asks for a new one; any integer replays that run.
export const FIXED_SEED = 20261215;

export function chosenSeed(requested) {
  if (requested === 'fresh') return (Date.now() ^ (process.pid << 10)) >>> 0;
  const seed = Number(requested);
  return requested && Number.isSafeInteger(seed) ? seed : FIXED_SEED;
}
