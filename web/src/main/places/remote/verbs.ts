// The verbs of a network folder: rows go out by download (or within the
// remote), local files come in by upload, and rows are removed, made and
// renamed by the remote itself. At the network's top, which lists the
// remotes, only leaving is answered (with why it cannot be done there).
import type { Folder } from '../folder';
import { type FolderVerbs, type ShownFolder, shownFolder } from '../verbs';
import type { RemoteFolder } from './folder';
import { NO_DELETING_AT_TOP, NO_MAKING_AT_TOP, type RemoteFlows } from './flows';

export function createRemoteVerbs(r: RemoteFlows): (folder: Folder, remote: RemoteFolder | null) => ShownFolder {
  return (folder, remote) => {
    const inside: FolderVerbs = remote
      ? {
        takeIn: (verb, items) => r.upload(verb, items, remote),
        remove: (side) => r.deleteIn(side, remote),
        makeFolder: (side, suggested) => r.newFolderIn(side, suggested, remote),
        rename: (side, row, newName) => r.rename(side, row, newName, remote),
        view: r.view,
      }
      : {};
    return shownFolder(folder, {
      ...inside,
      sendTo: (verb, side, rows) => r.transferOut(verb, side, rows, remote),
      sendItems: r.downloadItems,
    }, { remove: NO_DELETING_AT_TOP, makeFolder: NO_MAKING_AT_TOP });
  };
}
