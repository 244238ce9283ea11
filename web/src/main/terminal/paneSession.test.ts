import { describe, expect, it } from 'vitest';
import { type Emulator, type SessionApi, createPaneSession } from './paneSession';

type Handler = (p: { id: number; data?: string }) => void;

function harness(opts: { open?: () => Promise<{ shell?: string } | null>; home?: string } = {}) {
  const calls: string[] = [];
  const handlers = new Map<string, Handler>();
  const written: string[] = [];
  const em: Emulator = {
    cols: 80,
    rows: 24,
    write: (d) => void written.push(d),
    fit: () => void calls.push('fit'),
    focus: () => void calls.push('focus'),
    dispose: () => void calls.push('dispose'),
  };
  const api: SessionApi = {
    termOpen: (id, dir, _shell, cols, rows) => (calls.push(`open ${id} ${dir} ${cols}x${rows}`), opts.open?.() ?? Promise.resolve({ shell: 'bash' })),
    termWrite: (id, data) => (calls.push(`write ${id} ${JSON.stringify(data)}`), Promise.reject('gone')),
    termResize: (id, cols, rows) => (calls.push(`resize ${id} ${cols}x${rows}`), Promise.resolve(null)),
    termKill: (id) => (calls.push(`kill ${id}`), Promise.reject('gone')),
    homeDir: () => Promise.resolve(opts.home ?? '/home/u'),
    listen: (name, h) => {
      calls.push(`listen ${name}`);
      handlers.set(name, h);
      return Promise.resolve(() => void calls.push(`unlisten ${name}`));
    },
  };
  const events = { exited: 0, failed: [] as unknown[] };
  const s = createPaneSession(7, em, api, { exited: () => void events.exited++, failed: (e) => void events.failed.push(e) });
  return { s, calls, handlers, written, events };
}

describe('a terminal session', () => {
  it('subscribes before it opens, then focuses; output of other sessions is not shown', async () => {
    const h = harness();
    await h.s.start('/work');
    expect(h.calls).toEqual(['listen term-data', 'listen term-exit', 'open 7 /work 80x24', 'focus']);
    h.handlers.get('term-data')!({ id: 8, data: 'other' });
    h.handlers.get('term-data')!({ id: 7, data: 'mine' });
    expect(h.written).toEqual(['mine']);
    h.handlers.get('term-exit')!({ id: 8 });
    h.handlers.get('term-exit')!({ id: 7 });
    expect(h.events.exited).toBe(1);
  });

  it('starts in the home folder when the panel has none, and reports a failed start', async () => {
    const h = harness({ open: () => Promise.reject('셸 실행 실패: No such file or directory (os error 2)') });
    await h.s.start('');
    expect(h.calls).toContain('open 7 /home/u 80x24');
    expect(h.events.failed).toEqual(['셸 실행 실패: No such file or directory (os error 2)']);
  });

  it('types quoted folders, refuses control characters, and ignores write failures', async () => {
    const h = harness();
    await h.s.start('/work');
    expect(h.s.cd(`/w/it's`)).toBe('typed');
    expect(h.s.cd('/w/a\nb')).toBe('folder');
    expect(h.calls.filter((c) => c.startsWith('write'))).toEqual([`write 7 "cd -- '/w/it'\\\\''s'\\r"`]);
  });

  it.each([
    ['fish', String.raw`cd -- '/w/it\'s'` + '\r'],
    ['zsh', `cd -- '/w/it'\\''s'\r`],
  ])('quotes for %s, the shell that runs', async (shell, line) => {
    const h = harness({ open: () => Promise.resolve({ shell }) });
    await h.s.start('/work');
    expect(h.s.cd(`/w/it's`)).toBe('typed');
    expect(h.calls.filter((c) => c.startsWith('write'))).toEqual([`write 7 ${JSON.stringify(line)}`]);
  });

  it.each([['tcsh'], ['nu'], ['']])('types nothing into a shell whose quoting is not known (%j)', async (shell) => {
    const h = harness({ open: () => Promise.resolve({ shell }) });
    await h.s.start('/work');
    expect(h.s.shell()).toBe(shell);
    expect(h.s.cd('/w/plain')).toBe('shell');
    expect(h.calls.some((c) => c.startsWith('write'))).toBe(false);
  });

  it('keeps keys typed before the shell runs and sends them once it does, in order', async () => {
    let opened!: () => void;
    const h = harness({ open: () => new Promise((done) => (opened = () => done({ shell: 'sh' }))) });
    const started = h.s.start('/work');
    h.s.type('l');
    await Promise.resolve();
    h.s.type('s\r');
    await new Promise((done) => setTimeout(done, 0));
    expect(h.calls.some((c) => c.startsWith('write'))).toBe(false);
    opened();
    await started;
    h.s.type('x');
    h.s.type('y');
    // Each write waits for the one before it; what was typed meanwhile goes out together.
    await new Promise((done) => setTimeout(done, 0));
    expect(h.calls.filter((c) => c.startsWith('write'))).toEqual(['write 7 "ls\\r"', 'write 7 "xy"']);
  });

  it('ends the shell on close and stops hearing it', async () => {
    const h = harness();
    await h.s.start('/work');
    h.s.close();
    expect(h.calls.slice(-4)).toEqual(['unlisten term-data', 'unlisten term-exit', 'kill 7', 'dispose']);
    h.handlers.get('term-data')!({ id: 7, data: 'late' });
    h.s.type('x');
    expect(h.written).toEqual([]);
    expect(h.calls.some((c) => c.startsWith('write'))).toBe(false);
  });

  it('closed while subscribing: opens nothing', async () => {
    const h = harness();
    const started = h.s.start('/work');
    h.s.close();
    await started;
    expect(h.calls.some((c) => c.startsWith('open'))).toBe(false);
  });
});
