import { afterEach, describe, expect, it, vi } from 'vitest';
import { api } from './api';
import { remoteSource } from './remote';
import { COMMAND_KEYS, type CommandName } from './commandTable.gen';

/** Records every invocation the layer makes over the loopback transport. */
function recordCalls(answer: unknown = null) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    calls.push({ cmd: decodeURIComponent(url.split('/').pop()!), args: JSON.parse(String(init.body)) });
    return new Response(JSON.stringify({ ok: answer }), { headers: { 'Content-Type': 'application/json' } });
  });
  return calls;
}

afterEach(() => vi.unstubAllGlobals());

describe('api argument objects', () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ['listDir', () => api.listDir('/a'), 'list_dir', { path: '/a' }],
    ['editFile without editor', () => api.editFile('/a'), 'edit_file', { path: '/a', editor: null }],
    ['weatherGet with blank city', () => api.weatherGet('  ', 'c', false), 'weather_get', { city: null, units: 'c', refresh: false }],
    ['weatherGet trims city', () => api.weatherGet(' Seoul ', 'f', true), 'weather_get', { city: 'Seoul', units: 'f', refresh: true }],
    ['aiCheckKey without key', () => api.aiCheckKey('openrouter'), 'ai_check_key', { provider: 'openrouter', key: null }],
    ['aiCheckKey trims key', () => api.aiCheckKey('p', ' k1 '), 'ai_check_key', { provider: 'p', key: 'k1' }],
    ['aiListModels default', () => api.aiListModels('p'), 'ai_list_models', { provider: 'p', refresh: false }],
    ['openTerminal nulls', () => api.openTerminal('/d'), 'open_terminal', { dir: '/d', shell: null, profile: null }],
    ['notesDir absent', () => api.notesDir(), 'notes_dir', { custom: null }],
    ['renameItem default', () => api.renameItem('/a', 'b'), 'rename_item', { path: '/a', newName: 'b', overwrite: false }],
    ['zipAdd default', () => api.zipAdd('/z.zip', ['/a'], ''), 'zip_add', { jobId: null, archivePath: '/z.zip', sources: ['/a'], inner: '', replace: false }],
    ['zipExtract five arguments', () => api.zipExtract('/z.zip', [], '', '/d', 'pw'), 'zip_extract',
      { jobId: null, archivePath: '/z.zip', targets: [], stripPrefix: '', destDir: '/d', password: 'pw' }],
    ['zipExtract with job last', () => api.zipExtract('/z.zip', [], 'p/', '/d', undefined, 'job-1-1'), 'zip_extract',
      { jobId: 'job-1-1', archivePath: '/z.zip', targets: [], stripPrefix: 'p/', destDir: '/d' }],
    ['wcxExtract no job', () => api.wcxExtract('/p.so', '/a.rar', [], '', '/d'), 'wcx_extract',
      { jobId: null, pluginPath: '/p.so', archivePath: '/a.rar', targets: [], stripPrefix: '', destDir: '/d' }],
    ['convertImages resize absent', () => api.convertImages('j', ['/a.png'], 'webp', [], 80, false), 'convert_images',
      { jobId: 'j', sources: ['/a.png'], format: 'webp', icoSizes: [], quality: 80, deleteOriginal: false, resize: null }],
    ['thumbPut meta absent', () => api.thumbPut('k', 'data:'), 'thumb_put', { key: 'k', dataUrl: 'data:', meta: null }],
    ['savePng overwrite omitted', () => api.savePng('/a.png', 'AA'), 'save_png', { path: '/a.png', b64: 'AA' }],
    ['runExec omits absent', () => api.runExec('/bin/x'), 'run_exec', { path: '/bin/x' }],
  ])('%s', async (_name, run, cmd, args) => {
    const calls = recordCalls();
    await run();
    expect(calls).toEqual([{ cmd, args }]);
    expect(Object.keys(calls[0].args)).toEqual(Object.keys(args));
  });
});

describe('remote routing', () => {
  it.each<[() => Promise<unknown>, string, Record<string, unknown>]>([
    [() => remoteSource('rclone://gdrive').list('/a'), 'rclone_list', { remote: 'gdrive', path: '/a' }],
    [() => remoteSource('net://c9').list('/'), 'net_list', { connId: 'c9', path: '/' }],
    [() => remoteSource('/opt/p/fs.wfx').list('/x'), 'wfx_list', { pluginPath: '/opt/p/fs.wfx', path: '/x' }],
    [() => remoteSource('rclone://g').fetch('/f', '/d'), 'rclone_fetch', { remote: 'g', remotePath: '/f', destDir: '/d' }],
    [() => remoteSource('net://c1').fetch('/f', '/d'), 'net_fetch', { connId: 'c1', remote: '/f', destDir: '/d' }],
    [() => remoteSource('net://c1').download('j', [], '/d', true), 'net_download', { jobId: 'j', connId: 'c1', items: [], destDir: '/d', mov: true }],
    [() => api.wfxDisconnect('rclone://g', '/'), 'rclone_disconnect', { remote: 'g' }],
    [() => api.wfxDisconnect('/p.wfx', '/root'), 'wfx_disconnect', { pluginPath: '/p.wfx', root: '/root' }],
  ])('%#', async (run, cmd, args) => {
    const calls = recordCalls();
    await run();
    expect(calls).toEqual([{ cmd, args }]);
  });

  it.each(['rclone://g', 'net://c1'])('execute on %s answers "yourself" without a call', async (path) => {
    const calls = recordCalls();
    await expect(api.wfxExecute(path, '/f', 'open')).resolves.toEqual({ kind: 'yourself' });
    expect(calls).toEqual([]);
  });
});

describe('command coverage', () => {
  it('reaches every command of the dispatcher, each with only its own keys', async () => {
    const calls = recordCalls();
    const sample = (i: number) => [`rclone://r`, `net://n`, `/p.wfx`][i % 3];
    const args = () => Array.from({ length: 8 }, () => 'x');
    for (const [name, fn] of Object.entries(api) as [string, (...a: unknown[]) => Promise<unknown>][]) {
      const routed = name === 'wfxExecute' || name === 'wfxDisconnect';
      for (let i = 0; i < (routed ? 3 : 1); i++) {
        const given = args();
        if (routed) given[0] = sample(i);
        await fn(...given);
      }
    }
    // The remote places' verbs, each family's.
    for (let i = 0; i < 3; i++) {
      const source = remoteSource(sample(i)) as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>;
      for (const verb of ['list', 'mkdir', 'renmov', 'delete', 'download', 'upload', 'fetch', 'execute', 'disconnect']) {
        await source[verb](...args());
      }
    }
    const seen = new Set(calls.map((c) => c.cmd));
    expect([...seen].sort()).toEqual(Object.keys(COMMAND_KEYS).sort());
    expect(seen.size).toBe(170);
    for (const c of calls) {
      expect(Object.keys(c.args)).toEqual(
        (COMMAND_KEYS[c.cmd as CommandName] as readonly string[]).filter((k) => k in c.args));
    }
  });

  it('rejects with the back end text unchanged', async () => {
    vi.stubGlobal('fetch', async () => new Response(JSON.stringify({ err: 'Command open_path not found', code: 'UNKNOWN_COMMAND' }), {
      headers: { 'Content-Type': 'application/json' },
    }));
    await expect(api.openPath('https://example.org')).rejects.toMatchObject({ message: 'Command open_path not found', code: 'UNKNOWN_COMMAND' });
  });
});
