// The colour probe: what a colour looks like once the engine has resolved and painted it, read
// in the page. Colours come back as 8-bit [r, g, b, a], comparable whatever notation the engine
// reports (oklch, oklab, rgb) and wherever they were set (a token, a class, the chart canvas).
//
// COLOUR_PROBE is page-side source; put it in front of a script that uses
//   rgbaOf(cssColour)             a colour text (var() allowed) as painted
//   shownRgba(element, property)  an element's computed colour property as painted
//   computedColour(cssColour)     the engine's computed text for a colour (e.g. "rgb(15, 23, 42)")
//   canvasPixel(canvas, x, y)     the pixel of a canvas at CSS pixel (x, y) from its top left
export const COLOUR_PROBE = `
  const colourCanvas = document.createElement('canvas');
  colourCanvas.width = colourCanvas.height = 1;
  const colourContext = colourCanvas.getContext('2d', { willReadFrequently: true });
  const paintedRgba = (computed) => {
    colourContext.clearRect(0, 0, 1, 1);
    colourContext.fillStyle = '#000';
    colourContext.fillStyle = computed;
    colourContext.fillRect(0, 0, 1, 1);
    return [...colourContext.getImageData(0, 0, 1, 1).data];
  };
  const computedColour = (colour) => {
    const probe = document.createElement('div');
    probe.style.color = colour;
    document.body.append(probe);
    const computed = getComputedStyle(probe).color;
    probe.remove();
    return computed;
  };
  const rgbaOf = (colour) => paintedRgba(computedColour(colour));
  const shownRgba = (element, property) => paintedRgba(getComputedStyle(element).getPropertyValue(property));
  const canvasPixel = (canvas, x, y) => {
    const scale = canvas.width / canvas.getBoundingClientRect().width;
    return [...canvas.getContext('2d').getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data];
  };
`;

// A page script body with the probe in scope.
export function withColourProbe(body) {
  return `${COLOUR_PROBE}\n${body}`;
}

// [r, g, b, a] of each colour text, as the page paints it.
export function paintedColours(driver, colours) {
  return driver.executeScript(withColourProbe('return arguments[0].map(rgbaOf);'), colours);
}

// The engine's computed text of each colour.
export function computedColours(driver, colours) {
  return driver.executeScript(withColourProbe('return arguments[0].map(computedColour);'), colours);
}

// The pixel the chart canvas shows at a CSS point of its own box.
export function chartPixel(driver, canvasId, x, y) {
  return driver.executeScript(withColourProbe('return canvasPixel(document.getElementById(arguments[0]), arguments[1], arguments[2]);'), canvasId, x, y);
}

// Equal within `tolerance` per channel (blending and colour-space rounding differ by a unit or two).
export function sameColour(actual, expected, tolerance = 2) {
  return actual.length === expected.length && actual.every((value, i) => Math.abs(value - expected[i]) <= tolerance);
}
