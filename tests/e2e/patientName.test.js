// The patient's name: typed with real keys it runs none of the plan's computation (the curves,
// the table and the readouts stay the objects they were), and Print, the plan and undo take it
// as typed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, FRENCH_DARK, bolusField } from './support/perFile.js';

const page = sessionPerFile({ openEach: FRENCH_DARK });

const NAME = 'Martin Dupont';

test('typing the name runs no update; Print, the plan and undo take the name as typed', async () => {
  await page.typeKeys(bolusField(0), '35');
  await page.viewsSettled();
  await page.withModule('scripts/state/simulationState.js', (m) => {
    window.dosirisDataBefore = m.state.currentSimulationData;
    window.dosirisChartUpdates = 0;
    const chart = Chart.getChart('pkChart');
    const update = chart.update;
    chart.update = function (...args) {
      window.dosirisChartUpdates += 1;
      return update.apply(this, args);
    };
  });
  await page.typeKeys('patientName', NAME);
  // Print straight after the last key, before anything else has run.
  await page.driver.executeScript(() => {
    window.dosirisPrinted = null;
    window.print = () => {
      window.dosirisPrinted = [...document.querySelectorAll('#printReport .print-facts dd')].map((dd) => dd.textContent);
    };
  });
  await page.click('btnPrint');
  await page.waitFor(() => page.driver.executeScript('return window.dosirisPrinted !== null'), 'the print');
  const after = await page.withModule('scripts/state/simulationState.js', (m) => ({
    sameData: m.state.currentSimulationData === window.dosirisDataBefore,
    chartUpdates: window.dosirisChartUpdates,
    printed: window.dosirisPrinted,
  }));
  assert.equal(after.sameData, true, 'the name ran the computation');
  assert.equal(after.chartUpdates, 0);
  assert.ok(after.printed.includes(NAME), `printed: ${after.printed}`);
  const plan = await page.withModule('scripts/plan/planSession.js', (m) => m.currentPlan().patient.name);
  assert.equal(plan, NAME);

  // Leaving the field makes the name one undo step.
  await page.pressFocused('Tab');
  await page.click('btnUndo');
  await page.waitFor(async () => (await page.value('patientName')) === '', 'the name undone');
  assert.equal(await page.value(bolusField(0)), '35');
});
