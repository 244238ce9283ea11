// What a drop of files does: rows dragged inside the window and files dropped
// from other programs ask whether to copy or move them into the folder.
import { t } from '../../../i18n/lang';
import type { PanelState } from '../../panel/panelState';
import { baseName, parentPath } from '../../path/pathKinds';
import type { ToastType } from '../../services/toasts';
import type { Side } from '../../types';
import type { Places } from '../../places';
import { isNormalFolder } from './clipboard';
import type { DialogRequest, SourceItem } from './requests';

export interface DropDeps {
  places: Places;
  panel(x: Side): PanelState;
  dual(): boolean;
  toast(message: string, type?: ToastType): void;
  dialog(req: DialogRequest | null): void;
  transfer(verb: 'copy' | 'move', items: SourceItem[], target: string): Promise<void>;
  /**
   * Paths dropped into an archive: onto a ZIP file's row (`archiveFile`), or
   * into the panel's archive (into `folder` inside it when given). False when
   * neither is the case.
   */
  intoArchive?(side: Side, paths: string[], archiveFile: string | null, folder: string | null): boolean;
}

/** What lies under a drop point given in page pixels: a ZIP file's row, a folder inside an archive. */
export function archiveTargetsAt(x: number, y: number): { archiveFile: string | null; folder: string | null } {
  const under = globalThis.document?.elementFromPoint(x, y) ?? null;
  return {
    archiveFile: under?.closest('[data-archive-path]')?.getAttribute('data-archive-path') ?? null,
    folder: under?.closest('[data-arch-dir]')?.getAttribute('data-arch-dir') ?? null,
  };
}

const same = (a: string | null, b: string) => (a ?? '').toLowerCase() === b.toLowerCase();

/** The items that would change place: not the destination itself, not already inside it. */
export function movingItems<T extends { path: string }>(items: readonly T[], dest: string): T[] {
  return items.filter((i) => !same(i.path, dest) && !same(parentPath(i.path), dest));
}

/** The panel under a drop point given in device pixels. */
export function panelAt(x: number, pixelRatio: number, width: number, dual: boolean): Side {
  return dual && x / pixelRatio >= width / 2 ? 1 : 0;
}

export function createDrops(d: DropDeps) {
  function confirmDrop(items: readonly SourceItem[], dest: string) {
    const moving = movingItems(items, dest);
    if (moving.length === 0) return;
    d.dialog({
      kind: 'confirm',
      title: t('드롭', 'Drop'),
      message: t('{n}개 항목을 다음 위치로:\n{dest}', '{n} items to:\n{dest}', { n: moving.length, dest }),
      buttons: [
        { label: t('복사', 'Copy'), primary: true, action: () => void d.transfer('copy', moving, dest) },
        { label: t('이동', 'Move'), action: () => void d.transfer('move', moving, dest) },
        { label: t('취소', 'Cancel'), action: () => {} },
      ],
    });
  }

  /** Files dropped from another program onto the window (position in device pixels). */
  function outsideDrop(paths: readonly string[], x: number, pixelRatio: number, width: number, y = 0) {
    const side = panelAt(x, pixelRatio, width, d.dual());
    const p = d.panel(side);
    const { archiveFile, folder } = archiveTargetsAt(x / pixelRatio, y / pixelRatio);
    if (d.intoArchive?.(side, [...paths], archiveFile, folder)) return;
    if (!isNormalFolder(d.places.shown(p))) return d.toast(t('일반 폴더에만 놓을 수 있습니다', 'Can only drop into a normal folder'), 'error');
    confirmDrop(paths.map((path) => ({ path, name: baseName(path), isDir: false })), p.cwd);
  }

  return { confirmDrop, outsideDrop };
}

export type Drops = ReturnType<typeof createDrops>;
