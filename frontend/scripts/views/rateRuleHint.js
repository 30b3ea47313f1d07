// The rate rule, said where rates are typed: a rate acts over the interval that ends at its time
// point. It shows the first time a rate is typed in a session, set apart so that it is read,
// and once that field is left it stays as a quiet line above the grid.
import { t } from '../platform/i18n.js';
import { byId } from '../platform/controls.js';
import { state } from '../state/simulationState.js';

const HINT_ID = 'rateRuleHint';
const FIRST_LOOK = ['rounded-lg', 'border', 'border-amber-500/60', 'px-3', 'py-1.5', 'font-medium', 'text-[var(--text-1)]'];

let shown = false;

function writeText(hint) {
  const text = t('timeline.rate_rule', { interval: state.timerMin });
  if (hint.textContent !== text) hint.textContent = text;
}

// A rate was typed: the first time, the rule is shown and announced.
export function rateTyped() {
  if (shown) return;
  const hint = byId(HINT_ID);
  if (!hint) return;
  shown = true;
  writeText(hint);
  hint.classList.add(...FIRST_LOOK);
  hint.hidden = false;
}

// The field typed in was left: the rule stays, without its emphasis.
export function rateFieldLeft() {
  if (!shown) return;
  byId(HINT_ID)?.classList.remove(...FIRST_LOOK);
}

// The language or the interval changed.
export function relabelRateRule() {
  if (!shown) return;
  const hint = byId(HINT_ID);
  if (hint) writeText(hint);
}
