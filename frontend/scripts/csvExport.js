// Placeholder: the CSV report. Exports are the agreed names.
export function triggerExport() {}
export async function exportSimulationToCSV(_simulationData, _patientInfo) {}
