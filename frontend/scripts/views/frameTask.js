// Work that must not hold back the frame that echoes a keystroke: it runs at the start of the
// frame after that one, once however often it was asked for in between. Without animation
// frames (no document) it runs at once.
export function frameTask(run) {
  let frame = null;

  function cancel() {
    if (frame === null) return;
    cancelAnimationFrame(frame);
    frame = null;
  }

  function schedule() {
    if (typeof requestAnimationFrame !== 'function') {
      run();
      return;
    }
    if (frame !== null) return;
    frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => {
        frame = null;
        run();
      });
    });
  }

  return { schedule, cancel, pending: () => frame !== null };
}
