// One way to click and type in both engines. Chromium gets WebDriver's own input. The WebKitGTK
// driver answers "unsupported operation" to every input command, so in WebKit the pointer is the
// real one, moved and clicked on the X display with xdotool, and typing is replayed in the page
// one character at a time (real X key events lose keystrokes in this WebKit build).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { waitUntil } from './wait.js';

const { By, Key } = await import('selenium-webdriver');
const run = promisify(execFile);

// X key names of the characters typed into number texts.
const X_KEY_NAMES = Object.freeze({
  ',': 'comma', '.': 'period', '-': 'minus', '+': 'plus', ' ': 'space', '\b': 'BackSpace',
  Enter: 'Return', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Escape: 'Escape', Tab: 'Tab',
});

export { By, Key };

// An element id ("btnRac") or a CSS selector.
export function asSelector(idOrCss) {
  return /^[A-Za-z][\w-]*$/.test(idOrCss) ? `#${idOrCss}` : idOrCss;
}

// ---- page-side input (source of plain functions, run with executeScript) ----

// Each character as one edit of the field's text and one "input" event. When the page's own
// handler rewrites the text, the next character goes after the rewritten text, as on screen.
// Without `append` the old text is replaced, as after selecting it all; `confirm` then raises
// "change" and leaves the field.
export function typeInPage(selector, text, confirm = false, append = false) {
  const field = document.querySelector(selector);
  field.focus();
  let typed = append ? field.value : '';
  if (!append) field.value = '';
  if (text === '' && !append) field.dispatchEvent(new Event('input', { bubbles: true }));
  for (const character of text) {
    typed += character;
    field.value = typed;
    const assigned = field.value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    if (field.value !== assigned) typed = field.value;
  }
  if (confirm) {
    field.dispatchEvent(new Event('change', { bubbles: true }));
    field.blur();
  }
}

// Keystrokes added to the field's text, '\b' deleting the last character.
export function keysInPage(selector, keys) {
  const field = document.querySelector(selector);
  field.focus();
  let text = field.value;
  for (const key of keys) {
    text = key === '\b' ? text.slice(0, -1) : text + key;
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }
}

export function confirmInPage(selector) {
  const field = document.querySelector(selector);
  field.dispatchEvent(new Event('change', { bubbles: true }));
  field.blur();
}

export function keyInPage(selector, key) {
  const field = document.querySelector(selector);
  field.focus();
  for (const type of ['keydown', 'keyup']) field.dispatchEvent(new KeyboardEvent(type, { key, code: key, bubbles: true, cancelable: true }));
}

// Scrolls the element to the middle of the viewport (clear of the sticky header) and returns its
// centre, the browser chrome around the viewport and whether it is drawn at all.
function targetInPage(selector) {
  const element = document.querySelector(selector);
  if (!element) return { missing: true };
  element.scrollIntoView({ block: 'center', inline: 'center' });
  const box = element.getBoundingClientRect();
  const style = getComputedStyle(element);
  return {
    drawn: style.display !== 'none' && style.visibility !== 'hidden' && box.width > 0 && box.height > 0,
    x: box.x + box.width / 2,
    y: box.y + box.height / 2,
    chromeX: window.outerWidth - window.innerWidth,
    chromeY: window.outerHeight - window.innerHeight,
  };
}

// A one-shot listener that notes whether a click reached the target (or the document), and where
// to click: the target's centre, or `point` of the viewport, with the browser chrome around it.
function prepareClickInPage(selector, point) {
  const target = selector ? targetInPage(selector) : {
    drawn: true,
    ...point,
    chromeX: window.outerWidth - window.innerWidth,
    chromeY: window.outerHeight - window.innerHeight,
  };
  if (target.missing || !target.drawn) return target;
  window.__dosirisClickSeen = false;
  window.__dosirisOnClick = null;
  (selector ? document.querySelector(selector) : document).addEventListener('click', () => {
    window.__dosirisClickSeen = true;
    // After the whole dispatch, so that the page's own click handlers have run.
    setTimeout(() => window.__dosirisOnClick?.(), 0);
  }, { once: true, capture: true });
  return target;
}

// Async page script: answers true once the prepared click has arrived (after running `then`
// with the script's other arguments), false when it has not within a second.
const AWAIT_CLICK = `
  const done = arguments[arguments.length - 1];
  const [then, ...args] = Array.prototype.slice.call(arguments, 0, -1);
  const finish = () => {
    clearTimeout(watchdog);
    window.__dosirisOnClick = null;
    try {
      if (then) (0, eval)('(' + then + ')')(...args);
      done(true);
    } catch (error) {
      done(String(error && error.stack || error));
    }
  };
  const watchdog = setTimeout(() => { window.__dosirisOnClick = null; done(false); }, 1000);
  if (window.__dosirisClickSeen === true) finish();
  else window.__dosirisOnClick = finish;`;

// ---- the engine-independent input ----

export class EngineInput {
  constructor(driver, engine) {
    this.driver = driver;
    this.engine = engine;
    // WebDriver input commands work in Chromium only.
    this.webDriverInput = engine !== 'webkit';
  }

  element(idOrCss) {
    return this.driver.findElement(By.css(asSelector(idOrCss)));
  }

  async scrollToCentre(idOrCss) {
    return this.driver.executeScript(`return (${targetInPage})(arguments[0])`, asSelector(idOrCss));
  }

  // A real click through the X display, on the centre of `selector` or at `point` of the
  // viewport. A click now and then does not reach the page (the window is not focused yet), so
  // each one is confirmed by a one-shot listener and repeated when it was lost. `then` (a
  // page-side function) runs with `args` in the same round trip that sees the click arrive.
  async #xClick(selector, { point = null, then = null, args = [] } = {}) {
    const prepare = `${targetInPage}\nreturn (${prepareClickInPage})(arguments[0], arguments[1]);`;
    for (let attempt = 0; attempt < 3; attempt++) {
      const target = await this.driver.executeScript(prepare, selector, point);
      if (target.missing) throw new Error(`no element ${selector}`);
      // As WebDriver does, refuse what a user could not click.
      if (!target.drawn) throw new Error(`${selector} is not interactable`);
      // The window only moves when a test moves it; it is asked again after a lost click.
      this.windowRect ??= await this.driver.manage().window().getRect();
      const x = Math.round(this.windowRect.x + target.chromeX + target.x);
      const y = Math.round(this.windowRect.y + target.chromeY + target.y);
      // The page waits for the click while xdotool makes it: one driver command in flight.
      const arrived = this.driver.executeAsyncScript(AWAIT_CLICK, then ? String(then) : null, ...args);
      // The pointer leaves the window again at once, as no hover state should outlast the click
      // (WebKit stalls resizing or taking pictures of a window with the X pointer over it).
      await run('xdotool', ['mousemove', String(x), String(y), 'click', '1', 'mousemove', '1919', '1199']);
      const answer = await arrived;
      if (typeof answer === 'string') throw new Error(answer);
      if (answer) return;
      this.windowRect = null;
    }
    throw new Error(`a click on ${selector ?? 'the page'} never reached the page`);
  }

  async click(idOrCss) {
    const selector = asSelector(idOrCss);
    if (this.webDriverInput) {
      await this.scrollToCentre(selector);
      await this.element(selector).click();
      return;
    }
    await this.#xClick(selector);
  }

  // A click on whatever is drawn at a point of the viewport (CSS pixels).
  async clickAt(x, y) {
    const point = { x: Math.round(x), y: Math.round(y) };
    if (this.webDriverInput) {
      await this.driver.actions({ async: true }).move({ ...point, origin: 'viewport' }).click().perform();
      return;
    }
    await this.#xClick(null, { point });
  }

  // A drag with the primary button from one point of the viewport to another (CSS pixels),
  // through a few points between; done once the page has had the button's release.
  async drag(from, to) {
    const points = [0.25, 0.5, 0.75, 1].map((share) => ({
      x: Math.round(from.x + (to.x - from.x) * share),
      y: Math.round(from.y + (to.y - from.y) * share),
    }));
    const start = { x: Math.round(from.x), y: Math.round(from.y) };
    if (this.webDriverInput) {
      let actions = this.driver.actions({ async: true }).move({ ...start, origin: 'viewport' }).press();
      for (const point of points) actions = actions.move({ ...point, origin: 'viewport', duration: 50 });
      await actions.release().perform();
      return;
    }
    const chrome = await this.driver.executeScript(() => {
      window.__dosirisMouseUp = false;
      document.addEventListener('mouseup', () => { window.__dosirisMouseUp = true; }, { once: true, capture: true });
      return { x: window.outerWidth - window.innerWidth, y: window.outerHeight - window.innerHeight };
    });
    const rect = await this.driver.manage().window().getRect();
    const screen = ({ x, y }) => [String(Math.round(rect.x + chrome.x + x)), String(Math.round(rect.y + chrome.y + y))];
    await run('xdotool', [
      'mousemove', ...screen(start), 'mousedown', '1',
      // A hand's pace: the toolkit merges motion events that arrive all at once.
      ...points.flatMap((point) => ['sleep', '0.05', 'mousemove', ...screen(point)]),
      'sleep', '0.05', 'mouseup', '1', 'mousemove', '1919', '1199',
    ]);
    await waitUntil(() => this.driver.executeScript('return window.__dosirisMouseUp === true'), { timeoutMs: 5000, message: 'the drag to reach the page' });
  }

  // Replaces the field's text as a user would; `confirm` then presses Enter ("change").
  async type(idOrCss, text, { confirm = false } = {}) {
    const selector = asSelector(idOrCss);
    if (!this.webDriverInput) {
      await this.#xClick(selector, { then: typeInPage, args: [selector, text, confirm] });
      return;
    }
    await this.scrollToCentre(selector);
    const field = this.element(selector);
    await field.click();
    // Select the old text and delete it with a key press.
    const hadText = await this.driver.executeScript((el) => {
      el.focus();
      el.select();
      return el.value !== '';
    }, field);
    if (hadText) await field.sendKeys(Key.BACK_SPACE);
    if (text !== '') await field.sendKeys(text);
    if (confirm) await field.sendKeys(Key.ENTER);
  }

  // Real key presses that replace the field's text, as a user types: WebDriver's key input in
  // Chromium; in WebKit, whose driver sends no keys, X key events on the virtual display, each
  // sent once the field shows the one before (WebKit loses keys sent faster than it takes them).
  // A key the field never takes fails the call: an engine that drops a typed character is
  // exactly what this input is for.
  async typeKeys(idOrCss, text) {
    const selector = asSelector(idOrCss);
    await this.click(selector);
    const fieldText = () => this.driver.executeScript((sel) => document.querySelector(sel).value, selector);
    // The old text selected and deleted with a key, as `type` does.
    const hadText = await this.driver.executeScript((sel) => {
      const field = document.querySelector(sel);
      field.select();
      return field.value !== '';
    }, selector);
    const keys = hadText ? `\b${text}` : text;
    if (this.webDriverInput) {
      await this.element(selector).sendKeys(...[...keys].map((k) => (k === '\b' ? Key.BACK_SPACE : k)));
      return;
    }
    for (const character of keys) {
      const before = await fieldText();
      await run('xdotool', ['key', '--clearmodifiers', X_KEY_NAMES[character] ?? character]);
      await waitUntil(async () => (await fieldText()) !== before, { timeoutMs: 5000, message: `the key "${character}" to reach ${selector}` });
    }
  }

  // A real key press wherever the focus is, with Shift or Ctrl when asked; done once the page has had
  // the key's keyup.
  async pressFocused(key, { shift = false, ctrl = false } = {}) {
    if (this.webDriverInput) {
      const named = {
        Enter: Key.ENTER, Tab: Key.TAB, Escape: Key.ESCAPE, ' ': Key.SPACE,
        ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
      };
      const code = named[key] ?? key;
      let actions = this.driver.actions({ async: true });
      if (ctrl) actions = actions.keyDown(Key.CONTROL);
      if (shift) actions = actions.keyDown(Key.SHIFT);
      actions = actions.keyDown(code).keyUp(code);
      if (shift) actions = actions.keyUp(Key.SHIFT);
      if (ctrl) actions = actions.keyUp(Key.CONTROL);
      await actions.perform();
      return;
    }
    await this.driver.executeScript(() => {
      window.__dosirisKeyUp = false;
      document.addEventListener('keyup', () => { window.__dosirisKeyUp = true; }, { once: true, capture: true });
    });
    const name = X_KEY_NAMES[key] ?? key;
    await run('xdotool', ['key', '--clearmodifiers', `${ctrl ? 'ctrl+' : ''}${shift ? 'shift+' : ''}${name}`]);
    await waitUntil(() => this.driver.executeScript('return window.__dosirisKeyUp === true'), { timeoutMs: 5000, message: `the key ${key} to reach the page` });
  }

  // Real key presses of `text` into whatever has the focus, which no click or script moves
  // there first; each key is sent once the focused field shows the one before (WebKit loses keys
  // sent faster than it takes them).
  async typeFocused(text) {
    const focusedText = () => this.driver.executeScript('return document.activeElement?.value ?? null');
    for (const character of text) {
      const before = await focusedText();
      if (this.webDriverInput) {
        const key = character === '\b' ? Key.BACK_SPACE : character;
        await this.driver.actions({ async: true }).keyDown(key).keyUp(key).perform();
      } else {
        await run('xdotool', ['key', '--clearmodifiers', X_KEY_NAMES[character] ?? character]);
      }
      await waitUntil(async () => (await focusedText()) !== before, { timeoutMs: 5000, message: `the key "${character}" to reach the focused field` });
    }
  }

  // A real X key press (WebKit) in the field, focused first if it is not; done once the page has
  // had the key's keyup, wherever the focus then is.
  async pressXKey(selector, key, { shift = false } = {}) {
    await this.driver.executeScript((sel) => {
      const field = document.querySelector(sel);
      if (document.activeElement !== field) field.focus();
      window.__dosirisKeyUp = false;
      document.addEventListener('keyup', () => { window.__dosirisKeyUp = true; }, { once: true, capture: true });
    }, selector);
    const name = X_KEY_NAMES[key] ?? key;
    await run('xdotool', ['key', '--clearmodifiers', shift ? `shift+${name}` : name]);
    await waitUntil(() => this.driver.executeScript('return window.__dosirisKeyUp === true'), { timeoutMs: 5000, message: `the key ${key} to reach the page` });
  }

  // Keystrokes one by one into the field, after its current text; '\b' is a backspace.
  async keys(idOrCss, text) {
    const selector = asSelector(idOrCss);
    if (!this.webDriverInput) {
      await this.driver.executeScript(`(${keysInPage})(arguments[0], arguments[1])`, selector, text);
      return;
    }
    await this.element(selector).sendKeys(...[...text].map((k) => (k === '\b' ? Key.BACK_SPACE : k)));
  }

  // Enter in the field, which raises "change".
  async confirm(idOrCss) {
    const selector = asSelector(idOrCss);
    if (!this.webDriverInput) return this.driver.executeScript(`(${confirmInPage})(arguments[0])`, selector);
    await this.element(selector).sendKeys(Key.ENTER);
  }

  async pressEscape(idOrCss) {
    const selector = asSelector(idOrCss);
    if (!this.webDriverInput) return this.driver.executeScript(`(${keyInPage})(arguments[0], 'Escape')`, selector);
    await this.element(selector).sendKeys(Key.ESCAPE);
  }

  // Picks an option by value the way a user does (raises "input" and "change"). Both drivers
  // select an <option> on a click without simulating input.
  async select(idOrCss, value) {
    const selector = asSelector(idOrCss);
    await this.scrollToCentre(selector);
    if (this.webDriverInput) await this.element(selector).click();
    await this.driver.findElement(By.css(`${selector} option[value="${value}"]`)).click();
    // Close a drop-down list the engine may have left open.
    await this.driver.executeScript('document.activeElement?.blur?.()');
  }
}

