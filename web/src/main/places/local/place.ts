// The local disk: every path no other place owns.
import { baseName, isLocalPath, parentPath } from '../../path/pathKinds';
import { DISK } from '../abilities';
import type { FileEntry } from '../../types';
import { localFolder } from '../folder';
import { type ListingPartsApi, listInParts } from '../listingParts';
import type { PlaceEnv, PlaceModule } from '../place';

/** The listing commands in parts, where the environment has them. */
function partsApi(env: PlaceEnv): ListingPartsApi | null {
  const { listDirStream, listenListingParts, cancelJob } = env.api;
  return listDirStream && listenListingParts && cancelJob ? { listDirStream, listenListingParts, cancelJob } : null;
}

function withFolderSizes(env: PlaceEnv, rows: FileEntry[]): FileEntry[] {
  return rows.map((r) => {
    const size = r.isDir ? env.folderSize(r.path) : undefined;
    return size === undefined ? r : { ...r, size };
  });
}

export const local: PlaceModule = {
  kind: 'local',
  location: DISK,
  owns: isLocalPath,
  create: (env) => ({
    kind: 'local',
    owns: local.owns,
    list: async (path) => withFolderSizes(env, await env.api.listDir(path)),
    listInParts: async (path, onPart, wanted) => {
      const parts = partsApi(env);
      if (!parts) return withFolderSizes(env, await env.api.listDir(path));
      return listInParts(parts, path, onPart, wanted, (part) => withFolderSizes(env, part));
    },
    folder: (path) => localFolder(path, env.files),
    parent: (path) => {
      const up = parentPath(path);
      return up === null ? null : { path: up, cursor: baseName(path) };
    },
  }),
};
