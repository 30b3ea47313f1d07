// What the page's heap holds, from a Chromium session that is running (the randomised test with
// DOSIRIS_RANDOM_PROBE_EVERY, say): connects to the page through the browser's DevTools port,
// forces a garbage collection, takes a heap snapshot and prints the live DOM nodes, those no
// longer in the document ("Detached ..."), and the constructors with the most objects.
// Taken after 1,000 actions and again after a few thousand with the same seed, the two lists show
// what the page keeps adding.
// Usage: node --experimental-websocket tests/soak/heapSnapshot.js <chromium profile folder> [top]
//   (the folder is the --user-data-dir of the session's browser; it holds DevToolsActivePort)
import { readFileSync } from 'node:fs';
import path from 'node:path';

const [profile, topText] = process.argv.slice(2);
const TOP = Number.parseInt(topText ?? '', 10) || 15;
const port = readFileSync(path.join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0];
const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
const target = targets.find((t) => t.type === 'page' && /^https?:\/\/127\.0\.0\.1/.test(t.url)) ?? targets.find((t) => t.type === 'page');
if (!target) throw new Error('no page target');

const socket = new WebSocket(target.webSocketDebuggerUrl);
await new Promise((resolve, reject) => {
  socket.onopen = resolve;
  socket.onerror = reject;
});
let nextId = 1;
const waiting = new Map();
let chunks = [];
socket.onmessage = ({ data }) => {
  const message = JSON.parse(data);
  if (message.method === 'HeapProfiler.addHeapSnapshotChunk') chunks.push(message.params.chunk);
  else if (message.id && waiting.has(message.id)) {
    waiting.get(message.id)(message);
    waiting.delete(message.id);
  }
};
const send = (method, params = {}) =>
  new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, (message) => (message.error ? reject(new Error(`${method}: ${message.error.message}`)) : resolve(message.result)));
    socket.send(JSON.stringify({ id, method, params }));
  });

await send('HeapProfiler.enable');
await send('HeapProfiler.collectGarbage');
chunks = [];
await send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
socket.close();

const snapshot = JSON.parse(chunks.join(''));
const { node_fields: fields, node_types: [types] } = snapshot.snapshot.meta;
const width = fields.length;
const at = Object.fromEntries(fields.map((name, i) => [name, i]));
const counts = new Map();
let detached = 0;
let total = 0;
for (let i = 0; i < snapshot.nodes.length; i += width) {
  const type = types[snapshot.nodes[i + at.type]];
  if (type !== 'object' && type !== 'native' && type !== 'closure') continue;
  const name = snapshot.strings[snapshot.nodes[i + at.name]];
  const size = snapshot.nodes[i + at.self_size];
  const entry = counts.get(name) ?? { count: 0, size: 0 };
  entry.count += 1;
  entry.size += size;
  counts.set(name, entry);
  total += size;
  if (name.startsWith('Detached ')) detached += 1;
}
const rows = [...counts].sort((a, b) => b[1].count - a[1].count);
const detachedRows = rows.filter(([name]) => name.startsWith('Detached '));
console.log(`heap: ${(total / 2 ** 20).toFixed(2)} MiB in objects, ${detached} detached DOM objects`);
for (const [name, { count, size }] of detachedRows.slice(0, TOP)) console.log(`  ${String(count).padStart(7)}  ${(size / 1024).toFixed(0).padStart(7)} KiB  ${name}`);
console.log('most objects:');
for (const [name, { count, size }] of rows.slice(0, TOP)) console.log(`  ${String(count).padStart(7)}  ${(size / 1024).toFixed(0).padStart(7)} KiB  ${name.slice(0, 80)}`);
