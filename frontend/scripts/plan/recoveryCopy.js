// The recovery copy of the plan on screen: the plan file itself with a "recovery" member (when it
// was written, the file the plan came from, whether it was saved since its last change), handed
// to the desktop host, which keeps it on disk until the plan is saved or discarded. The copy is
// written shortly after a change, never on a keystroke's path, and only while there are changes
// not saved.
import { parsePlan } from './planFile.js';

// Paths under the document, answered by the host (src/page_contract.hpp).
export const RECOVERY_OWN_PATH = 'recovery/own';
export const RECOVERY_OWN_REMOVE_PATH = 'recovery/own/remove';
export const RECOVERY_LEFT_PATH = 'recovery/left';
export const RECOVERY_DISCARD_ACTION = '/discard';
export const RECOVERY_SET_ASIDE_ACTION = '/set-aside';

// A change is written within this delay (and the write's own time): well within a second.
export const RECOVERY_DELAY_MS = 300;

// details: { writtenAt: Date, sourceFile: string | null, savedSinceChange: boolean }.
export function recoveryText(plan, { writtenAt, sourceFile, savedSinceChange }) {
  const recovery = { writtenAt: writtenAt.toISOString(), sourceFile: sourceFile ?? null, savedSinceChange: Boolean(savedSinceChange) };
  return `${JSON.stringify({ ...plan, recovery }, null, 2)}\n`;
}

const isRecord = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);

// The copy checked as a plan file (with the plan file's own reasons), then what a restore needs,
// read leniently: a missing or odd member never loses the plan.
// Returns { ok: true, plan, details } or { ok: false, reason }.
export function parseRecovery(input) {
  const result = parsePlan(input);
  if (!result.ok) return result;
  let recovery = null;
  try {
    const text = typeof input === 'string' ? input : new TextDecoder('utf-8').decode(input);
    recovery = JSON.parse(text.replace(/^\uFEFF/, '')).recovery;
  } catch {
    recovery = null;
  }
  const member = isRecord(recovery) ? recovery : {};
  const writtenAt = typeof member.writtenAt === 'string' ? new Date(member.writtenAt) : null;
  return {
    ok: true,
    plan: result.plan,
    details: {
      writtenAt: writtenAt && Number.isFinite(writtenAt.getTime()) ? writtenAt : null,
      sourceFile: typeof member.sourceFile === 'string' && member.sourceFile !== '' ? member.sourceFile : null,
      savedSinceChange: member.savedSinceChange === true,
    },
  };
}

// The writer behind a window's copy. Its collaborators:
//   readCopy(): { unsaved, key, text() }: whether the plan has changes not saved, what identifies
//     its content, and the copy's text, built only when it is written;
//   post(text): Promise<{ ok, reason }>; remove(): Promise; report({ ok, reason }) after each write;
//   setTimer(run, ms) / clearTimer(id).
// changed() asks for a write after a change; flush() writes at once and resolves to the outcome
// ({ ok: true } when nothing needed writing). A failed write is tried again at the next change; a
// plan saved again (or never touched) leaves no copy.
export function createRecoveryWriter({ readCopy, post, remove, report, setTimer = setTimeout, clearTimer = clearTimeout, delayMs = RECOVERY_DELAY_MS }) {
  let timer = null;
  let written = null; // the key of the copy on disk, null when there is none
  let running = Promise.resolve({ ok: true });

  const write = async () => {
    const { unsaved, key, text } = readCopy();
    if (!unsaved) {
      if (written !== null) {
        written = null;
        await remove();
      }
      return { ok: true };
    }
    if (key === written) return { ok: true };
    const outcome = await post(text());
    if (outcome.ok) written = key;
    report(outcome);
    return outcome;
  };
  const flush = () => {
    if (timer !== null) clearTimer(timer);
    timer = null;
    running = running.then(write, write);
    return running;
  };
  return {
    changed() {
      // The first change of a burst sets the time; later ones ride along.
      if (timer === null) timer = setTimer(() => void flush(), delayMs);
    },
    flush,
  };
}

async function postTo(path, body) {
  try {
    const response = await fetch(new URL(path, document.baseURI), { method: 'POST', body });
    if (response.ok) return { ok: true, reason: '' };
    const reason = (await response.text().catch(() => '')).trim();
    return { ok: false, reason: reason || String(response.status) };
  } catch (error) {
    return { ok: false, reason: String(error?.message ?? error) };
  }
}

// The host's side, through the page's own origin. A page served without a host for copies (a
// plain file server) answers every write with a failure, which the page shows.
export const recoveryHost = {
  post: (text) => postTo(RECOVERY_OWN_PATH, text),
  remove: () => postTo(RECOVERY_OWN_REMOVE_PATH, ''),
  // This window's own copy, given back once after its web process was lost; null otherwise.
  async ownAfterLoss() {
    try {
      const response = await fetch(new URL(RECOVERY_OWN_PATH, document.baseURI));
      return response.status === 200 ? await response.arrayBuffer() : null;
    } catch {
      return null;
    }
  },
  // Names of the copies left by windows that no longer run, newest first.
  async leftNames() {
    try {
      const response = await fetch(new URL(RECOVERY_LEFT_PATH, document.baseURI));
      if (!response.ok) return [];
      const names = await response.json();
      return Array.isArray(names) ? names.filter((name) => typeof name === 'string' && /^[a-z0-9.-]+$/.test(name)) : [];
    } catch {
      return [];
    }
  },
  async readLeft(name) {
    try {
      const response = await fetch(new URL(`${RECOVERY_LEFT_PATH}/${name}`, document.baseURI));
      return response.ok ? await response.arrayBuffer() : null;
    } catch {
      return null;
    }
  },
  discardLeft: (name) => postTo(`${RECOVERY_LEFT_PATH}/${name}${RECOVERY_DISCARD_ACTION}`, ''),
  setAsideLeft: (name) => postTo(`${RECOVERY_LEFT_PATH}/${name}${RECOVERY_SET_ASIDE_ACTION}`, ''),
};
