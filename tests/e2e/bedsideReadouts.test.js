// The readouts answer the bedside question after an infusion is stopped, and the grid's rate
// rule is told where it is used: each rate field names the interval it doses, and reach and hold
// lists the intervals it fills. Typed with real key presses.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { sessionPerFile, bolusField, rateField } from './support/perFile.js';
import { stoppedInfusionExpected } from '../frontend/support/stoppedInfusion.js';

const ENGLISH_DARK = Object.freeze({ dosiris_lang: 'en', dosiris_theme: 'dark' });
const page = sessionPerFile({ openEach: ENGLISH_DARK });

const MODELS = [
  ['domino', 'DOMINO'],
  ['clements', 'CLEMENTS'],
  ['kamp', 'KAMP'],
];

// One figure of the readouts card, by model key and data-readout name.
function readout(model, name) {
  return page.driver.executeScript(
    (key, readoutName) => document.querySelector(`#readoutsBody td[data-model="${key}"][data-readout="${readoutName}"]`)?.textContent ?? null,
    model,
    name,
  );
}

function rowHeading(name) {
  return page.driver.executeScript(
    (readoutName) => document.querySelector(`#readoutsBody tr[data-readout-row="${readoutName}"] th`)?.textContent ?? null,
    name,
  );
}

async function waitFor(read, expected, what) {
  let last = null;
  await page.waitFor(async () => {
    last = await read();
    return last === expected;
  }, `${what} to read ${JSON.stringify(expected)}`).catch((error) => {
    throw new Error(`${error.message}; last read ${JSON.stringify(last)}`);
  });
}

// The minutes a readout shows ("113.2 min (1 h 53 min)" is 113.2).
const minutesOf = (text) => Number.parseFloat(text);

async function typeStoppedInfusion() {
  await page.typeKeys(rateField(0), '0.3');
  await page.typeKeys(rateField(48), '0');
  await waitFor(() => rowHeading('decrement-50'), '50 % decrement after the last dose (235 min)', 'the decrement heading');
  await page.viewsSettled();
}

// How a rate field describes itself: its tooltip and the text its aria-describedby points to.
function rateDescription(index) {
  return page.driver.executeScript((i) => {
    const field = document.querySelector(`#timelineGrid input[data-idx="${i}"][data-field="perfRate"]`);
    const ids = (field.getAttribute('aria-describedby') ?? '').split(' ').filter(Boolean);
    return { title: field.title, described: ids.map((id) => document.getElementById(id)?.textContent ?? '').join(' ') };
  }, index);
}

describe('after an infusion stopped before the end', () => {
  test('70 kg, 0.3 mg/kg/h typed at 0 and 0 at 240 min: the decrement and the threshold count from 235 min', async (t) => {
    await typeStoppedInfusion();
    assert.equal(await rowHeading('below-time'), 'Below the threshold after the last dose (235 min)');
    for (const [key, name] of MODELS) {
      const expected = stoppedInfusionExpected(name);
      assert.equal(expected.lastDoseMin, 235);
      const decrement = await readout(key, 'decrement-50');
      const below = await readout(key, 'below-time');
      // One decimal is shown: within half a tenth of the stepped reference.
      assert.ok(Math.abs(minutesOf(decrement) - expected.decrementMin) <= 0.051, `${key} decrement ${decrement}, reference ${expected.decrementMin}`);
      assert.ok(Math.abs(minutesOf(below) - expected.belowMin) <= 0.051, `${key} below ${below}, reference ${expected.belowMin}`);
      t.diagnostic(`${key}: decrement ${decrement} (reference ${expected.decrementMin.toFixed(4)}), below ${below} (reference ${expected.belowMin.toFixed(4)})`);
    }

    // The printed report counts from the same moment and says so.
    const printed = await page.withModule('scripts/print/printReport.js', async (print) => {
      window.print = () => {};
      print.preparePrintReport();
      const table = document.querySelector('#printReport .print-readouts');
      const heads = [...table.querySelectorAll('thead th')].map((cell) => cell.textContent);
      const kamp = [...table.querySelectorAll('tbody tr')].find((row) => row.cells[0].textContent.startsWith('Kamp'));
      return { heads, kampDecrement: kamp.cells[kamp.cells.length - 1].textContent };
    });
    assert.deepEqual(printed.heads.slice(-2), [
      'Below the threshold after the last dose (235 min)',
      '50 % decrement after the last dose (235 min)',
    ]);
    assert.equal(printed.kampDecrement, await readout('kamp', 'decrement-50'));
  });

  test('the headings follow the language; with nothing given they name no time', async () => {
    await waitFor(() => rowHeading('decrement-50'), '50 % decrement after the last dose', 'the heading with nothing given');
    await typeStoppedInfusion();
    await page.select('selectLang', 'fr');
    await waitFor(() => rowHeading('decrement-50'), 'Décroissance de 50 % après la dernière dose (235 min)', 'the French heading');
    assert.equal(await rowHeading('below-time'), 'Sous le seuil après la dernière dose (235 min)');
    await page.select('selectLang', 'cn');
    await waitFor(() => rowHeading('decrement-50'), '末次给药（235 min）后下降 50 %', 'the Chinese heading');
  });
});

test('a typed threshold stays when the form changes; only the default follows it', async () => {
  await page.typeKeys(bolusField(0), '35');
  await page.typeKeys('readoutThreshold', '80');
  await page.viewsSettled();
  const at80 = await readout('kamp', 'below-time');
  await page.click('btnRac');
  await waitFor(() => page.attribute('readoutThreshold', 'placeholder'), '100', 'the racemic default');
  await page.viewsSettled();
  assert.equal(await page.value('readoutThreshold'), '80');
  assert.equal(await readout('kamp', 'below-time'), at80, 'still read against 80 ng/mL');
  await page.click('btnEsk');
  await waitFor(() => page.attribute('readoutThreshold', 'placeholder'), '50', 'the esketamine default');
  assert.equal(await page.value('readoutThreshold'), '80');
  // Cleared, the level is the form's default again.
  await page.typeKeys('readoutThreshold', '');
  await page.click('btnRac');
  await waitFor(() => readout('kamp', 'below-time'), '35.2 min', 'the racemic default level');
});

// Every readout cell and heading of the card, each box against the card's visible box.
function readoutBoxes() {
  return page.driver.executeScript(() => {
    const card = document.getElementById('readouts').getBoundingClientRect();
    const scroller = document.getElementById('readoutsScroll');
    const cells = [...document.querySelectorAll('#readouts th, #readouts td')].map((cell) => {
      const box = cell.getBoundingClientRect();
      return { text: cell.textContent, left: box.left, right: box.right, width: box.width };
    });
    return { card: { left: card.left, right: card.right }, scrolls: scroller.scrollWidth > scroller.clientWidth, cells };
  });
}

for (const width of [1280, 1024]) {
  for (const lang of ['fr', 'en', 'cn']) {
    test(`at ${width} x 800 in ${lang} every readout is inside the card, with no sideways scrolling`, async () => {
      await page.session.setViewport(width, 800);
      await page.select('selectLang', lang);
      await page.waitFor(async () => (await page.rootAttribute('lang')) === (lang === 'cn' ? 'zh-Hans' : lang), 'the language');
      await page.typeKeys(bolusField(0), '35');
      await page.typeKeys(rateField(0), '0.3');
      await page.typeKeys(rateField(48), '0');
      await page.viewsSettled();
      const { card, scrolls, cells } = await readoutBoxes();
      assert.equal(scrolls, false, 'the readouts do not scroll sideways');
      assert.ok(cells.filter((cell) => cell.text.includes('min')).length >= 3 * 10, 'every figure is there');
      for (const cell of cells) {
        assert.ok(cell.width > 0, `${cell.text} is laid out`);
        assert.ok(cell.left >= card.left - 0.5 && cell.right <= card.right + 0.5, `${cell.text}: ${cell.left}-${cell.right} outside ${card.left}-${card.right}`);
      }
    });
  }
}

test('the model cards say the curve is per mg for both forms and only the zones differ', async () => {
  await page.click('btnInfoDomino');
  await page.waitFor(() => page.isShown('modalSource'), 'the Domino card to open');
  assert.equal(
    await page.text('sourceForms'),
    'The same curve is used, per mg, for esketamine and for racemic ketamine: only the effect zones differ between the two forms.',
  );
  await page.click('btnCloseSource');
  await page.waitFor(async () => !(await page.isShown('modalSource')), 'the card to close');
  await page.select('selectLang', 'fr');
  await page.click('btnInfoKamp');
  await page.waitFor(() => page.isShown('modalSource'), 'the Kamp card to open');
  await waitFor(() => page.text('sourceForms'), "La même courbe sert, par mg, pour l'eskétamine et pour la kétamine racémique : seules les zones d'effet diffèrent entre les deux formes.", 'the French card');
});

describe('the rate rule, told where rates are typed', () => {
  test('each rate field names the interval it doses, in the current language and grid', async () => {
    assert.deepEqual(await rateDescription(8), { title: 'Acts from 35 to 40 min', described: 'Acts from 35 to 40 min' });
    assert.deepEqual(await rateDescription(0), {
      title: 'Acts from 0 to 5 min only when no rate is typed at 5 min',
      described: 'Acts from 0 to 5 min only when no rate is typed at 5 min',
    });
    await page.select('selectLang', 'fr');
    await waitFor(async () => (await rateDescription(48)).described, 'Agit de 235 à 240 min', 'the French description');
    assert.equal((await rateDescription(48)).title, 'Agit de 235 à 240 min');
    await page.type('timerInput', '10', { confirm: true });
    await waitFor(async () => (await rateDescription(1)).described, 'Agit de 0 à 10 min', 'the description on a 10-minute grid');
    assert.equal((await rateDescription(1)).title, 'Agit de 0 à 10 min');
  });

  test('reach and hold lists the interval each rate doses, with mL/h once a syringe is set', async () => {
    await page.select('infusionUnitSelect', 'mcg_kg_min');
    await page.click('btnTarget');
    await page.waitFor(() => page.isShown('modalTarget'), 'the target dialog to open');
    await page.typeKeys('targetConc', '150');
    await page.select('targetModel', 'kamp');
    await page.click('btnTargetApply');
    await page.waitFor(async () => (await page.texts('#targetRates li[data-status]')).length === 60, 'the list of rates');
    const rates = await page.texts('#targetRates li[data-status]');
    assert.match(rates[0], /^0–5 min: \d+(\.\d+)? µg \/ kg \/ min$/);
    assert.match(rates[59], /^295–300 min: /);
    // The rate listed for 0-5 min is the one written at 5 min.
    assert.equal(rates[0], `0–5 min: ${await page.value(rateField(1))} µg / kg / min`);
    assert.equal(await page.isShown('targetSyringeHint'), true);
    assert.equal(await page.text('targetSyringeHint'), 'Set a syringe concentration in the calculator to read each rate in mL/h.');

    // The list stays inside its dialog, which scrolls to its last line.
    const fit = await page.driver.executeScript(() => {
      const box = document.getElementById('modalTarget').firstElementChild;
      box.scrollTop = box.scrollHeight;
      const outer = box.getBoundingClientRect();
      const list = document.getElementById('targetRates').getBoundingClientRect();
      const last = document.querySelector('#targetRates li:last-child').getBoundingClientRect();
      return {
        scrolls: box.scrollHeight > box.clientHeight,
        inside: list.left >= outer.left && list.right <= outer.right && box.scrollWidth <= box.clientWidth,
        lastShown: last.bottom <= outer.bottom + 0.5 && last.top >= outer.top,
        boxInViewport: outer.bottom <= window.innerHeight + 0.5,
      };
    });
    assert.deepEqual(fit, { scrolls: true, inside: true, lastShown: true, boxInViewport: true });

    await page.click('btnCloseTarget');
    await page.waitFor(async () => !(await page.isShown('modalTarget')), 'the target dialog to close');
    await page.click('btnOpenCalc');
    await page.waitFor(() => page.isShown('modalCalc'), 'the calculator to open');
    await page.click('btnConcDilution1');
    await page.click('btnCloseCalc');
    await page.waitFor(async () => !(await page.isShown('modalCalc')), 'the calculator to close');
    await page.click('btnTarget');
    await page.waitFor(() => page.isShown('modalTarget'), 'the target dialog to open');
    await page.click('btnTargetApply');
    await page.waitFor(async () => (await page.texts('#targetRates li[data-status]'))[0]?.includes('mL/h'), 'the pump settings');
    const [first] = await page.texts('#targetRates li[data-status]');
    // µg/kg/min × 70 kg × 60 / 1000 is mg/h, at 1 mg/mL the same number of mL/h.
    const rate = Number(await page.value(rateField(1)));
    assert.equal(first, `0–5 min: ${rate} µg / kg / min · ${((rate * 70 * 60) / 1000).toFixed(2)} mL/h`);
    assert.equal(await page.isShown('targetSyringeHint'), false);
  });
});
