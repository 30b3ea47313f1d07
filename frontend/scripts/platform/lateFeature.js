// A feature the first frame does not show (a dialog, the printed report) whose module loads only
// when it is first used, or once the page has drawn and is idle, whichever comes first. Until
// then its triggers are held here: a click or key that arrives while the module is loading is
// not lost but acted on once it has loaded, exactly once.
//
// load(): a promise of the feature's { act(trigger, event) } once its module has set itself up
//   (attached its own handlers, which take every later use).
// triggers: [{ target, type, accepts?(event) }]: the events that use the feature; accepts picks
//   the ones that are meant (Ctrl+P among all keys). The event's default is prevented, as the
//   feature's own handler does.
export function lateFeature(load, triggers) {
  let loading = null;
  const listeners = [];

  const ready = () => {
    loading ??= load().then(
      (feature) => {
        for (const { target, type, listener } of listeners) target.removeEventListener(type, listener);
        listeners.length = 0;
        return feature;
      },
      (error) => {
        // A module that did not load: the next use tries again.
        loading = null;
        throw error;
      },
    );
    return loading;
  };

  for (const trigger of triggers) {
    if (!trigger.target) continue;
    const listener = (event) => {
      if (trigger.accepts && !trigger.accepts(event)) return;
      event.preventDefault?.();
      ready().then(
        (feature) => feature.act(trigger, event),
        (error) => console.error('Module non chargé :', error),
      );
    };
    trigger.target.addEventListener(trigger.type, listener);
    listeners.push({ target: trigger.target, type: trigger.type, listener });
  }
  return { ready };
}
