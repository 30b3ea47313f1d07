// The desktop's reduced-motion preference: with it, chart updates are drawn without animation and
// the calculator's fade and the mode buttons change at once; without it, nothing changes.
// Chromium emulates the media feature; the WebKit app is started with GTK's "enable animations"
// setting off (the automation build's DOSIRIS_TEST_REDUCED_MOTION), which WebKitGTK reports as
// prefers-reduced-motion: reduce.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINE, Session } from './support/engines.js';
import { AppPage } from './support/page.js';
import { FRENCH_DARK, bolusField } from './support/perFile.js';

async function emulateReducedMotion(driver, reduce) {
  await driver.sendDevToolsCommand('Emulation.setEmulatedMedia', {
    features: [{ name: 'prefers-reduced-motion', value: reduce ? 'reduce' : '' }],
  });
}

// One engine session per preference: the WebKit setting is read when the app starts.
function sessionWith(reducedMotion) {
  const page = new AppPage();
  before(async () => {
    const previous = process.env.DOSIRIS_TEST_REDUCED_MOTION;
    if (reducedMotion) process.env.DOSIRIS_TEST_REDUCED_MOTION = '1';
    else delete process.env.DOSIRIS_TEST_REDUCED_MOTION;
    try {
      page.attach(await Session.start());
    } finally {
      if (previous === undefined) delete process.env.DOSIRIS_TEST_REDUCED_MOTION;
      else process.env.DOSIRIS_TEST_REDUCED_MOTION = previous;
    }
    if (reducedMotion && ENGINE === 'chromium') await emulateReducedMotion(page.driver, true);
    await page.open({ storage: FRENCH_DARK });
  });
  after(() => page.session?.stop());
  return page;
}

const prefersReducedMotion = (page) =>
  page.driver.executeScript("return matchMedia('(prefers-reduced-motion: reduce)').matches");

// Whether the chart was animating right after each of its updates while `act` ran.
async function chartAnimatingAfterUpdates(page, act) {
  await page.driver.executeScript(() => {
    const chart = Chart.getChart('pkChart');
    window.dosirisChartUpdates = [];
    if (!Object.hasOwn(chart, 'update')) {
      const update = chart.update;
      chart.update = function (...args) {
        const result = update.apply(this, args);
        window.dosirisChartUpdates.push(Chart.animator.running(this));
        return result;
      };
    }
  });
  await act();
  await page.viewsSettled();
  await page.waitFor(() => page.driver.executeScript('return window.dosirisChartUpdates.length > 0'), 'a chart update');
  return page.driver.executeScript('return window.dosirisChartUpdates');
}

// Raises `action` in the page and reports, at once and after the next frame, which transitions
// the element runs and how it looks.
function transitionsOf(page, id, action) {
  return page.driver.executeAsyncScript(
    function (elementId, what, done) {
      const element = document.getElementById(elementId);
      const look = () => {
        const style = getComputedStyle(element);
        return {
          running: element.getAnimations().filter((a) => a.playState === 'running').map((a) => a.transitionProperty),
          opacity: style.opacity,
          visibility: style.visibility,
          background: style.backgroundColor,
        };
      };
      document.getElementById(what).click();
      const atOnce = look();
      // Registered after the page's own frame callbacks of the click, so it sees what they did.
      requestAnimationFrame(() => done({ atOnce, nextFrame: look() }));
    },
    id,
    action,
  );
}

// Opens the calculator from the keyboard (Enter on its button), then walks it with Tab and
// Shift+Tab: after each key, where the focus is (its id), or where it went outside the dialog.
async function calculatorKeyboardWalk(page) {
  await page.driver.executeScript(() => document.getElementById('btnOpenCalc').focus());
  await page.pressFocused('Enter');
  await page.waitFor(() => page.isShown('#modalCalc > div'), 'the calculator');
  const where = () =>
    page.driver.executeScript(() => {
      const active = document.activeElement;
      const name = active?.id || active?.tagName;
      return document.querySelector('#modalCalc > div').contains(active) ? name : `outside: ${name}`;
    });
  const visited = [await where()];
  for (const shift of [...Array(20).fill(false), ...Array(4).fill(true)]) {
    await page.pressFocused('Tab', { shift });
    visited.push(await where());
  }
  await page.click('btnCloseCalc');
  await page.waitFor(async () => !(await page.isShown('modalCalc')), 'the calculator to close');
  return { visited, backTo: await page.driver.executeScript(() => document.activeElement?.id) };
}

function assertKeyboardStaysInCalculator({ visited, backTo }) {
  assert.deepEqual(visited.filter((place) => place.startsWith('outside')), [], visited.join(', '));
  // Tab went round: the walk came back to where it started.
  assert.ok(visited.indexOf(visited[0], 1) > 0, visited.join(', '));
  assert.equal(backTo, 'btnOpenCalc');
}

describe('with reduced motion', () => {
  const page = sessionWith(true);

  test('the page sees the preference', async () => {
    assert.equal(await prefersReducedMotion(page), true);
  });

  test('chart updates are drawn without animation', async () => {
    const animating = await chartAnimatingAfterUpdates(page, () => page.type(bolusField(0), '35'));
    assert.deepEqual([...new Set(animating)], [false]);
    assert.equal(await page.driver.executeScript("return Chart.getChart('pkChart').options.animation"), false);
  });

  test('the calculator appears and leaves at once', async () => {
    const opening = await transitionsOf(page, 'modalCalc', 'btnOpenCalc');
    assert.deepEqual(opening.nextFrame.running, []);
    assert.equal(opening.nextFrame.opacity, '1');
    const closing = await transitionsOf(page, 'modalCalc', 'btnCloseCalc');
    assert.deepEqual(closing.atOnce.running, []);
    // Gone at once: invisible, so a click there reaches the window beneath.
    assert.equal(closing.atOnce.visibility, 'hidden');
  });

  test('the calculator opened by the keyboard takes the focus and keeps Tab inside', async () => {
    assertKeyboardStaysInCalculator(await calculatorKeyboardWalk(page));
  });

  test('the mode buttons change colour at once', async () => {
    for (const [button, other] of [['btnRac', 'btnEsk'], ['btnEsk', 'btnRac']]) {
      const change = await transitionsOf(page, button, button);
      assert.deepEqual(change.atOnce.running, [], `${button} after its click`);
      assert.equal(change.atOnce.background, change.nextFrame.background, `${button} has its final colour at once`);
      const otherChange = await transitionsOf(page, other, button);
      assert.deepEqual(otherChange.atOnce.running, [], `${other} after a click on ${button}`);
    }
  });
});

describe('without reduced motion', () => {
  const page = sessionWith(false);

  test('the page does not see the preference', async () => {
    assert.equal(await prefersReducedMotion(page), false);
  });

  test('chart updates animate as the library draws them', async () => {
    const animating = await chartAnimatingAfterUpdates(page, () => page.type(bolusField(0), '35'));
    assert.equal(animating.at(-1), true);
    await page.chartAnimationDone();
  });

  test('the calculator fades and the mode buttons change with a transition', async () => {
    const opening = await transitionsOf(page, 'modalCalc', 'btnOpenCalc');
    assert.ok(opening.nextFrame.running.includes('opacity'), JSON.stringify(opening));
    await page.animationsDone('modalCalc');
    const closing = await transitionsOf(page, 'modalCalc', 'btnCloseCalc');
    assert.ok(closing.atOnce.running.includes('opacity'), JSON.stringify(closing));
    assert.equal(closing.atOnce.visibility, 'visible');
    await page.waitFor(async () => !(await page.isShown('modalCalc')), 'the calculator to close');
    const change = await transitionsOf(page, 'btnRac', 'btnRac');
    assert.notDeepEqual(change.atOnce.running, []);
    await page.animationsDone();
  });

  test('the calculator opened by the keyboard takes the focus and keeps Tab inside', async () => {
    assertKeyboardStaysInCalculator(await calculatorKeyboardWalk(page));
  });

  if (ENGINE === 'chromium') {
    test('a preference set while the window is open is followed by the next update', async () => {
      // The mode change of the test before may still be animating the chart.
      await page.chartAnimationDone();
      await emulateReducedMotion(page.driver, true);
      try {
        assert.equal(await prefersReducedMotion(page), true);
        const animating = await chartAnimatingAfterUpdates(page, () => page.type(bolusField(0), '12'));
        assert.equal(animating.at(-1), false);
        const change = await transitionsOf(page, 'btnEsk', 'btnEsk');
        assert.deepEqual(change.atOnce.running, []);
      } finally {
        await emulateReducedMotion(page.driver, false);
      }
      const animating = await chartAnimatingAfterUpdates(page, () => page.type(bolusField(0), '20'));
      assert.equal(animating.at(-1), true);
    });
  }
});
