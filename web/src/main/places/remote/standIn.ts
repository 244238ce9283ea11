// Stand-ins for the page tests of the file operations: places over a given
// folder listing, and remote sources that keep a table of entries per inner
// folder and write down every call they answer.
import type { RemoteEntry } from '../../../api/records';
import type { RemoteSource, RemoteSources } from '../../../api/remote';
import { type LocalFileApi, type Places, createPlaces } from '..';
import type { FileEntry } from '../../types';

/** Local file commands that must not be called. */
const NO_FILES: LocalFileApi = new Proxy({} as LocalFileApi, {
  get: (_, name) => () => Promise.reject(new Error(`unexpected ${String(name)}`)),
});

export function localPlaces(
  listDir: (path: string) => Promise<FileEntry[]>, remote: RemoteSources = standInRemotes().sources, files: LocalFileApi = NO_FILES,
): Places {
  return createPlaces({
    api: { listDir, recentFiles: async () => [], everythingList: async () => [] },
    files,
    remote,
    plugins: () => [],
    home: () => '/home/u',
    folderSize: () => undefined,
  });
}

export const remoteEntry = (name: string, isDir = false, modified = 1000): RemoteEntry =>
  ({ name, isDir, size: 5, modified, hidden: false, readonly: false });

/** Sources of every family answering from `folders` (inner path → entries); calls are "family:id verb …args". */
export function standInRemotes(folders: Record<string, RemoteEntry[]> = {}) {
  const calls: unknown[][] = [];
  const source = (id: string, family: RemoteSource['family']): RemoteSource => {
    const note = (verb: string, ...args: unknown[]) => calls.push([`${family}:${id}`, verb, ...args]);
    return {
      family,
      list: async (inner) => (note('list', inner), folders[inner] ?? []),
      mkdir: async (inner) => note('mkdir', inner),
      renmov: async (from, to, mov, overwrite) => note('renmov', from, to, mov, overwrite),
      delete: async (items) => (note('delete', items), items.length),
      download: async (jobId, items, dest, mov) => (note('download', items, dest, mov), items.length),
      upload: async (jobId, sources, dest, mov) => (note('upload', sources, dest, mov), sources.length),
      fetch: async (remote, dest) => (note('fetch', remote, dest), `${dest}/${remote.split('\\').pop()}`),
      execute: async (remote, verb) => (note('execute', remote, verb), { kind: 'yourself' }),
      disconnect: async () => note('disconnect'),
    };
  };
  const sources: RemoteSources = { net: (id) => source(id, 'net'), rclone: (r) => source(r, 'rclone'), wfx: (p) => source(p, 'wfx') };
  return { sources, calls };
}
