// The row and background context menus of a panel, by situation.
import { t } from '../../../i18n/lang';
import {
  ARCHIVE_EXTS, AUDIO_EXTS, IMAGE_EXTS, TEXT_LIKE_EXTS, VIDEO_EXTS, isDotEnvName,
} from '../../../viewers/extensions';
import type { PanelState } from '../../panel/panelState';
import { NETWORK, isVirtual } from '../../path/pathKinds';
import type { Row } from '../../types';
import type { Registry } from '../actions/registry';
import { withShift } from '../keys/combo';
import type { Keymap } from '../keys/keymap';
import { type MenuItem, actionItem, shortcutOf } from './items';
import { placeKind } from '../../places';

export interface MenuPlace {
  panel: PanelState;
  /** The acted-on rows (containing the clicked row). */
  acted: Row[];
  /** The panel shows the canvas. */
  canvas: boolean;
}

/** Operations that live outside the registry (commands of the back end, other parts). */
export interface MenuHooks {
  open(row: Row): void;
  reveal(path: string): void;
  openTerminalHere(folder: string): void;
  openFolder(folder: string): void;
  copyContent(row: Row): void;
  copyImage(row: Row): void;
  convertImage(rows: Row[]): void;
  convertVideo(rows: Row[]): void;
  normaliseNames(rows: Row[]): void;
  manageWfx(): void;
}

const isTextFile = (r: Row) => !r.isDir && (TEXT_LIKE_EXTS.has(r.ext.toLowerCase()) || isDotEnvName(r.name));
const isArchiveFile = (r: Row) => !r.isDir && ARCHIVE_EXTS.has(r.ext.toLowerCase());
const isNfd = (r: Row) => r.name !== r.name.normalize('NFC');
const isImageLike = (ext: string) => IMAGE_EXTS.has(ext) || ext === 'pur' || ext === 'clip';

export function rowMenu(reg: Registry, map: Keymap, place: MenuPlace, row: Row, hooks: MenuHooks): MenuItem[] {
  const p = place.panel;
  const act = (id: string, label: string, extra: Partial<MenuItem> = {}) => actionItem(reg, map, id, label, extra);
  const open: MenuItem = { label: t('열기', 'Open'), shortcut: 'Enter', run: () => hooks.open(row) };
  if (placeKind(p.cwd) === 'network') {
    const items: MenuItem[] = [open];
    if (!row.isDir) items.push(act('view', t('보기', 'View')));
    items.push(act('copy', t('다운로드 (반대 패널로)', 'Download (to other panel)'), { sep: true }));
    if (p.cwd !== NETWORK) {
      items.push(act('rename', t('이름 바꾸기', 'Rename')), act('delete', t('삭제 (원격)', 'Delete (remote)'), { danger: true }));
    }
    return items;
  }
  const archive = p.archive;
  const readOnlyArchive = !!archive && !archive.path.toLowerCase().endsWith('.zip');
  const items: MenuItem[] = [open];
  if (!row.isDir) {
    items.push(act('view', t('보기', 'View')));
    if (!readOnlyArchive) items.push(act('edit', t('편집', 'Edit')));
  }
  const acted = place.acted.length > 0 ? place.acted : [row];
  if (archive) {
    items.push(
      act('copy', t('추출 (반대 패널로)', 'Extract (to other panel)'), { sep: true }),
      act('move', t('이동 (반대 패널로)', 'Move (to other panel)'), { disabled: true }),
    );
    if (isTextFile(row)) items.push({ label: t('내용 복사', 'Copy content'), run: () => hooks.copyContent(row) });
    items.push(act('rename', t('이름 바꾸기', 'Rename'), { sep: true, disabled: readOnlyArchive }));
    if (acted.length >= 2) items.push(act('multi-rename', t('일괄 이름 변경…', 'Batch rename…'), { disabled: readOnlyArchive }));
    items.push(
      act('delete', t('삭제 (압축에서)', 'Delete (from archive)'), { danger: true, disabled: readOnlyArchive }),
      act('copy-path', t('경로 복사', 'Copy path'), { sep: true }),
      act('copy-name', t('파일명만 복사', 'Copy name only')),
    );
    return items;
  }
  const ext = row.ext.toLowerCase();
  const packKeys = map.pack?.[0];
  items.push(
    act('copy', t('복사 (반대 패널로)', 'Copy (to other panel)'), { sep: true }),
    act('move', t('이동 (반대 패널로)', 'Move (to other panel)')),
    act('pack', t('ZIP으로 압축…', 'Archive as ZIP…'), {
      shift: {
        label: t('ZIP으로 압축… (현재 폴더)', 'Archive as ZIP… (this folder)'),
        shortcut: packKeys ? withShift(packKeys) : '',
        run: () => void reg.run('pack-here'),
      },
    }),
  );
  const archives = acted.filter(isArchiveFile);
  if (isArchiveFile(row)) {
    const n = archives.length;
    const unpackKeys = map.unpack?.[0];
    items.push(act('unpack', n > 1 ? t('압축 풀기… ({n}개)', 'Extract… ({n})', { n }) : t('압축 풀기…', 'Extract…'), {
      shift: {
        label: n > 1 ? t('압축 풀기… ({n}개, 현재 폴더)', 'Extract… ({n}, this folder)', { n }) : t('압축 풀기… (현재 폴더)', 'Extract… (this folder)'),
        shortcut: unpackKeys ? withShift(unpackKeys) : '',
        run: () => void reg.run('unpack-here'),
      },
    }));
  }
  if (!row.isDir && (VIDEO_EXTS.has(ext) || AUDIO_EXTS.has(ext))) {
    items.push({ label: t('영상 포맷 변환…', 'Convert video format…'), run: () => hooks.convertVideo(acted) });
  }
  if (!row.isDir && isImageLike(ext)) {
    items.push({ label: t('이미지 포맷 변환…', 'Convert image format…'), run: () => hooks.convertImage(acted) });
    if (!['svg', 'avif', 'pur', 'clip'].includes(ext)) {
      items.push({ label: t('이미지 클립보드에 복사', 'Copy image to clipboard'), run: () => hooks.copyImage(row) });
    }
  }
  if (isTextFile(row)) items.push({ label: t('내용 복사', 'Copy content'), run: () => hooks.copyContent(row) });
  items.push(act('rename', t('이름 바꾸기', 'Rename'), { sep: true }));
  if (acted.length >= 2) items.push(act('multi-rename', t('일괄 이름 변경…', 'Batch rename…')));
  if (isNfd(row) || acted.some(isNfd)) {
    items.push({ label: t('NFC로 맞추기 (자모 분리 이름)…', 'Normalize to NFC (decomposed names)…'), run: () => hooks.normaliseNames(acted) });
  }
  items.push(
    act('delete', t('삭제 (휴지통)', 'Delete (Recycle Bin)'), {
      danger: true,
      shift: { label: t('영구 삭제', 'Delete permanently'), shortcut: shortcutOf(map, 'delete-perm'), run: () => void reg.run('delete-perm') },
    }),
    act('copy-path', t('경로 복사', 'Copy path'), { sep: true }),
    act('copy-name', t('파일명만 복사', 'Copy name only')),
    act('info', t('정보', 'Properties')),
    { label: t('탐색기에서 보기', 'Reveal in Explorer'), run: () => hooks.reveal(row.path) },
  );
  return items;
}

export function backgroundMenu(reg: Registry, map: Keymap, place: MenuPlace, hooks: MenuHooks): MenuItem[] {
  const p = place.panel;
  const act = (id: string, label: string, extra: Partial<MenuItem> = {}) => actionItem(reg, map, id, label, extra);
  if (placeKind(p.cwd) === 'network') {
    const items: MenuItem[] = [];
    if (p.cwd !== NETWORK) items.push(act('mkdir', t('새 원격 폴더', 'New remote folder')));
    items.push(
      act('select-all', t('모두 선택', 'Select all')),
      { label: t('WFX 접속 관리…', 'Manage WFX connections…'), sep: true, run: hooks.manageWfx },
    );
    return items;
  }
  if (p.archive) {
    return [
      act('mkdir', t('새 폴더', 'New folder'), { disabled: true }),
      act('newfile', t('새 파일', 'New file'), { disabled: true }),
      act('select-all', t('모두 선택', 'Select all'), { sep: true }),
    ];
  }
  const items: MenuItem[] = [
    act('mkdir', t('새 폴더', 'New folder')),
    act('newfile', t('새 파일', 'New file')),
    act('select-all', t('모두 선택', 'Select all'), { sep: true }),
  ];
  if (!isVirtual(p.cwd)) {
    items.push({ label: t('NFC로 맞추기 (자모 분리 이름)…', 'Normalize to NFC (decomposed names)…'), run: () => hooks.normaliseNames([]) });
    items.push(
      { label: t('여기서 터미널 열기', 'Open terminal here'), sep: true, run: () => hooks.openTerminalHere(p.cwd) },
      { label: t('탐색기에서 열기', 'Open in Explorer'), run: () => hooks.openFolder(p.cwd) },
    );
  }
  return items;
}
