// The real app as a process: start failures, its window, page load, close, persistence and
// navigation refusal. Runs under Xvfb (xvfb-run -a); the no-display case removes the display.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { SHIPPED_BINARY, consoleLines, scriptResult, startApp } from '../support/appScript.js';
import { descendants, isAlive } from '../support/processTree.js';
import { profilesForFile } from '../support/profile.js';
import { becomesTrue } from '../support/wait.js';
import {
  closeWindowLikeWindowManager, findWindow, windowGeometry, windowProperty, xdotool,
} from './support/windows.js';

const profile = profilesForFile('dosiris-desktop-');

// Page console lines come out as "url:line:col: CONSOLE <source> <level> <message>".
const consoleError = /CONSOLE \S+ ERROR/;

test('without any display the app reports a setup failure and ends with status 101', async () => {
  const { env } = profile();
  const host = startApp({ binary: SHIPPED_BINARY, env: { ...env, DISPLAY: '', WAYLAND_DISPLAY: '' } });
  const { code } = await host.exit;
  assert.equal(code, 101);
  assert.match(host.stderr.join('\n'), /^Failed to setup app: \S/);
});

test('the shipped app opens "Dosiris" at 1280 x 800 with the desktop identity, and a window-manager close ends it with status 0 and no WebKit process left', async () => {
  const { env } = profile();
  const host = startApp({ binary: SHIPPED_BINARY, env });
  try {
    const id = await findWindow(host.pid);
    assert.deepEqual(await windowGeometry(id), { width: 1280, height: 800 });
    assert.match(await windowProperty(id, 'WM_CLASS'), /= "com\.dosiris\.desktop", "com\.dosiris\.desktop"$/);
    assert.match(await windowProperty(id, '_NET_WM_ICON'), /Icon \(\d+ x \d+\)/);

    // Let WebKit start its processes, then note them.
    let children = [];
    await becomesTrue(() => (children = descendants(host.pid)).length >= 2, { timeoutMs: 10000, intervalMs: 100 });
    assert.ok(children.length > 0, 'the web view runs in child processes');

    // Timed from the moment the message is on the display (the helper's own start-up, slow on
    // a loaded machine, is not the app's).
    await closeWindowLikeWindowManager(id);
    const asked = Date.now();
    assert.ok(await becomesTrue(() => host.exited, { timeoutMs: 2000 }), 'the process ended within 2 s of the close');
    const ended = await host.exit;
    assert.equal(ended.code, 0);
    assert.ok(host.exitedAt - asked <= 2000);
    // They end when their connection to the app closes; give a loaded machine a moment.
    await becomesTrue(() => !children.some(isAlive), { timeoutMs: 5000, intervalMs: 100 });
    assert.deepEqual(children.filter(isAlive), [], 'no WebKit process outlives the app');
  } finally {
    host.kill('SIGKILL');
  }
});

test('SIGTERM closes the window cleanly: status 0', async () => {
  const { env } = profile();
  const host = startApp({ binary: SHIPPED_BINARY, env });
  try {
    await findWindow(host.pid);
    host.kill('SIGTERM');
    const { code, signal } = await host.exit;
    assert.equal(signal, null);
    assert.equal(code, 0);
  } finally {
    host.kill('SIGKILL');
  }
});

test('the front end loads from the private origin with no console error', async () => {
  const { env } = profile();
  const script = `
    await until(() => document.readyState === 'complete', 'the load event');
    await untilAppReady();
    return { href: location.href, ready: document.readyState, title: document.title,
             secure: isSecureContext, styled: document.styleSheets.length };`;
  const host = startApp({ env, script });
  try {
    const page = await scriptResult(host);
    assert.equal(page.href, 'dosiris://localhost/index.html');
    assert.equal(page.ready, 'complete');
    assert.equal(page.secure, true);
    assert.ok(page.title.startsWith('Dosiris'), page.title);
    assert.ok(page.styled >= 2, 'both style sheets applied');
    assert.deepEqual(consoleLines(host, consoleError), []);
  } finally {
    host.kill();
    await host.exit;
  }
});

test('a value stored by the page is found again at the next start with the same profile', async () => {
  const { env } = profile();
  const other = profile();
  const runScript = async (environment, script) => {
    const host = startApp({ env: environment, script });
    try {
      return await scriptResult(host);
    } finally {
      host.kill();
      const { code } = await host.exit;
      assert.equal(code, 0, 'a clean stop, so storage is flushed the normal way');
    }
  };
  await runScript(env, `localStorage.setItem('dosiris_test_key', 'kept 42'); return true;`);
  assert.equal(await runScript(env, `return localStorage.getItem('dosiris_test_key');`), 'kept 42');
  assert.equal(await runScript(other.env, `return localStorage.getItem('dosiris_test_key');`), null);
});

test('navigations away from the app are refused and the app stays', async () => {
  const { env } = profile();
  const targets = ['file:///etc/hostname', 'https://example.com/', 'about:blank', 'dosiris://elsewhere/index.html',
    'data:text/html,<p>replaced</p>'];
  const script = `
    const seen = [];
    // The host decides navigation requests in the order the page makes them: once a frame of
    // the app requested after the navigation has loaded, the navigation has been decided. One
    // the host lets through (data:, which WebKit itself then refuses) first asks the page to
    // unload and cancels that frame: a new one is requested then.
    const decided = () => new Promise((resolve) => {
      let done = false;
      let frame = null;
      const probe = () => requestAnimationFrame(() => requestAnimationFrame(() => {
        if (done) return;
        frame?.remove();
        frame = document.createElement('iframe');
        frame.onload = () => {
          done = true;
          frame.remove();
          removeEventListener('beforeunload', probe);
          resolve();
        };
        frame.src = 'css/input.css?' + Math.random();
        document.body.append(frame);
      }));
      addEventListener('beforeunload', probe);
      probe();
    });
    for (const target of ${JSON.stringify(targets)}) {
      location.href = target;
      await decided();
      seen.push(location.href);
    }
    window.open('file:///etc/hostname');
    await decided();
    return seen;`;
  const host = startApp({ env, script });
  try {
    const seen = await scriptResult(host);
    assert.deepEqual(seen, targets.map(() => 'dosiris://localhost/index.html'));
    // window.open made no second window.
    await findWindow(host.pid);
  } finally {
    host.kill();
    await host.exit;
  }
});

test('Ctrl + wheel never reaches the page (no zoom), a plain wheel does', async () => {
  const { env } = profile();
  const script = `
    const seen = { plain: 0, ctrl: 0 };
    addEventListener('wheel', (event) => { seen[event.ctrlKey ? 'ctrl' : 'plain'] += 1; }, { capture: true });
    console.log('wheel-listener-ready');
    // The plain wheel clicks are sent after the Ctrl ones: once they are here, so is all the rest.
    await until(() => seen.plain > 0, 'the plain wheel clicks');
    return { ...seen, zoom: devicePixelRatio };`;
  const host = startApp({ env, script });
  try {
    const id = await findWindow(host.pid);
    await host.waitForLine(/CONSOLE .*wheel-listener-ready/, 30000);
    await xdotool('mousemove', '--window', id, '640', '400');
    await xdotool('keydown', 'ctrl');
    await xdotool('click', '--repeat', '3', '4');
    await xdotool('keyup', 'ctrl');
    await xdotool('click', '--repeat', '2', '5');
    const seen = await scriptResult(host);
    assert.equal(seen.ctrl, 0);
    assert.ok(seen.plain > 0, 'plain wheel events still scroll the page');
    assert.equal(seen.zoom, 1);
  } finally {
    host.kill();
    await host.exit;
  }
});
