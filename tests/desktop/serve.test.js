// <build>/dosiris-serve: the loopback server of the embedded files used by Chromium tests.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { buildFile } from '../support/buildDir.js';
import { startProcess } from '../support/childProcess.js';
import { waitUntil } from '../support/wait.js';

const dist = buildFile('frontend-dist');
let server;
let baseUrl;

test.before(async () => {
  server = startProcess(buildFile('dosiris-serve'));
  baseUrl = await waitUntil(() => {
    if (server.exited) throw new Error(`dosiris-serve ended: ${server.output()}`);
    return server.stdout[0];
  }, { timeoutMs: 15000, message: 'the first line of dosiris-serve' });
});
test.after(() => server?.stop());

// Raw request: the path goes out exactly as written (fetch would normalise "..").
function get(rawPath) {
  const { hostname, port } = new URL(baseUrl);
  return new Promise((resolve, reject) => {
    http.get({ hostname, port, path: rawPath }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'], body: Buffer.concat(chunks), csp: response.headers['content-security-policy'] }));
    }).on('error', reject);
  });
}

test('the first line is the loopback address with a port', () => {
  assert.match(baseUrl, /^http:\/\/127\.0\.0\.1:\d+\/$/);
});

test('paths are answered from the embedded files with their types', async () => {
  const index = readFileSync(path.join(dist, 'index.html'));
  const cases = [
    ['/', 'index.html', 'text/html'],
    ['/index', 'index.html', 'text/html'],
    ['/css/', 'index.html', 'text/html'],
    ['/locales/de.json', 'index.html', 'text/html'],
    ['/locales/en.json', 'locales/en.json', 'application/json'],
    ['/locales/%65n.json', 'locales/en.json', 'application/json'],
    ['/locales/%2565n.json', 'index.html', 'text/html'], // decoded once, not twice
    ['/vendor/chart.umd.js?v=1', 'vendor/chart.umd.js', 'text/javascript'],
    ['/css/tailwind.css', 'css/tailwind.css', 'text/css'],
    ['/../../etc/passwd', 'index.html', 'text/html'],
    ['/..%2f..%2fetc%2fpasswd', 'index.html', 'text/html'],
  ];
  for (const [request, file, type] of cases) {
    const response = await get(request);
    assert.equal(response.status, 200, request);
    assert.equal(response.type, type, request);
    assert.equal(response.csp, undefined, request);
    const expected = file === 'index.html' ? index : readFileSync(path.join(dist, file));
    assert.ok(response.body.equals(expected), `${request} → ${file}`);
  }
});

test('SIGTERM stops the server', async () => {
  server.kill('SIGTERM');
  const { code, signal } = await server.exit;
  assert.ok(code === 0 || signal === 'SIGTERM', `code ${code}, signal ${signal}`);
});
