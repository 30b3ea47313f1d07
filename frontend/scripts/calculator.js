// Placeholder: the dose calculator dialog. Exports are the agreed names.
export function initCalculatorUI() {}
