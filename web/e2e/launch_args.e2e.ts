// Launch arguments reach the page: the first launch's through cli_args, a
// later launch's through the cli-args event of the running instance.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend, type Backend } from './harness';

const executable = join(process.env.BM_BUILD_DIR ?? resolve(__dirname, '../../build'), 'src', 'brindlemoss');

/** The environment the back end runs with (the harness's fresh home). */
function envOf(backend: Backend): Record<string, string> {
  const home = backend.home;
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_RUNTIME_DIR: join(home, 'run'),
  };
}

async function invoke(backend: Backend, command: string, args: unknown = {}): Promise<unknown> {
  const res = await fetch(`${backend.baseUrl}/__bm/invoke/${command}`, {
    method: 'POST',
    headers: { 'X-BM-Token': backend.token, 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  return res.json();
}

/** Listens to the event stream; `next(name)` resolves with the payload of the next such event. */
async function listen(backend: Backend) {
  const abort = new AbortController();
  const res = await fetch(`${backend.baseUrl}/__bm/events`, {
    headers: { 'X-BM-Token': backend.token },
    signal: abort.signal,
  });
  const reader = res.body!.getReader();
  const decoder = new TextDecoder();
  let buffered = '';
  const read = async () => {
    const { value, done } = await reader.read();
    if (done) throw new Error('event stream ended');
    buffered += decoder.decode(value, { stream: true });
  };
  while (!buffered.includes(': connected')) await read();
  return {
    async next(name: string): Promise<unknown> {
      for (;;) {
        const lines = buffered.split('\n\n');
        buffered = lines.pop() ?? '';
        for (const chunk of lines) {
          if (!chunk.startsWith('data: ')) continue;
          const message = JSON.parse(chunk.slice(6));
          if (message.event === name) return message.payload;
        }
        await read();
      }
    },
    close: () => abort.abort(),
  };
}

function launchAgain(backend: Backend, args: string[]): Promise<number | null> {
  const child = spawn(executable, args, { env: { ...process.env, ...envOf(backend) }, stdio: 'ignore' });
  return new Promise((done) => child.once('exit', (code) => done(code)));
}

describe('launch arguments', () => {
  let backend: Backend;
  let folder: string;
  beforeAll(async () => {
    folder = mkdtempSync(join(tmpdir(), 'bm-launch-'));
    writeFileSync(join(folder, 'note.txt'), 'x');
    backend = await startBackend({ args: [`/l=${join(folder, 'note.txt')}`, '/m=2'] });
  });
  afterAll(async () => {
    await backend?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  it('answers the first launch through cli_args', async () => {
    expect(await invoke(backend, 'cli_args')).toEqual({
      ok: {
        left: folder,
        leftCursor: 'note.txt',
        right: null,
        rightCursor: null,
        active: null,
        byActive: false,
        asTab: false,
        view: null,
        theme: 'dark',
        project: null,
        any: true,
      },
    });
  });

  it('hands a later launch to the running instance as cli-args', async () => {
    await invoke(backend, encodeURIComponent('plugin:window|minimize'));
    expect(await invoke(backend, encodeURIComponent('plugin:window|is_minimized'))).toEqual({ ok: true });
    const events = await listen(backend);
    try {
      expect(await launchAgain(backend, [`/l=${folder}`, '/t'])).toBe(0);
      const request = (await events.next('cli-args')) as Record<string, unknown>;
      expect(request).toMatchObject({ left: folder, leftCursor: null, asTab: true, any: true });
      expect(await invoke(backend, encodeURIComponent('plugin:window|is_minimized'))).toEqual({ ok: false });
    } finally {
      events.close();
    }
  });
});
