// The menu of one folder of the tree: open in a new tab, bookmark, new
// folders inside it, and (for folders below the roots) rename and delete.
// New folders and renames run by the panels' rules and messages.
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import { addFolder, editBookmarksIf } from '../bookmarks/store';
import type { createNaming } from '../ops/flows/naming';
import { splitNames } from '../ops/flows/naming';
import { baseName } from '../path/pathKinds';
import type { ContextMenuItem, MainServices } from '../services/context';
import { errorText } from '../services/toasts';
import { type TreeRow, treeParent } from './tree';

export interface TreeMenuDeps {
  services: MainServices;
  naming: ReturnType<typeof createNaming>;
  openInNewTab(path: string): void;
  /** Lists a folder (again, when `force`). */
  load(path: string, force?: boolean): Promise<void>;
  expand(paths: string[], on: boolean): void;
}

export function treeMenuItems(row: TreeRow, d: TreeMenuDeps): ContextMenuItem[] {
  const { services } = d;
  return [
    { label: t('새 탭에서 열기', 'Open in new tab'), run: () => d.openInNewTab(row.path) },
    {
      label: t('북마크 추가', 'Add bookmark'),
      run: () => {
        const name = baseName(row.path) || row.path;
        const done = editBookmarksIf((g) => addFolder(g, row.path, name));
        services.showToast(done ? t('북마크 추가: {name}', 'Bookmarked: {name}', { name }) : t('이미 북마크에 있습니다', 'Already bookmarked'), done ? 'ok' : 'info');
      },
    },
    {
      label: t('새 폴더', 'New folder'), sep: true,
      run: () => services.requestDialog({
        kind: 'input', title: t('새 폴더 (| 로 여러 개)', 'New folder (| for multiple)'), value: t('새 폴더', 'New folder'), okLabel: t('만들기', 'Create'),
        onOk: (text) => newFolders(row, text, d),
      }),
    },
    ...(row.root ? [] : changeItems(row, d)),
  ];
}

function newFolders(row: TreeRow, text: string, d: TreeMenuDeps) {
  const names = splitNames(text);
  if (names.length === 0) return;
  void d.naming.createFolders(row.path, names, () => void d.load(row.path, true)).then(({ created }) => {
    if (created.length === 0) return;
    d.expand([row.path], true);
    void d.load(row.path, true);
    d.services.showToast(t("새 폴더 '{name}'", "New folder '{name}'", { name: created.join(', ') }), 'ok');
  });
}

/** Rename and delete, for a folder below the roots. */
function changeItems(row: TreeRow, d: TreeMenuDeps): ContextMenuItem[] {
  const { services } = d;
  const report = (err: unknown) => services.showToast(errorText(err), 'error');
  const parent = treeParent(row.path);
  return [
    {
      label: t('이름 바꾸기', 'Rename'),
      run: () => services.requestDialog({
        kind: 'input', title: t('이름 바꾸기', 'Rename'), value: row.name, okLabel: t('변경', 'Rename'),
        onOk: (name) => {
          const next = name.trim();
          if (next === '' || next === row.name) return;
          void d.naming.rename(row, next, false, () => {
            void d.load(parent, true);
            services.showToast(t('이름 변경됨', 'Renamed'), 'ok');
          }, () => void d.load(parent, true));
        },
      }),
    },
    {
      label: t('삭제 (휴지통)', 'Delete (Recycle Bin)'), danger: true,
      run: () => services.requestDialog({
        kind: 'confirm', title: t('삭제', 'Delete'),
        message: t("'{name}'을(를) 휴지통으로 보낼까요?", "Move '{name}' to the Recycle Bin?", { name: row.name }),
        buttons: [
          { label: t('취소', 'Cancel'), action: () => undefined },
          {
            label: t('삭제', 'Delete'), danger: true, primary: true,
            action: () => void api.deleteItems([row.path], false).then(() => {
              services.pushActivity({ kind: 'delete', paths: [row.path], label: t("삭제 '{name}'", "Delete '{name}'", { name: row.name }) });
              void d.load(parent, true);
              services.showToast(t('삭제됨', 'Deleted'), 'ok');
            }, report),
          },
        ],
      }),
    },
  ];
}
