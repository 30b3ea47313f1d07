// Placeholder: the concentration table view. Exports are the agreed names.
export function renderDataTable(_simulationData) {}
