// The real app as a process: start failures, its window, page load, close, persistence and
// navigation refusal. Runs under Xvfb (xvfb-run -a); the no-display case removes the display.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { rmSync } from 'node:fs';
import {
  AUTOMATION, SHIPPED, closeWindowLikeWindowManager, descendants, findWindow, isAlive,
  scratchProfile, sleep, startHost, windowGeometry, windowProperty,
} from './support/hostProcess.js';

const profiles = [];
function profile() {
  const p = scratchProfile();
  profiles.push(p.dir);
  return p;
}
test.after(() => { for (const dir of profiles) rmSync(dir, { recursive: true, force: true }); });

// Page console lines come out as "url:line:col: CONSOLE <source> <level> <message>".
const consoleError = /CONSOLE \S+ ERROR/;

test('without any display the app reports a setup failure and ends with status 101', async () => {
  const { env } = profile();
  const host = startHost(SHIPPED, { env: { ...env, DISPLAY: '', WAYLAND_DISPLAY: '' } });
  const { code } = await host.exit;
  assert.equal(code, 101);
  assert.match(host.stderr.join('\n'), /^Failed to setup app: \S/);
});

test('the shipped app opens "Dosiris" at 1280 x 800 with the desktop identity, and a window-manager close ends it with status 0 and no WebKit process left', async () => {
  const { env } = profile();
  const host = startHost(SHIPPED, { env });
  try {
    const id = await findWindow(host.child.pid);
    assert.deepEqual(await windowGeometry(id), { width: 1280, height: 800 });
    assert.match(await windowProperty(id, 'WM_CLASS'), /= "com\.dosiris\.desktop", "com\.dosiris\.desktop"$/);
    assert.match(await windowProperty(id, '_NET_WM_ICON'), /Icon \(\d+ x \d+\)/);

    // Let WebKit start its processes, then note them.
    let children = [];
    for (let i = 0; i < 100 && children.length < 2; i++) {
      await sleep(100);
      children = descendants(host.child.pid);
    }
    assert.ok(children.length > 0, 'the web view runs in child processes');

    // Timed from the moment the message is on the display (the helper's own start-up, slow on
    // a loaded machine, is not the app's).
    await closeWindowLikeWindowManager(id);
    const asked = Date.now();
    const ended = await Promise.race([host.exit, sleep(2000).then(() => null)]);
    assert.ok(ended, 'the process ended within 2 s of the close');
    assert.equal(ended.code, 0);
    assert.ok(host.exitedAt - asked <= 2000);
    // They end when their connection to the app closes; give a loaded machine a moment.
    for (let i = 0; i < 50 && children.some(isAlive); i++) await sleep(100);
    assert.deepEqual(children.filter(isAlive), [], 'no WebKit process outlives the app');
  } finally {
    host.kill('SIGKILL');
  }
});

test('SIGTERM closes the window cleanly: status 0', async () => {
  const { env } = profile();
  const host = startHost(SHIPPED, { env });
  try {
    await findWindow(host.child.pid);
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
    for (let i = 0; i < 200 && document.readyState !== 'complete'; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await new Promise((resolve) => setTimeout(resolve, 1500)); // let start-up finish
    return { href: location.href, ready: document.readyState, title: document.title,
             secure: isSecureContext, styled: document.styleSheets.length };`;
  const host = startHost(AUTOMATION, { env: { ...env, DOSIRIS_TEST_SCRIPT: script } });
  try {
    const page = await host.scriptResult(30000);
    assert.equal(page.href, 'dosiris://localhost/index.html');
    assert.equal(page.ready, 'complete');
    assert.equal(page.secure, true);
    assert.ok(page.title.startsWith('Dosiris'), page.title);
    assert.ok(page.styled >= 2, 'both style sheets applied');
    const errors = [...host.stdout, ...host.stderr].filter((l) => consoleError.test(l));
    assert.deepEqual(errors, []);
  } finally {
    host.kill();
    await host.exit;
  }
});

test('a value stored by the page is found again at the next start with the same profile', async () => {
  const { env } = profile();
  const other = profile();
  const runScript = async (environment, script) => {
    const host = startHost(AUTOMATION, { env: { ...environment, DOSIRIS_TEST_SCRIPT: script } });
    try {
      return await host.scriptResult(30000);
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
    for (const target of ${JSON.stringify(targets)}) {
      location.href = target;
      await new Promise((resolve) => setTimeout(resolve, 700));
      seen.push(location.href);
    }
    window.open('file:///etc/hostname');
    await new Promise((resolve) => setTimeout(resolve, 500));
    return seen;`;
  const host = startHost(AUTOMATION, { env: { ...env, DOSIRIS_TEST_SCRIPT: script } });
  try {
    const seen = await host.scriptResult(30000);
    assert.deepEqual(seen, targets.map(() => 'dosiris://localhost/index.html'));
    // window.open made no second window.
    await findWindow(host.child.pid);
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
    await new Promise((resolve) => setTimeout(resolve, 6000));
    return { ...seen, zoom: devicePixelRatio };`;
  const host = startHost(AUTOMATION, { env: { ...env, DOSIRIS_TEST_SCRIPT: script } });
  try {
    const id = await findWindow(host.child.pid);
    await host.waitForLine(/CONSOLE .*wheel-listener-ready/, 30000);
    const xdotool = (...args) => new Promise((resolve, reject) => {
      execFile('xdotool', args, (error) => (error ? reject(error) : resolve()));
    });
    await xdotool('mousemove', '--window', id, '640', '400');
    await xdotool('keydown', 'ctrl');
    await xdotool('click', '--repeat', '3', '4');
    await xdotool('keyup', 'ctrl');
    await xdotool('click', '--repeat', '2', '5');
    const seen = await host.scriptResult(30000);
    assert.equal(seen.ctrl, 0);
    assert.ok(seen.plain > 0, 'plain wheel events still scroll the page');
    assert.equal(seen.zoom, 1);
  } finally {
    host.kill();
    await host.exit;
  }
});
