// Placeholder: the timeline entry grid view. Exports are the agreed names.
export function renderTimelineGrid() {}
export function updateTimelineGridStyles() {}
export function clearTimelineGridFields() {}
export function attachTimelineGridHandler() {}
