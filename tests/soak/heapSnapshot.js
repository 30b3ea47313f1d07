// What the page's heap holds, from a Chromium session that is running (the randomised test with
// DOSIRIS_RANDOM_PROBE_EVERY, say): connects to the page through the browser's DevTools port,
// forces a garbage collection, takes a heap snapshot and prints the DOM objects no longer in the
// document with the chains of references that keep them, the DOM objects in the heap against
// those in the document, and the constructors with the most objects.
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

// What the document itself holds, to set against the DOM objects in the heap.
const inDocument = await send('Runtime.evaluate', {
  returnByValue: true,
  expression: `(() => {
    const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
    const kinds = {};
    for (let node = walker.currentNode; node; node = walker.nextNode()) kinds[node.nodeName] = (kinds[node.nodeName] ?? 0) + 1;
    return kinds;
  })()`,
});
const live = inDocument.result.value;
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
}
// Detached DOM objects (the snapshot's detachedness 2), and what holds them from outside their
// own detached trees: the holder's name and the edge's name, most frequent first.
const detachedness = at.detachedness;
const edgeWidth = snapshot.snapshot.meta.edge_fields.length;
const [edgeTypes] = snapshot.snapshot.meta.edge_types;
const nodeCount = snapshot.nodes.length / width;
const isDetached = (n) => detachedness !== undefined && snapshot.nodes[n * width + detachedness] === 2;
const nameOf = (n) => snapshot.strings[snapshot.nodes[n * width + at.name]];
const holders = new Map();
let detachedCount = 0;
for (let n = 0, edge = 0; n < nodeCount; n++) {
  const edges = snapshot.nodes[n * width + at.edge_count];
  if (isDetached(n)) detachedCount += 1;
  for (let k = 0; k < edges; k++, edge += edgeWidth) {
    const to = snapshot.edges[edge + 2] / width;
    if (!isDetached(to) || isDetached(n)) continue;
    const type = edgeTypes[snapshot.edges[edge]];
    if (type === 'weak') continue;
    const label = type === 'element' || type === 'hidden' ? `[${snapshot.edges[edge + 1]}]` : snapshot.strings[snapshot.edges[edge + 1]];
    const key = `${nameOf(n).slice(0, 60)} --${type}:${String(label).slice(0, 40)}--> ${nameOf(to)}`;
    holders.set(key, (holders.get(key) ?? 0) + 1);
  }
}
// The shortest chain of strong references from the snapshot's root to a few detached objects:
// what keeps them.
const firstEdge = new Uint32Array(nodeCount + 1);
for (let n = 0; n < nodeCount; n++) firstEdge[n + 1] = firstEdge[n] + snapshot.nodes[n * width + at.edge_count] * edgeWidth;
const via = new Int32Array(nodeCount).fill(-1);
const viaEdge = new Int32Array(nodeCount).fill(-1);
via[0] = 0;
const queue = [0];
for (let head = 0; head < queue.length; head++) {
  const n = queue[head];
  for (let edge = firstEdge[n]; edge < firstEdge[n + 1]; edge += edgeWidth) {
    if (edgeTypes[snapshot.edges[edge]] === 'weak') continue;
    const to = snapshot.edges[edge + 2] / width;
    if (via[to] !== -1) continue;
    via[to] = n;
    viaEdge[to] = edge;
    queue.push(to);
  }
}
const chains = new Map();
for (let n = 0; n < nodeCount; n++) {
  if (!isDetached(n) || via[n] === -1) continue;
  const steps = [];
  for (let m = n; m !== 0 && steps.length < 40; m = via[m]) {
    const edge = viaEdge[m];
    const type = edgeTypes[snapshot.edges[edge]];
    const label = type === 'element' || type === 'hidden' ? `[${snapshot.edges[edge + 1]}]` : snapshot.strings[snapshot.edges[edge + 1]];
    if (!isDetached(m)) steps.push(`${nameOf(m).slice(0, 50)} (${label})`);
  }
  // Keyed by the holders outside the detached tree, nearest first.
  const key = steps.slice(0, 8).join(' <- ');
  chains.set(key, (chains.get(key) ?? 0) + 1);
}
const rows = [...counts].sort((a, b) => b[1].count - a[1].count);
console.log(`heap: ${(total / 2 ** 20).toFixed(2)} MiB in objects`);
if (detachedness !== undefined) {
  console.log(`detached (by the snapshot's detachedness): ${detachedCount}; held from outside by:`);
  for (const [key, count] of [...holders].sort((a, b) => b[1] - a[1]).slice(0, TOP)) console.log(`  ${String(count).padStart(7)}  ${key}`);
}
console.log('chains from the root to detached objects (outside holders, nearest first):');
for (const [key, count] of [...chains].sort((a, b) => b[1] - a[1]).slice(0, 8)) console.log(`  ${String(count).padStart(7)}  ${key}`);
const nodeRows = rows.filter(([name]) => name === 'Text' || /^<\w+>$/.test(name)).slice(0, TOP);
console.log('DOM objects in the heap / in the document:');
for (const [name, { count }] of nodeRows) {
  const tag = name === 'Text' ? '#text' : name.slice(1, -1).toUpperCase();
  console.log(`  ${String(count).padStart(7)} / ${String(live[tag] ?? 0).padEnd(7)} ${name}`);
}
console.log('most objects:');
for (const [name, { count, size }] of rows.slice(0, TOP)) console.log(`  ${String(count).padStart(7)}  ${(size / 1024).toFixed(0).padStart(7)} KiB  ${name.slice(0, 80)}`);
