// The verbs of an archive a panel shows: rows leave by extraction and come in
// by adding (ZIP only), and inside a ZIP archive entries are deleted, made and
// renamed; other packers' archives only read, and say so.
import { t } from '../../../i18n/lang';
import type { Row, Side } from '../../types';
import type { Folder } from '../folder';
import { type FolderVerbs, type ShownFolder, shownFolder } from '../verbs';
import type { ArchiveFlows } from './flows';
import { type ArchiveView, isBuiltin } from './place';

const NO_DELETING = () => t('이 형식은 아카이브 내 삭제를 지원하지 않습니다', 'This format does not support deleting inside an archive');

export function createArchiveVerbs(a: ArchiveFlows, lister: (path: string) => Promise<boolean>): (folder: Folder, view: ArchiveView) => ShownFolder {
  return (folder, view) => {
    const inside: FolderVerbs = isBuiltin(view.plugin)
      ? {
        remove: () => void a.deleteInside(),
        makeFolder: () => void a.newEntry(true),
        makeFile: () => void a.newEntry(false),
        rename: a.rename,
      }
      : {};
    const verbs: FolderVerbs = {
      ...inside,
      sendTo: (verb, side, rows) => void a.transferOut(verb === 'move', side, rows, view),
      // Rows come in from the other panel (F5/F6 there), never from a typed path.
      takeIn: async (verb, items, _typed, from) => {
        if (from !== undefined) await a.addInto(verb === 'move', from, items, view);
      },
      view: (side: Side, row: Row, builtin: boolean) => a.view(side, row, view, builtin ? undefined : lister),
      edit: a.edit,
      localCopy: (row) => a.extractToTemp(view, row),
    };
    // An archive is no path: what comes in is asked for by its own dialog, never typed.
    return shownFolder(folder, verbs, { remove: NO_DELETING }, false);
  };
}
