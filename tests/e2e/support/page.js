// A small page object over the main window: tests speak in element ids and values, never in
// selectors or driver calls. `page.driver` stays available for anything not covered here.
// Clicks and typing go through the shared engine-independent input (tests/support/input.js).
import { By, EngineInput, Key, asSelector } from '../../support/input.js';
import { waitUntil } from '../../support/wait.js';

export { By, Key };

export class AppPage {
  constructor(session = null) {
    if (session) this.attach(session);
  }

  attach(session) {
    this.session = session;
    this.driver = session.driver;
    this.baseUrl = session.baseUrl;
    this.input = new EngineInput(session.driver, session.engine);
  }

  // Loads the document afresh. `storage` ({ key: value }, null to remove) is written into the
  // page's localStorage first, so the next start-up reads it.
  async open({ storage } = {}) {
    if (storage) {
      // The storage is the origin's: the document already there serves to write it, and a
      // start-up more only when the window shows another one (a file, a blank page).
      if (!(await this.showsAppOrigin())) await this.driver.get(this.baseUrl);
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

  async showsAppOrigin() {
    const current = await this.driver.getCurrentUrl().catch(() => '');
    return current.startsWith(this.baseUrl);
  }

  async clearStorage() {
    await this.driver.executeScript('localStorage.clear()');
  }

  // The page marks its root element once start-up has run; the chart and the table then still
  // owe their first frame. The features loaded after that frame (calculator, target mode,
  // printing) are waited for too, so that a test can use one within a single script; their
  // first use while loading is the unit tests' (lateFeature.test.js).
  async waitReady(timeoutMs = 15000) {
    await this.waitFor(
      () =>
        this.driver.executeScript(
          "const root = document.documentElement; return root.dataset.appReady === 'true' && root.dataset.lateFeaturesReady === 'true'",
        ),
      'the end of start-up',
      timeoutMs,
    );
    await this.viewsSettled();
  }

  // Polls `condition` until it holds (WebDriver's own wait polls only every 200 ms).
  async waitFor(condition, message, timeoutMs = 10000) {
    return waitUntil(condition, { timeoutMs, message });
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
    await this.input.scrollToCentre(idOrCss);
  }

  click(idOrCss) {
    return this.input.click(idOrCss);
  }

  clickAt(x, y) {
    return this.input.clickAt(x, y);
  }

  // A drag with the primary button between two points of the viewport (CSS pixels).
  drag(from, to) {
    return this.input.drag(from, to);
  }

  // Replaces the field's text as a user would; `confirm` then presses Enter ("change").
  type(idOrCss, text, options) {
    return this.input.type(idOrCss, text, options);
  }

  // Real key presses replacing the field's text, in both engines (see EngineInput.typeKeys).
  typeKeys(idOrCss, text) {
    return this.input.typeKeys(idOrCss, text);
  }

  // Keystrokes after the field's current text; '\b' is a backspace.
  keys(idOrCss, text) {
    return this.input.keys(idOrCss, text);
  }

  // Confirms the field's text with Enter, which raises "change".
  confirm(idOrCss) {
    return this.input.confirm(idOrCss);
  }

  pressEscape(idOrCss) {
    return this.input.pressEscape(idOrCss);
  }

  // A real key press in the field, with Shift when asked: WebDriver's own key in Chromium; in
  // WebKit, whose driver sends no keys, an X key event on the virtual display, so that the
  // engine's own action (moving the caret) follows as for a user. Returns once the page has had
  // the key's keyup.
  async press(idOrCss, key, { shift = false } = {}) {
    const selector = asSelector(idOrCss);
    if (this.input.webDriverInput) {
      const named = { Enter: Key.ENTER, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT, Home: Key.HOME, End: Key.END };
      const code = named[key] ?? key;
      await this.element(selector).sendKeys(shift ? Key.chord(Key.SHIFT, code) : code);
      return;
    }
    await this.input.pressXKey(selector, key, { shift });
  }

  // A real key press wherever the focus is (Tab, Enter, ...), with Shift when asked.
  pressFocused(key, options) {
    return this.input.pressFocused(key, options);
  }

  // Real key presses typed into the focused field, without clicking it first.
  typeFocused(text) {
    return this.input.typeFocused(text);
  }

  // A paste of `text` into the field: the paste event carrying it, raised in the page in both
  // engines (WebKit's driver sends no keys, and the sessions set up no system clipboard). The
  // engine's own paste does not follow, so only what the page does with the event shows.
  async paste(idOrCss, text) {
    await this.driver.executeScript((sel, pasted) => {
      const field = document.querySelector(sel);
      field.focus();
      const data = new DataTransfer();
      data.setData('text/plain', pasted);
      field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, asSelector(idOrCss), text);
  }

  // Picks an option by value the way a user does (raises "input" and "change").
  select(idOrCss, value) {
    return this.input.select(idOrCss, value);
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
  // its path under the document (e.g. 'scripts/state/simulationState.js'): the app's own instance.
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

  // The chart's update, the dose strip, the table's text, the readouts and the grid's fields away
  // from the one typed in follow an edit one frame after the frame that shows it: waits until
  // none is still waiting. A page that stops drawing frames fails the wait after timeoutMs
  // instead of holding the driver.
  async viewsSettled(timeoutMs = 10000) {
    const result = await this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const timeoutMs = arguments[0];
       const base = document.baseURI;
       const views = ['scripts/views/chartManager.js', 'scripts/views/dataTable.js', 'scripts/views/readoutsView.js', 'scripts/views/doseStrip.js', 'scripts/views/grid/timelineGrid.js'];
       Promise.all(views.map((view) => import(new URL(view, base).href)))
         .then(([chart, table, readouts, strip, grid]) => {
           const watchdog = setTimeout(() => done('still pending after ' + timeoutMs + ' ms'), timeoutMs);
           const poll = () => {
             if (chart.chartUpdatePending() || table.tableWritePending() || readouts.readoutsPending() || strip.doseStripPending() || grid.gridRestylePending()) return requestAnimationFrame(poll);
             clearTimeout(watchdog);
             done(null);
           };
           poll();
         }, (error) => done(String(error)));`,
      timeoutMs,
    );
    if (result !== null) throw new Error(`views did not settle: ${result}`);
  }

  // Until the page has drawn `count` more frames (at most timeoutMs: a page that draws none
  // answers false).
  async nextFrames(count = 2, timeoutMs = 2000) {
    return this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       let left = arguments[0];
       const watchdog = setTimeout(() => done(false), arguments[1]);
       const frame = () => (--left > 0 ? requestAnimationFrame(frame) : (clearTimeout(watchdog), done(true)));
       requestAnimationFrame(frame);`,
      count,
      timeoutMs,
    );
  }

  // Until no CSS transition or animation of the element (or of the document) is still running.
  async animationsDone(idOrCss = null, timeoutMs = 5000) {
    await this.waitFor(
      () => this.driver.executeScript(
        (sel) => (sel ? document.querySelector(sel) : document).getAnimations({ subtree: true }).every((a) => a.playState !== 'running'),
        idOrCss === null ? null : asSelector(idOrCss),
      ),
      `the transitions of ${idOrCss ?? 'the document'} to end`,
      timeoutMs,
    );
  }

  // Until the chart has no update animation running (Chart.js draws an update over ~1 s).
  async chartAnimationDone(canvasId = 'pkChart', timeoutMs = 5000) {
    await this.waitFor(
      () => this.driver.executeScript((id) => !Chart.animator.running(Chart.getChart(id)), canvasId),
      'the chart animation to end',
      timeoutMs,
    );
  }
}

