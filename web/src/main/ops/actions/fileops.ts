// File operations on the active panel's rows: the flows, the clipboards,
// links, undo and redo.
import type { ActionContext, GroupBodies } from './context';

export function fileopsActions(c: ActionContext): GroupBodies<'fileops'> {
  const { flows, clip, archives } = c;
  return {
    rename: () => flows.startRename(),
    view: () => flows.view(false),
    'view-builtin': () => flows.view(true),
    edit: () => flows.edit(),
    copy: flows.copyToOther,
    move: flows.moveToOther,
    'clip-copy': clip.copy,
    'clip-cut': clip.cut,
    'clip-paste': clip.paste,
    'copy-path': clip.copyPaths,
    'copy-name': clip.copyNames,
    'create-link': clip.createLinks,
    mkdir: flows.newFolder,
    newfile: flows.newFile,
    delete: () => flows.deleteSelected(false),
    'delete-perm': () => flows.deleteSelected(true),
    pack: () => archives.pack(false),
    'pack-here': () => archives.pack(true),
    unpack: () => archives.unpack(false),
    'unpack-here': () => archives.unpack(true),
    undo: c.activity.undoLatest,
    redo: c.activity.redoLatest,
  };
}
