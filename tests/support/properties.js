// Property tests run the same cases on every run of a commit: one fixed seed, printed, unless
// DOSIRIS_PROPERTY_SEED names another or says "fresh" (make soak), where
// DOSIRIS_PROPERTY_RUNS_FACTOR also multiplies the number of runs. fast-check reports a
// counterexample with the seed and path that replay it.
import fc from 'fast-check';
import { chosenSeed } from './seed.js';

const DEFAULT_RUNS = 100;

export const PROPERTY_SEED = chosenSeed(process.env.DOSIRIS_PROPERTY_SEED);
const factor = Math.max(1, Math.floor(Number(process.env.DOSIRIS_PROPERTY_RUNS_FACTOR) || 1));

// The number of runs for a property that asks for `count` in make test.
export const runs = (count = DEFAULT_RUNS) => count * factor;

fc.configureGlobal({ seed: PROPERTY_SEED, numRuns: runs() });
console.log(`property seed ${PROPERTY_SEED}, runs x${factor}`);

export default fc;
