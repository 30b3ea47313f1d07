// User input for the export and calculator suites: the engine's own simulated input where it
// has it; where it answers "unsupported operation" (the WebKitGTK 6.0 build of Debian has no
// WebDriver input simulation), the same steps as DOM events raised inside the page.
const { Key } = await import('selenium-webdriver');

let simulated = false;

function unsupported(error) {
  return error?.name === 'UnsupportedOperationError';
}

async function realOrSimulated(real, simulate) {
  if (!simulated) {
    try {
      return await real();
    } catch (error) {
      if (!unsupported(error)) throw error;
      simulated = true;
    }
  }
  return simulate();
}

export function usesSimulatedInput() {
  return simulated;
}

function selector(idOrCss) {
  return /^[A-Za-z][\w-]*$/.test(idOrCss) ? `#${idOrCss}` : idOrCss;
}

// Fails, as a real click would, when the element is not drawn.
function domClick(sel) {
  const element = document.querySelector(sel);
  const box = element.getBoundingClientRect();
  if (getComputedStyle(element).display === 'none' || box.width === 0) throw new Error(`${sel} is not interactable`);
  if (typeof element.focus === 'function') element.focus();
  element.click();
}

// The sticky header bar would take a click meant for a field scrolled underneath it.
async function bringIntoView(page, idOrCss) {
  await page.driver.executeScript("document.querySelector(arguments[0])?.scrollIntoView({ block: 'center' })", selector(idOrCss));
}

export async function click(page, idOrCss) {
  await bringIntoView(page, idOrCss);
  await realOrSimulated(
    () => page.click(idOrCss),
    () => page.driver.executeScript(`(${domClick})(arguments[0])`, selector(idOrCss)),
  );
}

// Replaces the field's text as a user would; `confirm` then leaves the field ("change").
export async function type(page, idOrCss, text, { confirm = false } = {}) {
  await bringIntoView(page, idOrCss);
  await realOrSimulated(
    () => page.type(idOrCss, text, { confirm }),
    () =>
      page.driver.executeScript(
        `const [sel, text, confirm] = arguments;
         const field = document.querySelector(sel);
         if (getComputedStyle(field).display === 'none' || field.getBoundingClientRect().width === 0) throw new Error(sel + ' is not interactable');
         field.focus();
         field.value = text;
         field.dispatchEvent(new Event('input', { bubbles: true }));
         if (confirm) { field.dispatchEvent(new Event('change', { bubbles: true })); field.blur(); }`,
        selector(idOrCss),
        text,
        confirm,
      ),
  );
}

// A click at a point of the viewport, on whatever is drawn there.
export async function clickAt(page, x, y) {
  const point = { x: Math.round(x), y: Math.round(y) };
  await realOrSimulated(
    () => page.driver.actions({ async: true }).move({ ...point, origin: 'viewport' }).click().perform(),
    () =>
      page.driver.executeScript(
        `const [x, y] = arguments;
         const target = document.elementFromPoint(x, y);
         for (const type of ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click']) {
           const Kind = type.startsWith('pointer') ? PointerEvent : MouseEvent;
           target.dispatchEvent(new Kind(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, view: window }));
         }`,
        point.x,
        point.y,
      ),
  );
}

export async function pressEscape(page, idOrCss) {
  await realOrSimulated(
    () => page.element(idOrCss).sendKeys(Key.ESCAPE),
    () =>
      page.driver.executeScript(
        `const field = document.querySelector(arguments[0]);
         field.focus();
         for (const type of ['keydown', 'keyup']) field.dispatchEvent(new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }));`,
        selector(idOrCss),
      ),
  );
}
