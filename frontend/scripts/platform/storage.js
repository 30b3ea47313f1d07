// The preferences kept in the web view's storage. Storage may be missing or refuse (quota,
// privacy settings): reading then finds nothing and writing keeps the choice for this run only.
function storage() {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function readStored(key) {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function store(key, value) {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Refused: the caller's choice still applies until the window closes.
  }
}
