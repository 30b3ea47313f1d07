// One engine session per test file: started before the file's first test, stopped after its
// last. Returns the file's page object, which works once the session is up (`page.session` is
// the engine session). Options:
//   sessionOptions  for Session.start (system language, download folder)
//   openFirst       true, or storage entries: open the document afresh once the session is up
//                   (otherwise the first start-up, on an empty profile, is waited for)
//   openEach        storage entries to open the document afresh with before each test
//   prepare(page)   awaited after that; a file's own preparation belongs here, since Node 20
//                   runs a file's top-level before hooks concurrently
import { before, beforeEach, after } from 'node:test';
import { Session } from './engines.js';
import { AppPage } from './page.js';

export const FRENCH_DARK = Object.freeze({ dosiris_lang: 'fr', dosiris_theme: 'dark' });

export function sessionPerFile({ sessionOptions, openFirst, openEach, prepare } = {}) {
  const page = new AppPage();
  before(async () => {
    page.attach(await Session.start(sessionOptions));
    if (openFirst) await page.open(openFirst === true ? {} : { storage: openFirst });
    else if (!openEach) await page.waitReady();
    await prepare?.(page);
  });
  if (openEach) beforeEach(() => page.open({ storage: openEach }));
  after(async () => {
    await page.session?.stop();
  });
  return page;
}

// The grid's fields by time-point index.
export const bolusField = (index) => `#timelineGrid input[data-idx="${index}"][data-field="bolusMg"]`;
export const rateField = (index) => `#timelineGrid input[data-idx="${index}"][data-field="perfRate"]`;
