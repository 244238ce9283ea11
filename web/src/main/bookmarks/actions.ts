// What the bookmark bar, the manager, the palette and the `fav` action do
// with the store: running an item, the name inputs, deleting groups, and
// toggling the current folder.
import { t } from '../../i18n/lang';
import { workingFolder } from '../cmdline/run';
import type { MainServices } from '../services/context';
import {
  type BookmarkItem, addGroup, displayName, editBookmarks, readBookmarks, relabelItem, removeGroup, renameGroup, toggleFolder,
} from './store';

export interface BookmarkWindow {
  services: Pick<MainServices, 'showToast' | 'requestDialog' | 'runAction'>;
  /**
   * Runs an item through the window's command runner, as the command line
   * runs a line: %-parameters expanded and quoted, errors told in toasts.
   */
  run(item: BookmarkItem): Promise<void>;
}

/** A panel's folder when it is a local folder outside archives and virtual folders. */
export const localFolderOf = workingFolder;

export function bookmarkWindow(run: BookmarkWindow['run'], services: BookmarkWindow['services']): BookmarkWindow {
  return { services, run };
}

/** Runs a bookmark item. */
export function runItem(w: BookmarkWindow, item: BookmarkItem): Promise<void> {
  return w.run(item);
}

type Dialogs = Pick<MainServices, 'requestDialog'>;

export function askNewGroup(s: Dialogs): void {
  s.requestDialog({
    kind: 'input', title: t('새 그룹', 'New group'), value: '', okLabel: t('만들기', 'Create'),
    onOk: (name) => name.trim() && editBookmarks((g) => addGroup(g, name.trim())),
  });
}

export function askRenameGroup(s: Dialogs, gi: number): void {
  const group = readBookmarks()[gi];
  if (!group) return;
  s.requestDialog({
    kind: 'input', title: t('그룹 이름 변경', 'Rename group'), value: group.name, okLabel: t('변경', 'Rename'),
    onOk: (name) => name.trim() && editBookmarks((g) => renameGroup(g, gi, name.trim())),
  });
}

export function askRenameItem(s: Dialogs, gi: number, ii: number): void {
  const item = readBookmarks()[gi]?.items[ii];
  if (!item) return;
  s.requestDialog({
    kind: 'input', title: t('북마크 이름 변경', 'Rename bookmark'), value: displayName(item), okLabel: t('변경', 'Rename'),
    onOk: (name) => editBookmarks((g) => relabelItem(g, gi, ii, name)),
  });
}

/** Deletes a group; one that holds bookmarks asks first. */
export function deleteGroup(s: Dialogs, gi: number): void {
  const group = readBookmarks()[gi];
  if (!group) return;
  const remove = () => editBookmarks((g) => removeGroup(g, gi));
  if (group.link || group.items.length === 0) return remove();
  s.requestDialog({
    kind: 'confirm', title: t('그룹 삭제', 'Delete group'),
    message: t("'{name}' 그룹과 그 안의 북마크 {n}개를 삭제할까요?", "Delete group '{name}' and its {n} bookmark(s)?", { name: group.name, n: group.items.length }),
    buttons: [
      { label: t('취소', 'Cancel'), action: () => undefined },
      { label: t('삭제', 'Delete'), danger: true, primary: true, action: remove },
    ],
  });
}

/** The `fav` action: the current folder in or out of the bookmarks. */
export function toggleCurrentFolder(path: string | null, toast: MainServices['showToast']): void {
  if (!path) return;
  let added = false;
  editBookmarks((g) => {
    const r = toggleFolder(g, path);
    added = r.added;
    return r.groups;
  });
  toast(
    added ? t('즐겨찾기 추가: {path}', 'Added to Favorites: {path}', { path }) : t('즐겨찾기 제거: {path}', 'Removed from Favorites: {path}', { path }),
    'ok',
  );
}
