import { beforeEach, describe, expect, it } from 'vitest';
import type { RemoteSource, RemoteSources } from '../../api/remote';
import { setJson } from '../../settings/storage';
import { KEYS } from '../../settings/stored';
import type { FileEntry } from '../types';
import { createPlaces, placeKind } from '.';

const entry = (name: string, isDir = false) => ({ name, isDir, size: 1, modified: 2, hidden: false, readonly: false });

// Remote sources that answer from a table and remember which source was asked.
function standInSources(asked: string[]): RemoteSources {
  const source = (label: string): RemoteSource => ({
    family: 'wfx',
    list: async (inner) => {
      asked.push(`${label} ${inner}`);
      return [entry('a.txt'), entry('sub', true)];
    },
  } as RemoteSource);
  return { rclone: (r) => source(`rclone:${r}`), net: (id) => source(`net:${id}`), wfx: (p) => source(`wfx:${p}`) };
}

function setup() {
  const asked: string[] = [];
  const places = createPlaces({
    files: {} as never,
    api: {
      listDir: async (path) => [{ ...entry('d', true), path: `${path}/d`, ext: '' } as FileEntry],
      recentFiles: async () => [],
      everythingList: async (query) => [{ ...entry(query), path: `/hits/${query}`, ext: '' } as FileEntry],
    },
    remote: standInSources(asked),
    plugins: () => [{ id: 'p', kind: 'wfx', name: 'PlugFs', path: '/opt/plug.wfx' } as never],
    home: () => '/home/u',
    folderSize: (path) => (path === '/x/d' ? 42 : undefined),
  });
  return { places, asked };
}

describe('places', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['::recent', 'recent'], ['::wfx', 'network'], ['::wfx\\ftp\\pub', 'network'], ['::smart\\Photos', 'smart'],
    ['::wfxy', 'local'], ['/home/u', 'local'],
  ])('%s belongs to %s', (path, kind) => {
    expect(placeKind(path)).toBe(kind);
    expect(setup().places.of(path).kind).toBe(kind);
  });

  it('the network lists a connection through its source object, not through a built path', async () => {
    setJson(KEYS.netConns, [{ id: 'c9', name: 'Box', protocol: 'sftp' }]);
    const { places, asked } = setup();
    const root = await places.of('::wfx').list('::wfx');
    expect(root.map((r) => r.path)).toEqual(['::wfx\\PlugFs', '::wfx\\Box']);
    const rows = await places.of('::wfx\\box\\docs').list('::wfx\\box\\docs');
    expect(asked).toEqual(['net:c9 \\docs']);
    expect(rows.map((r) => [r.path, r.ext])).toEqual([['::wfx\\box\\docs\\a.txt', 'txt'], ['::wfx\\box\\docs\\sub', '']]);
    await places.of('::wfx\\plugfs').list('::wfx\\plugfs');
    expect(asked[1]).toBe('wfx:/opt/plug.wfx \\');
    await expect(places.of('::wfx\\nobody').list('::wfx\\nobody')).rejects.toMatch(/nobody/);
  });

  it('local rows carry the folder sizes measured earlier', async () => {
    const rows = await setup().places.of('/x').list('/x');
    expect(rows[0].size).toBe(42);
  });

  it.each([
    ['/a/b', { path: '/a', cursor: 'b' }],
    ['/', null],
    ['::recent', { path: '/home/u' }],
    ['::wfx', { path: '/home/u' }],
    ['::wfx\\ftp\\pub', { path: '::wfx\\ftp', cursor: 'pub' }],
    ['::smart\\Photos', { path: '::smart', cursor: 'Photos' }],
  ])('up from %s', (path, up) => expect(setup().places.of(path).parent(path)).toEqual(up));
});

describe('the folders places answer', () => {
  beforeEach(() => localStorage.clear());

  function world() {
    const calls: unknown[][] = [];
    const files = {
      copyItems: async (...a: unknown[]) => (calls.push(['copy', ...a.slice(1)]), { processed: 1, skipped: 0, undo: [] }),
      moveItems: async (...a: unknown[]) => (calls.push(['move', ...a.slice(1)]), { processed: 1, skipped: 0, undo: [] }),
      deleteItems: async (...a: unknown[]) => (calls.push(['delete', ...a]), null),
      createDir: async (parent: string, name: string) => (calls.push(['mkdir', parent, name]), `${parent}/${name}`),
      createFile: async (parent: string, name: string) => (calls.push(['mkfile', parent, name]), `${parent}/${name}`),
    };
    const places = createPlaces({
      api: { listDir: async () => [], recentFiles: async () => [], everythingList: async () => [] },
      files,
      remote: standInSources([]),
      plugins: () => [],
      home: () => '/home/u',
      folderSize: () => undefined,
    });
    return { places, calls };
  }

  it('a folder of the disk copies, moves, deletes and creates through the local commands', async () => {
    const { places, calls } = world();
    const f = places.folderAt('/d');
    await f.receive!('job-1', ['/s/a'], false, 'skip');
    await f.receive!('job-2', ['/s/b'], true, 'newer');
    expect(await f.remove!(['/d/x', '/d/y'], true)).toBe(2);
    await f.make!('n', true);
    await f.make!('n.txt', false);
    expect(calls).toEqual([
      ['copy', ['/s/a'], '/d', 'skip'], ['move', ['/s/b'], '/d', 'newer'], ['delete', ['/d/x', '/d/y'], true],
      ['mkdir', '/d', 'n'], ['mkfile', '/d', 'n.txt'],
    ]);
    expect([f.localRows, f.renames, f.remote, f.archive]).toEqual([true, true, undefined, undefined]);
  });

  it.each([
    ['::recent', true, ['Cannot copy/move into a virtual folder', 'Cannot create inside a virtual folder']],
    ['::smart', false, ['Cannot copy/move into a virtual folder', 'Cannot create inside a virtual folder']],
    ['::smart\\Photos', true, ['Cannot copy/move into a virtual folder', 'Cannot create inside a virtual folder']],
    ['::wfx', false, ['You can only copy into a WFX plugin folder', 'Cannot create inside a virtual folder']],
  ])('%s takes nothing in and says why', (path, renames, why) => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    const f = world().places.folderAt(path);
    expect([f.receive, f.make, f.renames]).toEqual([undefined, undefined, renames]);
    expect([f.refusal('receive'), f.refusal('create')]).toEqual(why);
  });

  it('a network folder carries its remote folder, null at the top; an archive view is a folder of its own', () => {
    setJson(KEYS.netConns, [{ id: 'c9', name: 'Box', protocol: 'sftp' }]);
    const { places } = world();
    expect(places.folderAt('::wfx').remote).toBeNull();
    expect(places.folderAt('::wfx\\Box\\docs').remote?.inner).toBe('\\docs');
    const view = { plugin: { id: 'p', name: '7z', path: '/p/7z.wcx', kind: 'wcx' as const, extensions: ['7z'], enabled: true }, path: '/d/a.7z', all: [], inner: '' };
    const shown = places.shown({ cwd: '/d', archive: view });
    expect([shown.path, shown.archive, shown.localRows, shown.renames, shown.receive]).toEqual(['/d', view, false, false, undefined]);
    expect(places.shown({ cwd: '/d', archive: null }).receive).toBeDefined();
    expect([places.onDisk('/d/x'), places.onDisk('::recent'), places.onDisk('::wfx\\Box\\a')]).toEqual([true, false, false]);
  });
});
