// Chart.js 4.4.1 resolves a new set of animations for every point at every update: it resolves
// the animation options against each point's own context, and never keeps a set resolved with a
// context. At the largest grid that is 1,500 resolutions a keystroke, about half of the chart's
// update. The window's charts set their animation options as plain values, the same for every
// point, so one set per transition serves every point of a dataset. It is kept where the library
// keeps the dataset's other resolved options, which each update clears.
export function shareDatasetAnimations(chartLibrary) {
  const prototype = chartLibrary?.DatasetController?.prototype;
  const resolveAnew = prototype?._resolveAnimations;
  if (typeof resolveAnew !== 'function' || resolveAnew.sharedPerTransition) return;
  function resolveShared(index, transition, active) {
    const cache = this._cachedDataOpts;
    if (!cache || typeof cache !== 'object') return resolveAnew.call(this, index, transition, active);
    const key = `shared-animations-${transition}-${active ? 'active' : 'inactive'}`;
    cache[key] ??= resolveAnew.call(this, index, transition, active);
    return cache[key];
  }
  resolveShared.sharedPerTransition = true;
  prototype._resolveAnimations = resolveShared;
}
