// One engine session per test file: started before the file's first test, stopped after its
// last. `started` receives { session, page } once the session is up and is awaited, so a file's
// own preparation belongs in it (Node 20 runs a file's top-level before hooks concurrently).
import { before, after } from 'node:test';
import { Session } from './engines.js';
import { AppPage } from './page.js';

export function sessionPerFile(started, { sessionOptions, pageOptions } = {}) {
  let session;
  before(async () => {
    session = await Session.start(sessionOptions);
    await started({ session, page: new AppPage(session, pageOptions) });
  });
  after(async () => {
    await session?.stop();
  });
}
