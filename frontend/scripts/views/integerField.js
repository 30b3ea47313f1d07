// The resolution fields take whole numbers only: a filter drops every character that is not a
// digit as it is typed, and a commit rule makes sure the value shown is the value applied.

export function keepDigitsOnly(text) {
  return String(text).replace(/[^0-9]/g, '');
}

// Fields whose text the filter rewrote since their last "change". WebKit takes a text set by
// script as the field's committed text, so after a rewrite ("-3" becoming "3") it raises no
// "change" on Enter or when the field is left, and the shown value would never apply.
const rewrittenFields = new WeakSet();

export function enforceIntegerInput(field) {
  if (!field) return;
  field.addEventListener('input', () => {
    const digits = keepDigitsOnly(field.value);
    if (digits !== field.value) {
      field.value = digits;
      rewrittenFields.add(field);
    }
  });
}

// Runs `commit` on the field's "change", and also on Enter or on leaving the field when a
// rewrite by the filter swallowed that "change".
export function onFieldCommit(field, commit) {
  if (!field) return;
  field.addEventListener('change', (event) => {
    rewrittenFields.delete(field);
    commit(event);
  });
  const commitIfSwallowed = () => {
    if (!rewrittenFields.has(field)) return;
    rewrittenFields.delete(field);
    commit({ currentTarget: field });
  };
  field.addEventListener('blur', commitIfSwallowed);
  field.addEventListener('keydown', (event) => {
    // The engine's own "change" for Enter, if any, comes first and clears the mark.
    if (event.key === 'Enter') setTimeout(commitIfSwallowed, 0);
  });
}
