// The processes below a process (the app's WebKit network and web processes), their names and
// memory, read from /proc.
import { readdirSync, readFileSync } from 'node:fs';
import { becomesTrue } from './wait.js';

function parentOf(stat) {
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

export function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), parentOf(readFileSync(`/proc/${entry}/stat`, 'utf8')));
    } catch {
      // the process ended while we looked
    }
  }
  const found = [];
  const queue = [pid];
  while (queue.length) {
    const current = queue.shift();
    for (const [child, parent] of parents) {
      if (parent === current) {
        found.push(child);
        queue.push(child);
      }
    }
  }
  return found;
}

// Alive and not a zombie.
export function isAlive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

// The command name of a process; null once it has ended.
export function commandName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return null;
  }
}

// Proportional set size of the processes together, in KiB; one that ended or is not ours to read counts 0.
export function pssKiB(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const match = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
      if (match) total += Number(match[1]);
    } catch {
      // ended while we looked, or not ours to read
    }
  }
  return total;
}

// The PSS of the processes `listPids` names (asked again at each reading, as helpers come and
// go), read once the total has settled: within 1 % twice in a row.
export async function settledPssKiB(listPids, { timeoutMs, intervalMs }) {
  let kib = pssKiB(listPids());
  const settled = await becomesTrue(() => {
    const now = pssKiB(listPids());
    const steady = Math.abs(now - kib) <= kib * 0.01;
    kib = now;
    return steady;
  }, { timeoutMs, intervalMs });
  return { kib, settled };
}
