// A child process whose output is kept line by line: its address, a test script's result, page
// console lines, timing marks. Shared by the end-to-end, desktop and benchmark suites.
import { spawn } from 'node:child_process';
import { waitUntil } from './wait.js';

export class OutputProcess {
  // group: the child leads its own process group, and stop() ends the whole group (a WebDriver
  // server takes the browser it started with it).
  constructor(command, args = [], { env = process.env, group = false } = {}) {
    this.command = command;
    this.group = group;
    this.lines = [];
    this.stdout = [];
    this.stderr = [];
    this.exited = false;
    this.status = undefined;
    this.signal = undefined;
    this.listeners = [];
    this.child = spawn(command, args, { env, detached: group, stdio: ['ignore', 'pipe', 'pipe'] });
    this.pid = this.child.pid;
    this.exit = new Promise((resolve) => {
      const ended = (code, signal) => {
        if (this.exited) return;
        Object.assign(this, { exited: true, status: code, signal, exitedAt: Date.now() });
        resolve({ code, signal });
      };
      this.child.on('exit', ended);
      this.child.on('error', (error) => {
        this.#add(this.stderr, `spawn error: ${error.message}`);
        ended(null, null);
      });
    });
    for (const [stream, own] of [[this.child.stdout, this.stdout], [this.child.stderr, this.stderr]]) {
      let pending = '';
      stream.setEncoding('utf8');
      stream.on('data', (chunk) => {
        pending += chunk;
        const parts = pending.split('\n');
        pending = parts.pop();
        for (const line of parts) this.#add(own, line);
      });
      stream.on('end', () => {
        if (pending) this.#add(own, pending);
      });
    }
  }

  #add(own, line) {
    own.push(line);
    this.lines.push(line);
    for (const listener of this.listeners) listener(line);
  }

  // Calls `listener` with every line from now on.
  onLine(listener) {
    this.listeners.push(listener);
  }

  output() {
    return `${this.command} (${this.exited ? `ended: ${this.status ?? this.signal}` : 'running'}):\n${this.lines.join('\n')}`;
  }

  // The first line (stdout or stderr) that matches; fails early once the process has ended.
  async waitForLine(pattern, timeoutMs = 20000) {
    let line;
    await waitUntil(() => {
      line = this.lines.find((l) => pattern.test(l));
      if (!line && this.exited) throw new Error(`no line matching ${pattern} before the end of ${this.output()}`);
      return line !== undefined;
    }, { timeoutMs, message: () => `a line matching ${pattern} from ${this.output()}` });
    return line;
  }

  kill(signal = 'SIGTERM') {
    if (this.exited) return;
    try {
      if (this.group) process.kill(-this.pid, signal);
      else this.child.kill(signal);
    } catch {
      // already gone
    }
  }

  // SIGTERM, then SIGKILL if the process has not ended within graceMs; resolves once it has.
  async stop({ graceMs = 5000 } = {}) {
    for (const signal of ['SIGTERM', 'SIGKILL']) {
      if (this.exited) break;
      this.kill(signal);
      try {
        await waitUntil(() => this.exited, { timeoutMs: graceMs, message: `${this.command} to end after ${signal}` });
      } catch {
        // SIGKILL next
      }
    }
    return this.exit;
  }
}

export function startProcess(command, args, options) {
  return new OutputProcess(command, args, options);
}
