// The command palette's list: static commands (most run a registered action),
// visited folders, and the ranking of a query against them.
import { t, type TextPair } from '../../../i18n/lang';
import { baseName } from '../../path/pathKinds';
import { KEY_ACTION_BY_ID, type Keymap } from '../keys/keymap';
import { fuzzyScore, rankBy } from './fuzzy';
import { shortcutOf } from './items';

export interface PaletteCommand {
  id: string;
  title: string;
  hint: string;
  shortcut: string;
  path?: string;
  boost?: number;
  run(): void;
}

export const PALETTE_LIMIT = 60;

/** Static command ids in list order. */
export const STATIC_COMMANDS = [
  'copy', 'move', 'clip-copy', 'clip-cut', 'clip-paste', 'mkdir', 'newfile', 'pack', 'unpack', 'delete', 'delete-perm',
  'rename', 'undo', 'redo', 'multi-rename', 'nfc-fix', 'view', 'view-builtin', 'edit', 'goto', 'hidden', 'settings',
  'theme-editor', 'bg-effect', 'keymap', 'theme-dark', 'theme-light', 'theme-system', 'view-detail', 'view-brief',
  'view-thumbs', 'view-canvas', 'view-cycle', 'cols-cycle', 'cols-config', 'zoom-in', 'zoom-out', 'zoom-reset', 'refresh',
  'split', 'swap', 'tab-new', 'tab-close', 'tab-next', 'back', 'forward', 'mirror', 'select-all', 'select-none',
  'select-invert', 'select-wild', 'deselect-wild', 'select-ext', 'sort-name', 'sort-ext', 'sort-size', 'sort-date',
  'terminal', 'terminal-pane', 'explorer', 'copy-path', 'copy-name', 'create-link', 'goto-link-target', 'plugins',
  'plugin-directory', 'columns', 'wlx-close', 'home', 'recent-view', 'network-view', 'net-manager', 'smart-view',
  'smart-manager', 'wfx-manager', 'cheatsheet', 'onboarding', 'guide-web', 'check-update', 'about', 'filter', 'branch',
  'quickview', 'tree', 'info', 'search', 'fav-toggle',
] as const;

/** Titles of commands that are not key actions, or that carry a title of their own. */
const TITLES: Record<string, TextPair> = {
  mkdir: ['새 폴더 만들기', 'Create new folder'],
  newfile: ['새 파일 만들기', 'Create new file'],
  info: ['정보 패널', 'Properties panel'],
  filter: ['패널 내 필터', 'Filter within panel'],
  'nfc-fix': ['이름변경 › NFC로 맞추기 (자모 분리)', 'Rename › Normalize to NFC (decomposed)'],
  goto: ['경로로 이동…', 'Go to path…'],
  'theme-editor': ['테마 편집기…', 'Theme editor…'],
  'bg-effect': ['배경효과…', 'Background effect…'],
  'theme-dark': ['테마: 다크', 'Theme: Dark'],
  'theme-light': ['테마: 라이트', 'Theme: Light'],
  'theme-system': ['테마: 시스템 연동', 'Theme: Follow system'],
  'cols-cycle': ['컬럼 프리셋 순환', 'Cycle column preset'],
  'cols-config': ['컬럼 구성…', 'Configure columns…'],
  columns: ['컨텐츠 컬럼 구성… (WDX)', 'Content columns… (WDX)'],
  mirror: ['반대 패널을 현재 폴더로', 'Mirror other panel to this folder'],
  'select-none': ['선택 해제', 'Deselect all'],
  'select-invert': ['선택 반전', 'Invert selection'],
  'select-ext': ['선택: 같은 확장자', 'Select: same extension'],
  'sort-name': ['정렬: 이름', 'Sort: Name'],
  'sort-ext': ['정렬: 확장자', 'Sort: Extension'],
  'sort-size': ['정렬: 크기 (큰 순)', 'Sort: Size (largest first)'],
  'sort-date': ['정렬: 수정일 (최신 순)', 'Sort: Date modified (newest first)'],
  terminal: ['여기서 터미널 열기 (새 창)', 'Open terminal here (new window)'],
  explorer: ['탐색기에서 보기', 'Reveal in Explorer'],
  'create-link': ['심볼릭 링크 만들기 (반대 패널로)', 'Create symbolic link (in other panel)'],
  'goto-link-target': ['링크 대상으로 이동', 'Go to link target'],
  plugins: ['플러그인 관리…', 'Manage plugins…'],
  'plugin-directory': ['플러그인 디렉토리… (원클릭 설치)', 'Plugin directory… (one-click install)'],
  'wlx-close': ['WLX 뷰어 닫기', 'Close WLX viewer'],
  home: ['홈 폴더로 이동', 'Go to home folder'],
  'recent-view': ['최근 항목 (가상 폴더)', 'Recent items (virtual folder)'],
  'network-view': ['네트워크 (WFX 마운트)', 'Network (WFX mounts)'],
  'smart-view': ['스마트 폴더 (저장된 검색)', 'Smart folders (saved searches)'],
  'net-manager': ['내장 접속 관리 (SFTP·FTP)…', 'Manage built-in connections (SFTP·FTP)…'],
  'smart-manager': ['스마트 폴더 관리…', 'Manage smart folders…'],
  'wfx-manager': ['WFX 접속 관리…', 'Manage WFX connections…'],
  onboarding: ['둘러보기 (소개 투어)', 'Take the tour (intro)'],
  'guide-web': ['사용 가이드 (웹)', 'User guide (web)'],
  'check-update': ['업데이트 확인', 'Check for updates'],
  about: ['brindlemoss 정보', 'About brindlemoss'],
  'fav-toggle': ['현재 폴더 즐겨찾기에 추가', 'Add current folder to Favorites'],
  'terminal-pane': ['터미널 패널 열기', 'Open terminal panel'],
};

/** Search words: the English words in both languages, the Korean ones only in Korean. */
const HINTS: Record<string, TextPair> = {
  copy: ['copy 복사', 'copy'],
  move: ['move 이동', 'move'],
  mkdir: ['new folder mkdir 폴더 생성', 'new folder mkdir'],
  newfile: ['new file touch 파일 생성', 'new file touch'],
  delete: ['delete trash 삭제 휴지통', 'delete trash'],
  'delete-perm': ['delete permanent 영구 삭제', 'delete permanent'],
  rename: ['rename 이름', 'rename'],
  undo: ['undo 되돌리기', 'undo'],
  redo: ['redo 다시', 'redo'],
  hidden: ['hidden 숨김', 'hidden dotfiles'],
  settings: ['settings options 설정 옵션', 'settings options preferences'],
  keymap: ['shortcuts keys 단축키', 'shortcuts keys keymap'],
  info: ['properties hash 속성 정보', 'properties hash'],
  'cols-config': ['columns 컬럼', 'columns'],
  'select-all': ['select all 전체 선택', 'select all'],
  'select-wild': ['wildcard pattern 와일드카드', 'wildcard pattern'],
  filter: ['filter 필터', 'filter'],
  search: ['search find 검색 찾기', 'search find'],
  palette: ['commands 명령', 'commands'],
};

export interface PaletteState {
  hidden: boolean;
  dual: boolean;
  branch: boolean;
  tree: boolean;
  terminalShown: boolean;
  favorite: boolean;
}

function titleOf(id: string, s: PaletteState): string {
  switch (id) {
    case 'hidden':
      return s.hidden ? t('숨김 파일 숨기기', 'Hide hidden files') : t('숨김 파일 표시', 'Show hidden files');
    case 'split':
      return s.dual ? t('패널 분할 해제 (단일)', 'Unsplit panels (single)') : t('패널 분할 (두 번째 패널)', 'Split panels (second panel)');
    case 'terminal-pane':
      return s.terminalShown ? t('터미널 패널 숨기기', 'Hide terminal panel') : t('터미널 패널 열기', 'Open terminal panel');
    case 'tree':
      return s.tree ? t('사이드바 펼치기', 'Expand sidebar') : t('사이드바 접기', 'Collapse sidebar');
    case 'fav-toggle':
      return s.favorite ? t('현재 폴더 즐겨찾기 제거', 'Remove current folder from Favorites') : t('현재 폴더 즐겨찾기에 추가', 'Add current folder to Favorites');
    case 'branch':
      if (s.branch) return t('브랜치 뷰 닫기', 'Close branch view');
      break;
  }
  const own = TITLES[id];
  if (own) return t(...own);
  const action = KEY_ACTION_BY_ID.get(id);
  return action ? t(...action.label) : id;
}

function hintOf(id: string): string {
  const h = HINTS[id];
  return h ? t(...h) : id.replace(/-/g, ' ');
}

export function staticCommands(s: PaletteState, map: Keymap, run: (id: string) => void): PaletteCommand[] {
  return STATIC_COMMANDS.filter((id) => s.dual || (id !== 'swap' && id !== 'mirror')).map((id) => ({
    id,
    title: titleOf(id, s),
    hint: hintOf(id),
    shortcut: KEY_ACTION_BY_ID.has(id) ? shortcutOf(map, id) : '',
    run: () => run(id),
  }));
}

/** Visited folders, best first, with a bonus that falls with the position. */
export function folderCommands(paths: readonly string[], navigate: (path: string) => void): PaletteCommand[] {
  return paths.map((path, i) => ({
    id: `recent:${path}`,
    title: `↪ ${baseName(path) || path}`,
    hint: t('최근 recent {f}', 'recent {f}', { f: path }),
    shortcut: '',
    path,
    boost: Math.max(0, 8 - 0.05 * i),
    run: () => navigate(path),
  }));
}

/** The entries shown for a query: the first 60 in order, or the 60 best scored. */
export function rankCommands(list: readonly PaletteCommand[], query: string): PaletteCommand[] {
  if (query.trim() === '') return list.slice(0, PALETTE_LIMIT);
  return rankBy(list, (c) => fuzzyScore(query, `${c.title} ${c.hint}`) + (c.boost ?? 0), PALETTE_LIMIT);
}

/** Dynamic results first, then the commands they do not repeat; paths once each (case-insensitive). */
export function mergeResults(dynamic: readonly PaletteCommand[], scored: readonly PaletteCommand[]): PaletteCommand[] {
  const ids = new Set(dynamic.map((c) => c.id));
  const seen = new Set<string>();
  return [...dynamic, ...scored.filter((c) => !ids.has(c.id))].filter((c) => {
    if (!c.path) return true;
    const key = c.path.toLowerCase();
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export const DYNAMIC_DELAY_MS = 160;

export interface FolderSearchDeps {
  folderSearch(): string;
  everythingSearch(query: string, max: number): Promise<{ path: string; name?: string }[]>;
  navigate(path: string): void;
  openSearchSettings(): void;
}

/** Folder hits of the whole-disk index, when that is the chosen folder search. */
export async function folderSearchResults(d: FolderSearchDeps, query: string): Promise<PaletteCommand[]> {
  const q = query.trim();
  if (d.folderSearch() !== 'everything' || q.length < 2) return [];
  try {
    const hits = await d.everythingSearch(q, 30);
    return (Array.isArray(hits) ? hits : []).map((h) => ({
      id: `folder:${h.path}`,
      title: `📁 ${baseName(h.path) || h.path}`,
      hint: h.path,
      shortcut: '',
      path: h.path,
      run: () => d.navigate(h.path),
    }));
  } catch {
    return [{
      id: 'everything-unreachable',
      title: t('⚠ Everything에 연결할 수 없습니다', '⚠ Cannot reach Everything'),
      hint: t('Everything이 실행 중인지 확인하세요 · 클릭: 폴더 검색 설정', 'Make sure Everything is running · Click: folder search settings'),
      shortcut: '',
      run: d.openSearchSettings,
    }];
  }
}
