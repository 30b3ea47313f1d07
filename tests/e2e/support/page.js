// A small page object over the main window: tests speak in element ids and values, never in
// selectors or driver calls. `page.driver` stays available for anything not covered here.
const { By, Key } = await import('selenium-webdriver');

const BUILT_IN_VERSION = 'v1.00 • Dr Velmoray';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export { By, Key };

export class AppPage {
  constructor(session) {
    this.session = session;
    this.driver = session.driver;
    this.baseUrl = session.baseUrl;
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

  async click(idOrCss) {
    await this.element(idOrCss).click();
  }

  // Selects all the field's text and types over it, like a user would; `confirm` then leaves
  // the field with Tab, which raises "change".
  async type(idOrCss, text, { confirm = false } = {}) {
    const field = this.element(idOrCss);
    await field.click();
    await field.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.DELETE);
    if (text !== '') await field.sendKeys(text);
    if (confirm) await field.sendKeys(Key.TAB);
  }

  async confirm(idOrCss) {
    await this.element(idOrCss).sendKeys(Key.TAB);
  }

  // Picks an option by value the way a user does (raises "input" and "change").
  async select(idOrCss, value) {
    await this.element(idOrCss).click();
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

  async settle(ms = 50) {
    await sleep(ms);
  }
}

function asSelector(idOrCss) {
  return /^[A-Za-z][\w-]*$/.test(idOrCss) ? `#${idOrCss}` : idOrCss;
}
