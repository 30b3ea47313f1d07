// Placeholder: the concentration chart module. Exports are the agreed names.
export function initChart() { return null; }
export function updateChartSeries(_seriesList, _mode) {}
export function relabelChart(_timelineInputs) {}
export function adjustChartYScale(_chart, _mode, _datasets) {}
export function updateChartAnnotations(_chart, _mode, _currentYMax) {}
export function refreshChartTheme() {}
