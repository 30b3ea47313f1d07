// The window's recovery copy in use: written after every change while the plan has changes not
// saved, removed once it is saved; at start, this window's own copy taken back after a lost web
// process, and copies left by windows that no longer run offered one after another, newest first.
// The views are handed in: ask(lines) for the question, showStatus(key, params, kind) for the
// status line (null key clears it).
import { MODES } from '../engine/pkCore.js';
import { serialisePlan } from './planFile.js';
import { applyPlan, currentPlan, hasUnsavedChanges, onPlanSaved, planSourceFile, setPlanSourceFile } from './planSession.js';
import { createRecoveryWriter, parseRecovery, recoveryHost, recoveryText } from './recoveryCopy.js';
import { documentLanguageTag, getCurrentLang, t } from '../platform/i18n.js';

let writer = null;
let status = { key: null, params: {}, kind: 'info' };
let showStatus = () => {};

function setStatus(key, params = {}, kind = 'info') {
  status = { key, params, kind };
  showStatus(key === null ? null : t(key, params), kind);
}

// The status again in the language now in force.
export function relabelRecoveryStatus() {
  setStatus(status.key, status.params, status.kind);
}

function clockTime(date) {
  return new Intl.DateTimeFormat(documentLanguageTag(getCurrentLang()), {
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
    hourCycle: 'h23',
  }).format(date);
}

function dateAndTime(date) {
  return new Intl.DateTimeFormat(documentLanguageTag(getCurrentLang()), { dateStyle: 'medium', timeStyle: 'medium' }).format(date);
}

// The question's lines, naming the plan as the user knows it.
export function recoveryLines(plan, details) {
  const name = plan.patient.name.trim();
  const weight = plan.patient.weight.trim();
  const form = plan.mode === MODES.RACEMIQUE ? t('syringe.racemic') : t('syringe.esketamine');
  return [
    t('plan.recovery_patient', { name: name === '' ? t('plan.recovery_unnamed') : name }),
    t('plan.recovery_weight', { weight: weight === '' ? '–' : weight }),
    t('plan.recovery_form', { form }),
    t('plan.recovery_changed', { time: details.writtenAt ? dateAndTime(details.writtenAt) : '–' }),
    details.sourceFile ? t('plan.recovery_source', { file: details.sourceFile }) : t('plan.recovery_no_source'),
  ];
}

function restore(plan, details) {
  applyPlan(plan);
  setPlanSourceFile(details.sourceFile);
}

// Returns the function to call after every update of the plan.
export function attachRecovery({ showStatus: show }) {
  showStatus = show;
  writer = createRecoveryWriter({
    readCopy: () => {
      const plan = currentPlan();
      const unsaved = hasUnsavedChanges();
      const key = `${serialisePlan(plan)}\n${planSourceFile() ?? ''}`;
      return { unsaved, key, text: () => recoveryText(plan, { writtenAt: new Date(), sourceFile: planSourceFile(), savedSinceChange: !unsaved }) };
    },
    post: (text) => recoveryHost.post(text),
    remove: () => recoveryHost.remove(),
    report: (outcome) => {
      if (!outcome.ok) setStatus('plan.recovery_not_kept', { reason: outcome.reason }, 'error');
      else if (status.key === 'plan.recovery_not_kept') setStatus(null);
    },
  });
  // At once: a plan saved as its window closes must not leave a copy behind.
  onPlanSaved(() => void writer.flush());
  // Typing the patient name runs no update: its keystrokes ask for a write themselves.
  document.addEventListener('input', () => writer.changed());
  return () => writer.changed();
}

// Start-up: this window's own copy after a lost web process, without a question; then each copy
// left by a window that no longer runs. ask(lines) resolves to true to restore. A copy that is not
// a plan is set aside and said so; one restored is kept as this window's copy before the left one
// goes (a copy that cannot be kept stays where it is). After one restore the others stay on disk for the next start (a window holds one plan).
export async function restoreAtStart({ ask }) {
  const own = await recoveryHost.ownAfterLoss();
  if (own !== null) {
    const result = parseRecovery(own);
    if (result.ok) {
      restore(result.plan, result.details);
      setStatus('plan.recovery_lost_display', { time: clockTime(result.details.writtenAt ?? new Date()) });
    }
    return;
  }
  for (const name of await recoveryHost.leftNames()) {
    const bytes = await recoveryHost.readLeft(name);
    if (bytes === null) continue;
    const result = parseRecovery(bytes);
    if (!result.ok) {
      await recoveryHost.setAsideLeft(name);
      setStatus('plan.recovery_set_aside', { reason: t(`plan.error_${result.reason}`) }, 'error');
      continue;
    }
    if (!(await ask(recoveryLines(result.plan, result.details)))) {
      await recoveryHost.discardLeft(name);
      continue;
    }
    restore(result.plan, result.details);
    // Kept as this window's own copy before the one left behind is removed.
    const kept = await writer?.flush();
    if (kept?.ok) await recoveryHost.discardLeft(name);
    return;
  }
}
