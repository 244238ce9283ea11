// The local disk: every path no other place owns.
import { baseName, isVirtual, parentPath } from '../path/pathKinds';
import type { FileEntry } from '../types';
import { localFolder } from './folder';
import type { PlaceEnv, PlaceModule } from './place';

function withFolderSizes(env: PlaceEnv, rows: FileEntry[]): FileEntry[] {
  return rows.map((r) => {
    const size = r.isDir ? env.folderSize(r.path) : undefined;
    return size === undefined ? r : { ...r, size };
  });
}

export const local: PlaceModule = {
  kind: 'local',
  owns: (path) => !isVirtual(path),
  create: (env) => ({
    kind: 'local',
    owns: local.owns,
    list: async (path) => withFolderSizes(env, await env.api.listDir(path)),
    folder: (path) => localFolder(path, env.files),
    parent: (path) => {
      const up = parentPath(path);
      return up === null ? null : { path: up, cursor: baseName(path) };
    },
  }),
};
