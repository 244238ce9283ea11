// Every action of the main window, once: its group, its default keys and the
// words each surface shows for it. The key map, the cheat sheet, the menu
// bar, the context menus, the function bar and the palette read their texts
// from here; what an action does lives in `<group>.ts` beside this file.
//
// Fields (texts are [Korean, English]):
//   label    its name: key map, cheat sheet, messages; every surface's fallback
//   keys     default combinations; present on the actions the user may bind,
//            which the key map lists in this table's order (the first action
//            wins a combination bound twice)
//   menu     the menu bar's item
//   context  the context menu's item; `archive` / `network` hold the texts
//            where the place changes its meaning, `many` the text for several
//            items ({n})
//   bar      the function bar's button
//   sheet    the cheat sheet's line
//   title    the palette's title; `on` replaces title and menu text while the
//            `toggle` state is set
//   words    the palette's search words (the id's words when absent)
//   pending  the subsystem it waits for: until built it answers "not available
//            yet" — the one mark to remove when the subsystem lands
//   window   the window itself performs it (zoom, editing the path)
import type { TextPair } from '../../../i18n/lang';

export type ActionGroup = 'nav' | 'select' | 'fileops' | 'misc';

export const GROUP_LABELS: Record<ActionGroup, TextPair> = {
  nav: ['탐색', 'Navigate'],
  select: ['선택', 'Select'],
  fileops: ['파일 작업', 'File operations'],
  misc: ['보기 / 기타', 'View / Misc'],
};

/** States that change an action's title. */
export type ActionState = 'hidden' | 'dual' | 'branch' | 'tree' | 'terminalShown' | 'favorite';

/** Subsystems whose actions are in the table before the subsystem itself. */
export type PendingPart =
  | 'search' | 'favorites' | 'clipboard' | 'zip' | 'rename' | 'quickview' | 'info' | 'sidebar' | 'settings' | 'theme'
  | 'columns' | 'terminal' | 'links' | 'plugins' | 'remote' | 'onboarding' | 'help' | 'updater' | 'conversion';

export interface PlaceTexts {
  context?: TextPair;
  many?: TextPair;
  bar?: TextPair;
}

export interface ActionSpec {
  group: ActionGroup;
  label: TextPair;
  keys?: readonly string[];
  menu?: TextPair;
  context?: TextPair;
  many?: TextPair;
  archive?: PlaceTexts;
  network?: PlaceTexts;
  bar?: TextPair;
  sheet?: TextPair;
  title?: TextPair;
  on?: TextPair;
  toggle?: ActionState;
  words?: TextPair;
  pending?: PendingPart;
  window?: true;
}

export const ACTIONS = {
  // ---- bindable, in key-map order ----------------------------------------------------------
  palette: {
    group: 'nav', label: ['명령 팔레트', 'Command Palette'], keys: ['Ctrl+P', 'Ctrl+Shift+P'],
    menu: ['명령 팔레트…', 'Command palette…'], words: ['commands 명령', 'commands'],
  },
  back: { group: 'nav', label: ['뒤로 가기', 'Back'], keys: ['Alt+ArrowLeft'], sheet: ['뒤로', 'Back'] },
  forward: { group: 'nav', label: ['앞으로 가기', 'Forward'], keys: ['Alt+ArrowRight'], sheet: ['앞으로', 'Forward'] },
  'go-up': { group: 'nav', label: ['상위 폴더', 'Parent folder'], keys: ['Backspace'] },
  'tab-new': { group: 'nav', label: ['새 탭', 'New tab'], keys: ['Ctrl+T'] },
  'tab-close': { group: 'nav', label: ['탭 닫기', 'Close tab'], keys: ['Ctrl+W'] },
  'tab-next': { group: 'nav', label: ['다음 탭', 'Next tab'], keys: ['Ctrl+Tab'] },
  swap: { group: 'nav', label: ['패널 좌우 바꾸기', 'Swap panels'], keys: ['Ctrl+U'], sheet: ['패널 좌우 교환', 'Swap panels'] },
  split: {
    group: 'nav', label: ['패널 분할 토글', 'Toggle split panel'], keys: ['Ctrl+\\'],
    title: ['패널 분할 (두 번째 패널)', 'Split panels (second panel)'], on: ['패널 분할 해제 (단일)', 'Unsplit panels (single)'],
    toggle: 'dual',
  },
  refresh: { group: 'nav', label: ['새로 고침', 'Refresh'], keys: ['Ctrl+R'] },
  filter: {
    group: 'nav', label: ['패널 내 필터', 'Filter in panel'], keys: ['Ctrl+F'],
    title: ['패널 내 필터', 'Filter within panel'], words: ['filter 필터', 'filter'],
  },
  search: {
    group: 'nav', label: ['전역 파일 검색', 'Global file search'], keys: ['Alt+F7'],
    menu: ['전역 파일 검색…', 'Global file search…'], words: ['search find 검색 찾기', 'search find'], pending: 'search',
  },
  branch: {
    group: 'nav', label: ['브랜치 뷰 (하위 폴더 전체 파일)', 'Branch view (all files in subfolders)'], keys: ['Ctrl+B'],
    menu: ['브랜치 뷰 (하위 폴더 전체)', 'Branch view (all subfolders)'], on: ['브랜치 뷰 닫기', 'Close branch view'],
    toggle: 'branch',
  },
  fav: {
    group: 'nav', label: ['즐겨찾기 토글', 'Toggle Favorites'], keys: ['Ctrl+D'], sheet: ['즐겨찾기에 추가', 'Add to Favorites'],
    pending: 'favorites',
  },
  recent: { group: 'nav', label: ['최근 항목 (가상 폴더)', 'Recent items (virtual folder)'], keys: ['Ctrl+J'] },
  network: { group: 'nav', label: ['네트워크 (WFX 마운트)', 'Network (WFX mounts)'], keys: ['Ctrl+N'] },
  'select-all': {
    group: 'select', label: ['모두 선택', 'Select all'], keys: ['Ctrl+A'], words: ['select all 전체 선택', 'select all'],
  },
  'select-wild': {
    group: 'select', label: ['와일드카드 선택', 'Wildcard select'], keys: ['Num+'], words: ['wildcard pattern 와일드카드', 'wildcard pattern'],
  },
  'deselect-wild': { group: 'select', label: ['와일드카드 선택 해제', 'Wildcard deselect'], keys: ['Num-'] },
  rename: {
    group: 'fileops', label: ['이름 바꾸기', 'Rename'], keys: ['F2'], sheet: ['이름 바꾸기 (행에서 직접 편집)', 'Rename (edit inline in row)'],
    words: ['rename 이름', 'rename'],
  },
  view: {
    group: 'fileops', label: ['보기 (뷰어)', 'View (viewer)'], keys: ['F3'], menu: ['보기 (뷰어)', 'View'], context: ['보기', 'View'],
    bar: ['보기', 'View'], sheet: ['보기 (WLX → 내장)', 'View (WLX → built-in)'],
  },
  'view-builtin': {
    group: 'fileops', label: ['내장 뷰어로 보기', 'View with built-in viewer'], keys: ['Shift+F3'],
    sheet: ['내장 뷰어 강제', 'Force built-in viewer'],
  },
  edit: { group: 'fileops', label: ['편집', 'Edit'], keys: ['F4'], bar: ['편집', 'Edit'] },
  copy: {
    group: 'fileops', label: ['복사 (다른 패널로)', 'Copy (to other panel)'], keys: ['F5'], menu: ['복사', 'Copy'],
    context: ['복사 (반대 패널로)', 'Copy (to other panel)'], bar: ['복사', 'Copy'],
    archive: { context: ['추출 (반대 패널로)', 'Extract (to other panel)'], bar: ['추출', 'Extract'] },
    network: { context: ['다운로드 (반대 패널로)', 'Download (to other panel)'] },
    sheet: ['복사 (아카이브는 추출)', 'Copy (archives: extract)'], words: ['copy 복사', 'copy'],
  },
  move: {
    group: 'fileops', label: ['이동 (다른 패널로)', 'Move (to other panel)'], keys: ['F6'], menu: ['이동', 'Move'],
    context: ['이동 (반대 패널로)', 'Move (to other panel)'], bar: ['이동', 'Move'], words: ['move 이동', 'move'],
  },
  'clip-copy': { group: 'fileops', label: ['복사 (클립보드)', 'Copy (clipboard)'], keys: ['Ctrl+C'], pending: 'clipboard' },
  'clip-cut': { group: 'fileops', label: ['잘라내기 (클립보드)', 'Cut (clipboard)'], keys: ['Ctrl+X'], pending: 'clipboard' },
  'clip-paste': { group: 'fileops', label: ['붙여넣기 (클립보드)', 'Paste (clipboard)'], keys: ['Ctrl+V'], pending: 'clipboard' },
  'copy-path': {
    group: 'fileops', label: ['경로 복사 (클립보드)', 'Copy path (clipboard)'], keys: ['Ctrl+Shift+C'],
    menu: ['경로 복사 (클립보드)', 'Copy path'], context: ['경로 복사', 'Copy path'],
  },
  'copy-name': {
    group: 'fileops', label: ['파일명만 복사 (클립보드)', 'Copy names only (clipboard)'], keys: ['Ctrl+Shift+N'],
    menu: ['파일명만 복사 (클립보드)', 'Copy names only'], context: ['파일명만 복사', 'Copy name only'],
  },
  mkdir: {
    group: 'fileops', label: ['새 폴더', 'New folder'], keys: ['F7'], bar: ['새 폴더', 'New folder'],
    network: { context: ['새 원격 폴더', 'New remote folder'] },
    title: ['새 폴더 만들기', 'Create new folder'], words: ['new folder mkdir 폴더 생성', 'new folder mkdir'],
  },
  newfile: {
    group: 'fileops', label: ['새 파일 (편집기로 열기)', 'New file (open in editor)'], keys: ['Shift+F4'],
    menu: ['새 파일', 'New file'], context: ['새 파일', 'New file'],
    title: ['새 파일 만들기', 'Create new file'], words: ['new file touch 파일 생성', 'new file touch'],
  },
  delete: {
    group: 'fileops', label: ['삭제 (휴지통)', 'Delete (Recycle Bin)'], keys: ['F8', 'Delete'], menu: ['삭제 (휴지통)', 'Delete'],
    bar: ['삭제', 'Delete'],
    archive: { context: ['삭제 (압축에서)', 'Delete (from archive)'] }, network: { context: ['삭제 (원격)', 'Delete (remote)'] },
    words: ['delete trash 삭제 휴지통', 'delete trash'],
  },
  'delete-perm': {
    group: 'fileops', label: ['영구 삭제', 'Delete permanently'], keys: ['Shift+F8', 'Shift+Delete'],
    words: ['delete permanent 영구 삭제', 'delete permanent'],
  },
  pack: {
    group: 'fileops', label: ['압축 생성 (ZIP)', 'Create archive (ZIP)'], keys: ['Alt+F5'], context: ['ZIP으로 압축…', 'Archive as ZIP…'],
    sheet: ['압축 생성 (ZIP) — Shift와 함께 누르면 현재 폴더에', 'Create archive (ZIP) — with Shift: into this folder'],
    pending: 'zip',
  },
  unpack: {
    group: 'fileops', label: ['압축 풀기', 'Extract archive'], keys: ['Alt+F9'],
    context: ['압축 풀기…', 'Extract…'], many: ['압축 풀기… ({n}개)', 'Extract… ({n})'],
    sheet: ['압축 풀기 (선택한 압축 파일) — Shift와 함께 누르면 현재 폴더에', 'Extract archive (selected file) — with Shift: into this folder'],
    pending: 'zip',
  },
  undo: { group: 'fileops', label: ['실행 취소', 'Undo'], keys: ['Ctrl+Z'], words: ['undo 되돌리기', 'undo'] },
  redo: { group: 'fileops', label: ['다시 실행', 'Redo'], keys: ['Ctrl+Y'], words: ['redo 다시', 'redo'] },
  'multi-rename': {
    group: 'fileops', label: ['일괄 이름 변경', 'Batch rename'], keys: ['Ctrl+M'], context: ['일괄 이름 변경…', 'Batch rename…'],
    pending: 'rename',
  },
  quickview: {
    group: 'misc', label: ['퀵 미리보기 토글', 'Toggle quick preview'], keys: ['Ctrl+Q'], menu: ['퀵 미리보기', 'Quick preview'],
    pending: 'quickview',
  },
  info: {
    group: 'misc', label: ['정보 패널', 'Info panel'], keys: ['Alt+Enter'], menu: ['속성 / 정보', 'Properties / Info'],
    context: ['정보', 'Properties'], sheet: ['정보 패널 (속성·해시)', 'Info panel (properties / hash)'],
    title: ['정보 패널', 'Properties panel'], words: ['properties hash 속성 정보', 'properties hash'], pending: 'info',
  },
  tree: {
    group: 'misc', label: ['폴더 트리 사이드바', 'Folder tree sidebar'], keys: ['Ctrl+F8'],
    title: ['사이드바 접기', 'Collapse sidebar'], on: ['사이드바 펼치기', 'Expand sidebar'], toggle: 'tree', pending: 'sidebar',
  },
  terminal: {
    group: 'misc', label: ['터미널 패널', 'Terminal panel'], keys: ['Ctrl+`'],
    title: ['여기서 터미널 열기 (새 창)', 'Open terminal here (new window)'],
  },
  'view-detail': { group: 'misc', label: ['보기: 상세', 'View: details'], keys: ['Ctrl+1'], menu: ['상세', 'Details'] },
  'view-brief': { group: 'misc', label: ['보기: 브리프', 'View: brief'], keys: ['Ctrl+2'], menu: ['브리프', 'Brief'] },
  'view-thumbs': { group: 'misc', label: ['보기: 썸네일', 'View: thumbnails'], keys: ['Ctrl+3'], menu: ['썸네일', 'Thumbnails'] },
  'view-canvas': { group: 'misc', label: ['보기: 캔버스', 'View: canvas'], keys: ['Ctrl+4'] },
  'view-cycle': { group: 'misc', label: ['보기 방식 순환', 'Cycle view mode'], keys: ['Ctrl+Shift+F1'] },
  'zoom-in': { group: 'misc', label: ['UI 확대', 'Zoom in UI'], keys: ['Ctrl+=', 'Ctrl++'], window: true },
  'zoom-out': { group: 'misc', label: ['UI 축소', 'Zoom out UI'], keys: ['Ctrl+-'], window: true },
  'zoom-reset': { group: 'misc', label: ['UI 배율 초기화 (100%)', 'Reset UI scale (100%)'], keys: ['Ctrl+0'], window: true },
  hidden: {
    group: 'misc', label: ['숨김 파일 토글', 'Toggle hidden files'], keys: ['Ctrl+H'], menu: ['숨김 파일 표시', 'Show hidden files'],
    title: ['숨김 파일 표시', 'Show hidden files'], on: ['숨김 파일 숨기기', 'Hide hidden files'], toggle: 'hidden',
    words: ['hidden 숨김', 'hidden dotfiles'],
  },
  settings: {
    group: 'misc', label: ['설정', 'Settings'], keys: ['Ctrl+,'], menu: ['설정…', 'Settings…'],
    words: ['settings options 설정 옵션', 'settings options preferences'], pending: 'settings',
  },
  keymap: {
    group: 'misc', label: ['단축키 재정의', 'Customize shortcuts'], keys: [], menu: ['단축키 재정의…', 'Customize shortcuts…'],
    words: ['shortcuts keys 단축키', 'shortcuts keys keymap'],
  },
  cheatsheet: {
    group: 'misc', label: ['단축키 치트시트', 'Shortcut cheat sheet'], keys: ['F1', '?'], sheet: ['이 치트시트', 'This cheat sheet'],
  },

  // ---- not bindable ---------------------------------------------------------------------------
  'path-edit': { group: 'nav', label: ['경로 편집', 'Edit path'], window: true },
  'pack-here': {
    group: 'fileops', label: ['ZIP으로 압축… (현재 폴더)', 'Archive as ZIP… (this folder)'], pending: 'zip',
  },
  'unpack-here': {
    group: 'fileops', label: ['압축 풀기… (현재 폴더)', 'Extract… (this folder)'],
    many: ['압축 풀기… ({n}개, 현재 폴더)', 'Extract… ({n}, this folder)'], pending: 'zip',
  },
  'nfc-fix': {
    group: 'fileops', label: ['NFC로 맞추기 (자모 분리 이름)…', 'Normalize to NFC (decomposed names)…'],
    title: ['이름변경 › NFC로 맞추기 (자모 분리)', 'Rename › Normalize to NFC (decomposed)'], pending: 'rename',
  },
  goto: { group: 'nav', label: ['경로로 이동…', 'Go to path…'] },
  'theme-editor': { group: 'misc', label: ['테마 편집기…', 'Theme editor…'], pending: 'theme' },
  'bg-effect': { group: 'misc', label: ['배경효과…', 'Background effect…'], pending: 'theme' },
  'theme-dark': { group: 'misc', label: ['테마: 다크', 'Theme: Dark'], pending: 'theme' },
  'theme-light': { group: 'misc', label: ['테마: 라이트', 'Theme: Light'], pending: 'theme' },
  'theme-system': { group: 'misc', label: ['테마: 시스템 연동', 'Theme: Follow system'], pending: 'theme' },
  'cols-cycle': { group: 'misc', label: ['컬럼 프리셋 순환', 'Cycle column preset'], pending: 'columns' },
  'cols-config': {
    group: 'misc', label: ['컬럼 구성…', 'Configure columns…'], words: ['columns 컬럼', 'columns'], pending: 'columns',
  },
  columns: { group: 'misc', label: ['컨텐츠 컬럼 구성… (WDX)', 'Content columns… (WDX)'], pending: 'columns' },
  mirror: { group: 'nav', label: ['반대 패널을 현재 폴더로', 'Mirror other panel to this folder'] },
  'select-none': { group: 'select', label: ['선택 해제', 'Deselect all'] },
  'select-invert': { group: 'select', label: ['선택 반전', 'Invert selection'] },
  'select-ext': { group: 'select', label: ['선택: 같은 확장자', 'Select: same extension'] },
  'sort-name': { group: 'misc', label: ['정렬: 이름', 'Sort: Name'] },
  'sort-ext': { group: 'misc', label: ['정렬: 확장자', 'Sort: Extension'] },
  'sort-size': { group: 'misc', label: ['정렬: 크기 (큰 순)', 'Sort: Size (largest first)'] },
  'sort-date': { group: 'misc', label: ['정렬: 수정일 (최신 순)', 'Sort: Date modified (newest first)'] },
  'terminal-pane': {
    group: 'misc', label: ['터미널 패널', 'Terminal panel'],
    title: ['터미널 패널 열기', 'Open terminal panel'], on: ['터미널 패널 숨기기', 'Hide terminal panel'], toggle: 'terminalShown',
    pending: 'terminal',
  },
  explorer: { group: 'misc', label: ['탐색기에서 보기', 'Reveal in Explorer'] },
  'create-link': {
    group: 'fileops', label: ['심볼릭 링크 만들기 (반대 패널로)', 'Create symbolic link (in other panel)'], pending: 'links',
  },
  'goto-link-target': { group: 'nav', label: ['링크 대상으로 이동', 'Go to link target'], pending: 'links' },
  plugins: { group: 'misc', label: ['플러그인 관리…', 'Manage plugins…'], pending: 'plugins' },
  'plugin-directory': {
    group: 'misc', label: ['플러그인 디렉토리… (원클릭 설치)', 'Plugin directory… (one-click install)'],
    menu: ['플러그인 디렉토리… (원클릭 설치)', 'Plugin directory…'], pending: 'plugins',
  },
  'wlx-close': { group: 'misc', label: ['WLX 뷰어 닫기', 'Close WLX viewer'], pending: 'plugins' },
  home: { group: 'nav', label: ['홈 폴더로 이동', 'Go to home folder'] },
  'recent-view': { group: 'nav', label: ['최근 항목 (가상 폴더)', 'Recent items (virtual folder)'] },
  'network-view': { group: 'nav', label: ['네트워크 (WFX 마운트)', 'Network (WFX mounts)'] },
  'net-manager': {
    group: 'misc', label: ['내장 접속 관리 (SFTP·FTP)…', 'Manage built-in connections (SFTP·FTP)…'], pending: 'remote',
  },
  'smart-view': { group: 'nav', label: ['스마트 폴더 (저장된 검색)', 'Smart folders (saved searches)'] },
  'smart-manager': { group: 'misc', label: ['스마트 폴더 관리…', 'Manage smart folders…'], pending: 'search' },
  'wfx-manager': { group: 'misc', label: ['WFX 접속 관리…', 'Manage WFX connections…'], pending: 'plugins' },
  onboarding: {
    group: 'misc', label: ['둘러보기 (소개 투어)', 'Take the tour (intro)'], menu: ['둘러보기 (소개 투어)', 'Take the tour'],
    pending: 'onboarding',
  },
  'guide-web': { group: 'misc', label: ['사용 가이드 (웹)', 'User guide (web)'], pending: 'help' },
  'maker-site': { group: 'misc', label: ['만든 곳 — Hollowbrink', 'Made by — Hollowbrink'], pending: 'help' },
  'check-update': {
    group: 'misc', label: ['업데이트 확인', 'Check for updates'], menu: ['업데이트 확인…', 'Check for updates…'], pending: 'updater',
  },
  about: { group: 'misc', label: ['brindlemoss 정보', 'About brindlemoss'], pending: 'help' },
  'fav-toggle': {
    group: 'nav', label: ['현재 폴더 즐겨찾기에 추가', 'Add current folder to Favorites'],
    on: ['현재 폴더 즐겨찾기 제거', 'Remove current folder from Favorites'], toggle: 'favorite', pending: 'favorites',
  },
  'convert-image': { group: 'fileops', label: ['이미지 포맷 변환…', 'Convert image format…'], pending: 'conversion' },
  'convert-video': { group: 'fileops', label: ['영상 포맷 변환…', 'Convert video format…'], pending: 'conversion' },
} as const satisfies Record<string, ActionSpec>;

export type ActionId = keyof typeof ACTIONS;

export const ACTION_IDS = Object.keys(ACTIONS) as ActionId[];

export function isActionId(id: string): id is ActionId {
  return Object.prototype.hasOwnProperty.call(ACTIONS, id);
}

export const specOf = (id: ActionId): ActionSpec => ACTIONS[id];

/** The ids of one group. */
export type GroupIds<G extends ActionGroup> = {
  [K in ActionId]: (typeof ACTIONS)[K]['group'] extends G ? K : never;
}[ActionId];
