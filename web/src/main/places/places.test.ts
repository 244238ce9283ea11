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
