// The bindable actions of the main window, their default keys, the presets
// and the user's key map stored under `vq-keymap`.
import type { TextPair } from '../../../i18n/lang';
import { getJson, isPlainObject, setJson } from '../../../settings/storage';
import { KEYS } from '../../../settings/stored';

export type KeyGroup = 'nav' | 'select' | 'fileops' | 'misc';

export const GROUP_LABELS: Record<KeyGroup, TextPair> = {
  nav: ['탐색', 'Navigate'],
  select: ['선택', 'Select'],
  fileops: ['파일 작업', 'File operations'],
  misc: ['보기 / 기타', 'View / Misc'],
};

export interface KeyAction {
  id: string;
  group: KeyGroup;
  label: TextPair;
  keys: readonly string[];
}

const a = (id: string, group: KeyGroup, ko: string, en: string, ...keys: string[]): KeyAction => ({
  id, group, label: [ko, en], keys,
});

/** In table order: the first action wins a combination bound twice. */
export const KEY_ACTIONS: readonly KeyAction[] = [
  a('palette', 'nav', '명령 팔레트', 'Command Palette', 'Ctrl+P', 'Ctrl+Shift+P'),
  a('back', 'nav', '뒤로 가기', 'Back', 'Alt+ArrowLeft'),
  a('forward', 'nav', '앞으로 가기', 'Forward', 'Alt+ArrowRight'),
  a('go-up', 'nav', '상위 폴더', 'Parent folder', 'Backspace'),
  a('tab-new', 'nav', '새 탭', 'New tab', 'Ctrl+T'),
  a('tab-close', 'nav', '탭 닫기', 'Close tab', 'Ctrl+W'),
  a('tab-next', 'nav', '다음 탭', 'Next tab', 'Ctrl+Tab'),
  a('swap', 'nav', '패널 좌우 바꾸기', 'Swap panels', 'Ctrl+U'),
  a('split', 'nav', '패널 분할 토글', 'Toggle split panel', 'Ctrl+\\'),
  a('refresh', 'nav', '새로 고침', 'Refresh', 'Ctrl+R'),
  a('filter', 'nav', '패널 내 필터', 'Filter in panel', 'Ctrl+F'),
  a('search', 'nav', '전역 파일 검색', 'Global file search', 'Alt+F7'),
  a('branch', 'nav', '브랜치 뷰 (하위 폴더 전체 파일)', 'Branch view (all files in subfolders)', 'Ctrl+B'),
  a('fav', 'nav', '즐겨찾기 토글', 'Toggle Favorites', 'Ctrl+D'),
  a('recent', 'nav', '최근 항목 (가상 폴더)', 'Recent items (virtual folder)', 'Ctrl+J'),
  a('network', 'nav', '네트워크 (WFX 마운트)', 'Network (WFX mounts)', 'Ctrl+N'),
  a('select-all', 'select', '모두 선택', 'Select all', 'Ctrl+A'),
  a('select-wild', 'select', '와일드카드 선택', 'Wildcard select', 'Num+'),
  a('deselect-wild', 'select', '와일드카드 선택 해제', 'Wildcard deselect', 'Num-'),
  a('rename', 'fileops', '이름 바꾸기', 'Rename', 'F2'),
  a('view', 'fileops', '보기 (뷰어)', 'View (viewer)', 'F3'),
  a('view-builtin', 'fileops', '내장 뷰어로 보기', 'View with built-in viewer', 'Shift+F3'),
  a('edit', 'fileops', '편집', 'Edit', 'F4'),
  a('copy', 'fileops', '복사 (다른 패널로)', 'Copy (to other panel)', 'F5'),
  a('move', 'fileops', '이동 (다른 패널로)', 'Move (to other panel)', 'F6'),
  a('clip-copy', 'fileops', '복사 (클립보드)', 'Copy (clipboard)', 'Ctrl+C'),
  a('clip-cut', 'fileops', '잘라내기 (클립보드)', 'Cut (clipboard)', 'Ctrl+X'),
  a('clip-paste', 'fileops', '붙여넣기 (클립보드)', 'Paste (clipboard)', 'Ctrl+V'),
  a('copy-path', 'fileops', '경로 복사 (클립보드)', 'Copy path (clipboard)', 'Ctrl+Shift+C'),
  a('copy-name', 'fileops', '파일명만 복사 (클립보드)', 'Copy names only (clipboard)', 'Ctrl+Shift+N'),
  a('mkdir', 'fileops', '새 폴더', 'New folder', 'F7'),
  a('newfile', 'fileops', '새 파일 (편집기로 열기)', 'New file (open in editor)', 'Shift+F4'),
  a('delete', 'fileops', '삭제 (휴지통)', 'Delete (Recycle Bin)', 'F8', 'Delete'),
  a('delete-perm', 'fileops', '영구 삭제', 'Delete permanently', 'Shift+F8', 'Shift+Delete'),
  a('pack', 'fileops', '압축 생성 (ZIP)', 'Create archive (ZIP)', 'Alt+F5'),
  a('unpack', 'fileops', '압축 풀기', 'Extract archive', 'Alt+F9'),
  a('undo', 'fileops', '실행 취소', 'Undo', 'Ctrl+Z'),
  a('redo', 'fileops', '다시 실행', 'Redo', 'Ctrl+Y'),
  a('multi-rename', 'fileops', '일괄 이름 변경', 'Batch rename', 'Ctrl+M'),
  a('quickview', 'misc', '퀵 미리보기 토글', 'Toggle quick preview', 'Ctrl+Q'),
  a('info', 'misc', '정보 패널', 'Info panel', 'Alt+Enter'),
  a('tree', 'misc', '폴더 트리 사이드바', 'Folder tree sidebar', 'Ctrl+F8'),
  a('terminal', 'misc', '터미널 패널', 'Terminal panel', 'Ctrl+`'),
  a('view-detail', 'misc', '보기: 상세', 'View: details', 'Ctrl+1'),
  a('view-brief', 'misc', '보기: 브리프', 'View: brief', 'Ctrl+2'),
  a('view-thumbs', 'misc', '보기: 썸네일', 'View: thumbnails', 'Ctrl+3'),
  a('view-canvas', 'misc', '보기: 캔버스', 'View: canvas', 'Ctrl+4'),
  a('view-cycle', 'misc', '보기 방식 순환', 'Cycle view mode', 'Ctrl+Shift+F1'),
  a('zoom-in', 'misc', 'UI 확대', 'Zoom in UI', 'Ctrl+=', 'Ctrl++'),
  a('zoom-out', 'misc', 'UI 축소', 'Zoom out UI', 'Ctrl+-'),
  a('zoom-reset', 'misc', 'UI 배율 초기화 (100%)', 'Reset UI scale (100%)', 'Ctrl+0'),
  a('hidden', 'misc', '숨김 파일 토글', 'Toggle hidden files', 'Ctrl+H'),
  a('settings', 'misc', '설정', 'Settings', 'Ctrl+,'),
  a('keymap', 'misc', '단축키 재정의', 'Customize shortcuts'),
  a('cheatsheet', 'misc', '단축키 치트시트', 'Shortcut cheat sheet', 'F1', '?'),
];

export const KEY_ACTION_BY_ID: ReadonlyMap<string, KeyAction> = new Map(KEY_ACTIONS.map((x) => [x.id, x]));

/** Action id → its combinations; an empty list means unbound. */
export type Keymap = Record<string, string[]>;

export function defaultKeymap(): Keymap {
  return Object.fromEntries(KEY_ACTIONS.map((x) => [x.id, [...x.keys]]));
}

export interface KeymapPreset {
  id: string;
  label: TextPair;
  desc: TextPair;
  map: Keymap;
}

const withChanges = (changes: Keymap): Keymap => ({ ...defaultKeymap(), ...changes });

export const KEYMAP_PRESETS: readonly KeymapPreset[] = [
  {
    id: 'default',
    label: ['기본값', 'Default'],
    desc: ['brindlemoss 기본 단축키로 모두 되돌립니다.', 'Reset everything to brindlemoss default shortcuts.'],
    map: defaultKeymap(),
  },
  {
    id: 'classic',
    label: ['클래식', 'Classic'],
    desc: [
      '클래식 2패널 스타일 — Shift+F6 이름 바꾸기, F2 새로 고침, Ctrl+F1 브리프, Ctrl+F2 상세, Ctrl+Shift+F1 보기 순환.',
      'Classic two-panel style — Shift+F6 rename, F2 also refreshes, Ctrl+F1 brief, Ctrl+F2 details, Ctrl+Shift+F1 cycles the view.',
    ],
    map: withChanges({
      rename: ['Shift+F6'],
      refresh: ['Ctrl+R', 'F2'],
      'view-brief': ['Ctrl+F1'],
      'view-detail': ['Ctrl+F2'],
    }),
  },
  {
    id: 'explorer',
    label: ['탐색기 호환', 'Explorer-compatible'],
    desc: [
      'Windows 탐색기 스타일 — F5 새로 고침, Ctrl+C/X/V 복사·잘라내기·붙여넣기, Ctrl+Shift+N 새 폴더, Ctrl+F 검색.',
      'Windows Explorer style — F5 refresh, Ctrl+C/X/V copy/cut/paste, Ctrl+Shift+N new folder, Ctrl+F search.',
    ],
    map: withChanges({
      refresh: ['F5', 'Ctrl+R'],
      copy: [],
      move: [],
      mkdir: ['Ctrl+Shift+N'],
      'copy-name': [],
      delete: ['Delete', 'F8'],
      'delete-perm': ['Shift+Delete', 'Shift+F8'],
      search: ['Ctrl+F'],
      filter: ['Ctrl+Shift+F'],
    }),
  },
];

/** A stored key map over the defaults: a stored array of strings wins, anything else is the default. */
export function keymapFrom(stored: unknown): Keymap {
  const map = defaultKeymap();
  if (!isPlainObject(stored)) return map;
  for (const x of KEY_ACTIONS) {
    const v = stored[x.id];
    if (Array.isArray(v) && v.every((c) => typeof c === 'string')) map[x.id] = [...(v as string[])];
  }
  return map;
}

export function loadKeymap(): Keymap {
  return keymapFrom(getJson(KEYS.keymap));
}

export function storeKeymap(map: Keymap): void {
  try {
    setJson(KEYS.keymap, map);
  } catch {
    /* storage refused: the map still applies for this page */
  }
}

/** Combination → action id; the action defined first wins. */
export function lookupMap(map: Keymap): Map<string, string> {
  const out = new Map<string, string>();
  for (const x of KEY_ACTIONS) for (const c of map[x.id] ?? []) if (!out.has(c)) out.set(c, x.id);
  return out;
}

export interface KeyConflict {
  combo: string;
  actions: string[];
}

export function conflicts(map: Keymap): KeyConflict[] {
  const owners = new Map<string, string[]>();
  for (const x of KEY_ACTIONS) {
    for (const c of new Set(map[x.id] ?? [])) owners.set(c, [...(owners.get(c) ?? []), x.id]);
  }
  return [...owners].filter(([, ids]) => ids.length > 1).map(([combo, actions]) => ({ combo, actions }));
}

export const keysOf = (map: Keymap, id: string): readonly string[] => map[id] ?? [];
