// File operations on the active panel's rows: the flows, the clipboard texts,
// undo and redo.
import { actedOnRows } from '../selection/selection';
import type { ActionContext, GroupBodies } from './context';

export function fileopsActions(c: ActionContext): GroupBodies<'fileops'> {
  const { flows, archives } = c;
  const copyLines = (lines: string[]) => navigator.clipboard.writeText(lines.join('\n')).catch(c.report);
  const acted = () => actedOnRows(c.panel(c.side()), c.rows(c.side()));
  return {
    rename: () => flows.startRename(),
    view: () => flows.view(false),
    'view-builtin': () => flows.view(true),
    edit: () => flows.edit(),
    copy: flows.copyToOther,
    move: flows.moveToOther,
    'copy-path': () => void copyLines(acted().map((r) => r.path)),
    'copy-name': () => void copyLines(acted().map((r) => r.name)),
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
