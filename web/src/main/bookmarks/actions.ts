// What the bookmark bar, the manager, the palette and the `fav` action do
// with the store: running an item, the name inputs, deleting groups, and
// toggling the current folder.
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import type { ActionId } from '../ops/actions/table';
import type { OpsWindow } from '../ops/window';
import type { PanelState } from '../panel/panelState';
import { isVirtual } from '../path/pathKinds';
import type { MainServices } from '../services/context';
import { errorText } from '../services/toasts';
import type { Side } from '../types';
import {
  type BookmarkItem, addGroup, displayName, editBookmarks, readBookmarks, relabelItem, removeGroup, renameGroup, toggleFolder,
} from './store';

export interface BookmarkWindow {
  services: Pick<MainServices, 'showToast' | 'requestDialog' | 'runAction'>;
  activeSide(): Side;
  navigate(side: Side, path: string): void;
  /** The active panel's folder when it is a local folder (not an archive or a virtual folder). */
  localFolder(): string | null;
  /** %-parameter expansion of command texts (the text as it is when absent). */
  expand?(text: string): Promise<string>;
}

/** A panel's folder when it is a local folder outside archives and virtual folders. */
export function localFolderOf(p: PanelState): string | null {
  return p.archive || p.cwd === '' || isVirtual(p.cwd) ? null : p.cwd;
}

export function bookmarkWindow(win: Pick<OpsWindow, 'ctl' | 'panels' | 'active'>, services: BookmarkWindow['services']): BookmarkWindow {
  return {
    services,
    activeSide: () => win.active.get(),
    navigate: (side, path) => win.ctl.navigate(side, path),
    localFolder: () => localFolderOf(win.panels.get()[win.active.get()]),
  };
}

/** Runs a bookmark item; errors become error toasts. */
export async function runItem(w: BookmarkWindow, item: BookmarkItem): Promise<void> {
  const side = w.activeSide();
  const expand = w.expand ?? (async (s: string) => s);
  const dir = w.localFolder();
  try {
    if (item.kind === 'folder') {
      w.navigate(side, item.path);
      if (item.other) w.navigate(side === 0 ? 1 : 0, item.other);
    } else if (item.kind === 'command' && item.action) {
      w.services.runAction(item.action as ActionId);
    } else if (item.kind === 'file' && !item.params) {
      await api.openPath(item.path);
    } else if (item.kind === 'file' || item.kind === 'cli') {
      const params = item.params ? await expand(item.params) : '';
      await api.runExec(item.path, params || null, dir);
    } else if (!dir) {
      w.services.showToast(t('이 위치에서는 명령을 실행할 수 없습니다', 'Cannot run a command at this location'), 'error');
    } else {
      await api.runCommand(dir, await expand(item.params ? `${item.path} ${item.params}` : item.path));
    }
  } catch (e) {
    w.services.showToast(errorText(e), 'error');
  }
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
