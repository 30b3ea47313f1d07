// A small page object over the main window: tests speak in element ids and values, never in
// selectors or driver calls. `page.driver` stays available for anything not covered here.
import { execFileSync } from 'node:child_process';

const { By, Key } = await import('selenium-webdriver');

const BUILT_IN_VERSION = 'v1.00 • Dr Velmoray';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export { By, Key };

// WebKitWebDriver of WebKitGTK 6.0 simulates no input (clicks and keys answer "unsupported
// operation"). With `osInput`, the page object then sends real pointer and key events to the
// app's window on the X display with xdotool, so the page sees genuine user input.
function xdotool(args, input) {
  return execFileSync('xdotool', args, { encoding: 'utf8', input, stdio: [input === undefined ? 'ignore' : 'pipe', 'pipe', 'pipe'] });
}

export class AppPage {
  constructor(session, { osInput = false } = {}) {
    this.session = session;
    this.driver = session.driver;
    this.baseUrl = session.baseUrl;
    this.osInput = osInput && session.engine === 'webkit';
  }

  async #screenPoint(idOrCss) {
    const sel = asSelector(idOrCss);
    const point = await this.driver.executeScript((s) => {
      const element = document.querySelector(s);
      element.scrollIntoView({ block: 'center', inline: 'center' });
      const box = element.getBoundingClientRect();
      return { x: box.x + box.width / 2, y: box.y + box.height / 2, chromeX: window.outerWidth - window.innerWidth, chromeY: window.outerHeight - window.innerHeight };
    }, sel);
    const windowRect = await this.driver.manage().window().getRect();
    return { x: Math.round(windowRect.x + point.chromeX + point.x), y: Math.round(windowRect.y + point.chromeY + point.y) };
  }

  // A click now and then does not reach the page (the window is not yet focused), so each click
  // is confirmed by a one-shot listener on the element and repeated when it was lost.
  async #osClick(idOrCss) {
    const sel = asSelector(idOrCss);
    for (let attempt = 0; attempt < 3; attempt++) {
      await this.driver.executeScript((s) => {
        window.__dosirisClickSeen = false;
        document.querySelector(s).addEventListener('click', () => { window.__dosirisClickSeen = true; }, { once: true, capture: true });
      }, sel);
      const { x, y } = await this.#screenPoint(idOrCss);
      xdotool(['mousemove', String(x), String(y), 'click', '1']);
      for (let wait = 0; wait < 10; wait++) {
        await sleep(50);
        if (await this.driver.executeScript('return window.__dosirisClickSeen === true')) return;
      }
    }
    throw new Error(`a click on ${sel} never reached the page`);
  }

  async #osKeys(...keys) {
    xdotool(['key', '--delay', '20', ...keys]);
    await sleep(60);
  }

  // Loads the document afresh. `storage` ({ key: value }, null to remove) is written into the
  // page's localStorage first, so the next start-up reads it.
  async open({ storage } = {}) {
    if (storage) {
      await this.driver.get(this.baseUrl);
      await this.driver.executeScript((entries) => {
        for (const [key, value] of Object.entries(entries)) {
          if (value === null) localStorage.removeItem(key);
          else localStorage.setItem(key, value);
        }
      }, storage);
    }
    await this.driver.get(this.baseUrl);
    await this.waitReady();
  }

  async clearStorage() {
    await this.driver.executeScript('localStorage.clear()');
  }

  // Start-up has run once the version label no longer shows its built-in text (it shows the
  // filled catalogue text, or the key when no catalogue loaded); the remaining steps run in the
  // same task, so they are done before the next script runs.
  async waitReady(timeoutMs = 15000) {
    await this.driver.wait(async () => {
      const text = await this.driver.executeScript(
        "const e = document.querySelector('[data-i18n=\"app.version\"]'); return e ? e.textContent : null",
      );
      return text !== null && text !== BUILT_IN_VERSION;
    }, timeoutMs, 'start-up did not finish');
    await this.viewsSettled();
  }

  element(idOrCss) {
    return this.driver.findElement(By.css(asSelector(idOrCss)));
  }

  async text(idOrCss) {
    return this.driver.executeScript((sel) => document.querySelector(sel)?.textContent ?? null, asSelector(idOrCss));
  }

  async texts(css) {
    return this.driver.executeScript((sel) => [...document.querySelectorAll(sel)].map((e) => e.textContent), css);
  }

  async value(idOrCss) {
    return this.driver.executeScript((sel) => document.querySelector(sel)?.value ?? null, asSelector(idOrCss));
  }

  async attribute(idOrCss, name) {
    return this.driver.executeScript((sel, n) => document.querySelector(sel)?.getAttribute(n) ?? null, asSelector(idOrCss), name);
  }

  async checked(idOrCss) {
    return this.driver.executeScript((sel) => Boolean(document.querySelector(sel)?.checked), asSelector(idOrCss));
  }

  async hasClass(idOrCss, className) {
    return this.driver.executeScript((sel, c) => document.querySelector(sel).classList.contains(c), asSelector(idOrCss), className);
  }

  // Whether the element is drawn at all (display, visibility, size).
  async isShown(idOrCss) {
    return this.driver.executeScript((sel) => {
      const element = document.querySelector(sel);
      if (!element) return false;
      const style = getComputedStyle(element);
      const box = element.getBoundingClientRect();
      return style.display !== 'none' && style.visibility !== 'hidden' && box.width > 0 && box.height > 0;
    }, asSelector(idOrCss));
  }

  // The sticky header would take a click meant for an element scrolled underneath it.
  async scrollToCentre(idOrCss) {
    await this.driver.executeScript((s) => document.querySelector(s)?.scrollIntoView({ block: 'center', inline: 'center' }), asSelector(idOrCss));
  }

  async click(idOrCss) {
    if (this.osInput) return this.#osClick(idOrCss);
    await this.scrollToCentre(idOrCss);
    await this.element(idOrCss).click();
  }

  // Selects all the field's text and types over it, like a user would; `confirm` then presses
  // Enter, which raises "change".
  async type(idOrCss, text, { confirm = false } = {}) {
    if (this.osInput) {
      // Real key events through xdotool lose keystrokes in this WebKit build, so typing is
      // replayed inside the page one character at a time, after a real click on the field.
      await this.#osClick(idOrCss);
      await this.driver.executeScript(typeInPage, asSelector(idOrCss), text, confirm);
      return;
    }
    await this.scrollToCentre(idOrCss);
    const field = this.element(idOrCss);
    await field.click();
    // Select the old text and delete it with a key press (WebKitWebDriver takes no Ctrl+A chord).
    const hadText = await this.driver.executeScript((el) => {
      el.focus();
      el.select();
      return el.value !== '';
    }, field);
    if (hadText) await field.sendKeys(Key.BACK_SPACE);
    if (text !== '') await field.sendKeys(text);
    if (confirm) await field.sendKeys(Key.ENTER);
  }

  // Confirms the field's text with Enter, which raises "change".
  async confirm(idOrCss) {
    if (this.osInput) return this.driver.executeScript(confirmInPage, asSelector(idOrCss));
    await this.element(idOrCss).sendKeys(Key.ENTER);
  }

  // Moves the keyboard focus on with Tab (leaving a field raises "change").
  async tab(idOrCss) {
    if (this.osInput) return this.#osKeys('Tab');
    await this.element(idOrCss).sendKeys(Key.TAB);
  }

  // Picks an option by value the way a user does (raises "input" and "change").
  async select(idOrCss, value) {
    await this.scrollToCentre(idOrCss);
    if (!this.osInput) await this.element(idOrCss).click();
    await this.driver.findElement(By.css(`${asSelector(idOrCss)} option[value="${value}"]`)).click();
    // Close a drop-down list the engine may have left open.
    await this.driver.executeScript('document.activeElement?.blur?.()');
  }

  async computedStyle(idOrCss, property, pseudo = null) {
    return this.driver.executeScript(
      (sel, prop, ps) => getComputedStyle(document.querySelector(sel), ps).getPropertyValue(prop).trim(),
      asSelector(idOrCss),
      property,
      pseudo,
    );
  }

  async cssVariable(name) {
    return this.driver.executeScript((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
  }

  async rect(idOrCss) {
    return this.driver.executeScript((sel) => {
      const box = document.querySelector(sel).getBoundingClientRect();
      return { x: box.x, y: box.y, width: box.width, height: box.height };
    }, asSelector(idOrCss));
  }

  async storage(key) {
    return this.driver.executeScript((k) => localStorage.getItem(k), key);
  }

  async rootAttribute(name) {
    return this.driver.executeScript((n) => document.documentElement.getAttribute(n), name);
  }

  // Runs `body` (the text of a function taking the module) on a module of the page, imported by
  // its path under the document (e.g. 'scripts/simulationState.js'): the app's own instance.
  async withModule(modulePath, body, ...args) {
    const result = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const [modulePath, body, args] = arguments;
       import(new URL(modulePath, document.baseURI).href)
         .then((m) => (0, eval)('(' + body + ')')(m, ...args))
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.stack || error) }));`,
      modulePath,
      typeof body === 'function' ? body.toString() : body,
      args,
    );
    if (!result.ok) throw new Error(result.error);
    return result.value;
  }

  // The chart's update and the table's text follow an edit one frame after the frame that shows
  // it: waits until neither is still waiting.
  async viewsSettled() {
    const result = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const base = document.baseURI;
       Promise.all([import(new URL('scripts/chartManager.js', base).href), import(new URL('scripts/dataTable.js', base).href)])
         .then(([chart, table]) => {
           const poll = () => (chart.chartUpdatePending() || table.tableWritePending() ? requestAnimationFrame(poll) : done(null));
           poll();
         }, (error) => done(String(error)));`,
    );
    if (result !== null) throw new Error(`views did not settle: ${result}`);
  }

  async settle(ms = 50) {
    await sleep(ms);
  }
}

// Runs inside the page: each character as one edit of the field's text and one "input" event.
// When the page's own handler rewrites the text, the next character is appended to the
// rewritten text, as it would be on screen.
function typeInPage(selector, text, confirm) {
  const field = document.querySelector(selector);
  field.focus();
  let typed = '';
  field.value = '';
  if (text === '') field.dispatchEvent(new Event('input', { bubbles: true }));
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

function confirmInPage(selector) {
  const field = document.querySelector(selector);
  field.dispatchEvent(new Event('change', { bubbles: true }));
  field.blur();
}

function asSelector(idOrCss) {
  return /^[A-Za-z][\w-]*$/.test(idOrCss) ? `#${idOrCss}` : idOrCss;
}
