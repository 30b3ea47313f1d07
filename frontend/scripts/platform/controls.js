// The window's controls, found by id in this one place. The document's controls stay for the
// life of the page, so each is looked up once per document; one replaced since is found again.
const found = new Map();
let foundIn = null;

export function byId(id) {
  if (typeof document === 'undefined') return null;
  if (foundIn !== document) {
    found.clear();
    foundIn = document;
  }
  const known = found.get(id);
  if (known && known.isConnected !== false) return known;
  const element = document.getElementById(id);
  if (element) found.set(id, element);
  else found.delete(id);
  return element;
}

export function patientNameText() {
  return String(byId('patientName')?.value ?? '');
}

// What the simulation reads from the window at every update (handed to it at start-up, so
// that the state itself never reaches into the document): the weight as typed (null without
// the field), the unit code and whether a model's switch is on.
export const windowControls = Object.freeze({
  weightText: () => byId('patientWeight')?.value ?? null,
  unitCode: () => byId('infusionUnitSelect')?.value ?? '',
  switchedOn: (switchId) => Boolean(byId(switchId)?.checked),
});
