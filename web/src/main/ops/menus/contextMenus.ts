// The row and background context menus of a panel, by situation.
import { t, tp } from '../../../i18n/lang';
import { isDotEnvName, kindOfExt } from '../../../fileKinds';
import type { PanelState } from '../../panel/panelState';
import { NETWORK } from '../../path/pathKinds';
import type { Row } from '../../types';
import { type Where, actionLabel, contextText } from '../actions/labels';
import type { MenuSite, Registry } from '../actions/registry';
import { type ActionId, REVEAL_LABEL } from '../actions/table';
import { withShift } from '../keys/combo';
import type { Keymap } from '../keys/keymap';
import { type MenuItem, actionItem, shortcutOf } from './items';
import { panelWords, placeCan } from '../../places';
import { entriesReadOnly } from '../../places/archive/place';

export interface MenuPlace {
  panel: PanelState;
  /** The acted-on rows (containing the clicked row). */
  acted: Row[];
  /** The panel shows the canvas. */
  canvas: boolean;
}

/**
 * Whether the back end can put a picture on the system clipboard. It cannot on
 * this platform (it always refuses), so the menus offer no such item.
 */
export const CLIPBOARD_TAKES_IMAGES = false;

/** Operations that live outside the registry (commands of the back end, other parts). */
export interface MenuHooks {
  open(row: Row): void;
  reveal(path: string): void;
  openTerminalHere(folder: string): void;
  openFolder(folder: string): void;
  copyContent(row: Row): void;
  copyImage(row: Row): void;
  manageWfx(): void;
  /** The actions of the board the panel shows, or null when it shows none. */
  canvas?(): CanvasMenuActions | null;
}

/** What the "Canvas" submenu runs on the panel's board. */
export interface CanvasMenuActions {
  tidy(): void;
  reset(): void;
  saveSelection(): void;
  copySelection(): void;
  exportPng(): void;
  exportJson(): void;
}

function canvasSubmenu(cv: CanvasMenuActions): MenuItem {
  return {
    label: t('캔버스', 'Canvas'),
    sep: true,
    submenu: [
      {
        label: t('정렬', 'Arrange'),
        submenu: [
          { label: t('조밀 배치 (선택/전체)', 'Pack (selection/all)'), run: cv.tidy },
          { label: t('정렬 초기화', 'Reset layout'), run: cv.reset },
        ],
      },
      { label: t('선택 영역 이미지로 저장', 'Save selection as image'), sep: true, run: cv.saveSelection },
      ...(CLIPBOARD_TAKES_IMAGES ? [{ label: t('선택 영역 클립보드로 복사', 'Copy selection to clipboard'), run: cv.copySelection }] : []),
      { label: t('스냅샷 PNG로 내보내기 (전체)', 'Export snapshot PNG (all)'), sep: true, run: cv.exportPng },
      { label: t('JSONCanvas로 내보내기 (Obsidian)', 'Export as JSONCanvas (Obsidian)'), run: cv.exportJson },
    ],
  };
}

export const isTextFile = (r: Row) => !r.isDir && (kindOfExt(r.ext)?.text === true || isDotEnvName(r.name));
export const isArchiveFile = (r: Row) => !r.isDir && kindOfExt(r.ext)?.archiveFormat !== undefined;

export function rowMenu(reg: Registry, map: Keymap, place: MenuPlace, row: Row, hooks: MenuHooks): MenuItem[] {
  const p = place.panel;
  const where: Where = panelWords(p);
  const act = (id: ActionId, extra: Partial<MenuItem> = {}, n = 1) => actionItem(reg, map, id, contextText(id, where, n), extra);
  const open: MenuItem = { label: t('열기', 'Open'), shortcut: 'Enter', run: () => hooks.open(row) };
  if (where === 'network') {
    const items: MenuItem[] = [open];
    if (!row.isDir) items.push(act('view'));
    items.push(act('copy', { sep: true }));
    if (p.cwd !== NETWORK) {
      items.push(act('rename'), act('delete', { danger: true }));
    }
    return items;
  }
  const readOnlyArchive = entriesReadOnly(p);
  const items: MenuItem[] = [open];
  if (!row.isDir) {
    items.push(act('view'));
    if (!readOnlyArchive) items.push(act('edit'));
  }
  const acted = place.acted.length > 0 ? place.acted : [row];
  const site: MenuSite = { place, row, acted, item: act };
  if (where === 'archive') {
    items.push(
      act('copy', { sep: true }),
      act('move', { disabled: readOnlyArchive }),
    );
    if (isTextFile(row)) items.push({ label: t('내용 복사', 'Copy content'), run: () => hooks.copyContent(row) });
    items.push(act('rename', { sep: true, disabled: readOnlyArchive }), ...reg.menuEntries('row-rename', site));
    items.push(
      act('delete', { danger: true, disabled: readOnlyArchive }),
      act('copy-path', { sep: true }),
      act('copy-name'),
    );
    return items;
  }
  const kind = kindOfExt(row.ext);
  const packKeys = map.pack?.[0];
  items.push(
    act('copy', { sep: true }),
    act('move'),
    act('pack', {
      shift: {
        label: contextText('pack-here'),
        shortcut: packKeys ? withShift(packKeys) : '',
        run: () => void reg.run('pack-here'),
      },
    }),
  );
  const archives = acted.filter(isArchiveFile);
  if (isArchiveFile(row)) {
    const n = archives.length;
    const unpackKeys = map.unpack?.[0];
    items.push(act('unpack', {
      shift: {
        label: contextText('unpack-here', where, n),
        shortcut: unpackKeys ? withShift(unpackKeys) : '',
        run: () => void reg.run('unpack-here'),
      },
    }, n));
  }
  items.push(...reg.menuEntries('row-convert', site));
  if (CLIPBOARD_TAKES_IMAGES && !row.isDir && kind?.converts === 'image' && kind.clipboard) {
    items.push({ label: t('이미지 클립보드에 복사', 'Copy image to clipboard'), run: () => hooks.copyImage(row) });
  }
  if (isTextFile(row)) items.push({ label: t('내용 복사', 'Copy content'), run: () => hooks.copyContent(row) });
  items.push(act('rename', { sep: true }), ...reg.menuEntries('row-rename', site));
  items.push(
    act('delete', {
      danger: true,
      shift: { label: contextText('delete-perm'), shortcut: shortcutOf(map, 'delete-perm'), run: () => void reg.run('delete-perm') },
    }),
    act('copy-path', { sep: true }),
    act('copy-name'),
    act('info'),
    { label: tp(REVEAL_LABEL), run: () => hooks.reveal(row.path) },
  );
  return items;
}

export function backgroundMenu(reg: Registry, map: Keymap, place: MenuPlace, hooks: MenuHooks): MenuItem[] {
  const p = place.panel;
  const where: Where = panelWords(p);
  const act = (id: ActionId, extra: Partial<MenuItem> = {}) => actionItem(reg, map, id, contextText(id, where), extra);
  if (where === 'network') {
    const items: MenuItem[] = [];
    if (p.cwd !== NETWORK) items.push(act('mkdir'));
    items.push(
      act('select-all'),
      { label: actionLabel('wfx-manager'), sep: true, run: hooks.manageWfx },
    );
    return items;
  }
  if (where === 'archive') {
    const readOnly = entriesReadOnly(p);
    return [
      act('mkdir', { disabled: readOnly }),
      act('newfile', { disabled: readOnly }),
      act('select-all', { sep: true }),
    ];
  }
  const items: MenuItem[] = [
    act('mkdir'),
    act('newfile'),
    act('select-all', { sep: true }),
  ];
  if (placeCan(p.cwd, 'disk')) {
    items.push(...reg.menuEntries('background-names', { place, row: null, acted: [], item: act }));
    const board = place.canvas ? hooks.canvas?.() : null;
    if (board) items.push(canvasSubmenu(board));
    items.push(
      { label: t('여기서 터미널 열기', 'Open terminal here'), sep: true, run: () => hooks.openTerminalHere(p.cwd) },
      { label: t('파일 관리자에서 열기', 'Open in file manager'), run: () => hooks.openFolder(p.cwd) },
    );
  }
  return items;
}
