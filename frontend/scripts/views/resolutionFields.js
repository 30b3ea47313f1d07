// The resolution fields (interval and interval count): whole numbers only, applied on Enter or
// on leaving the field. A new resolution keeps every entry whose time is still a time point;
// one that would drop entries asks first, and Cancel puts the value in force back.
import { state, readPositiveInt, entriesDroppedBy, setResolution, MAX_TIMESPAN_COUNT } from '../state/simulationState.js';
import { byId } from '../platform/controls.js';
import { enforceIntegerInput, onFieldCommit } from './integerField.js';
import { askConfirmation } from './confirmDialog.js';

const DROP_QUESTION = Object.freeze({
  title: 'patient.drop_title',
  accept: 'patient.drop_accept',
  cancel: 'patient.drop_cancel',
});

export const dropMessageKey = (count) => (count === 1 ? 'patient.drop_message_one' : 'patient.drop_message_other');

function showResolution() {
  const timerInput = byId('timerInput');
  const timespanInput = byId('timespanInput');
  if (timerInput) timerInput.value = String(state.timerMin);
  if (timespanInput) timespanInput.value = String(state.timespanCount);
}

async function commitResolution(next) {
  const dropped = entriesDroppedBy(next.timerMin, next.timespanCount);
  if (dropped > 0 && !(await askConfirmation({ ...DROP_QUESTION, message: dropMessageKey(dropped) }, { count: dropped }))) {
    showResolution();
    return;
  }
  setResolution(next.timerMin, next.timespanCount);
  showResolution();
}

export function attachResolutionFields() {
  const timerInput = byId('timerInput');
  const timespanInput = byId('timespanInput');
  showResolution();
  if (timerInput) {
    enforceIntegerInput(timerInput);
    onFieldCommit(timerInput, () =>
      commitResolution({ timerMin: readPositiveInt(timerInput.value, state.timerMin), timespanCount: state.timespanCount }),
    );
  }
  if (timespanInput) {
    enforceIntegerInput(timespanInput);
    onFieldCommit(timespanInput, () =>
      commitResolution({
        timerMin: state.timerMin,
        timespanCount: readPositiveInt(timespanInput.value, state.timespanCount, MAX_TIMESPAN_COUNT),
      }),
    );
  }
}
