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
//   palette  the action's place in the palette's list (lower first); the
//            palette offers only the actions that have one
//   window   the window itself performs it (zoom, editing the path)
import type { TextPair } from '../../../i18n/lang';

export type ActionGroup = 'nav' | 'select' | 'fileops' | 'misc';

/** Revealing a file opens the desktop's file manager at it (not the Windows Explorer). */
export const REVEAL_LABEL: TextPair = ['파일 관리자에서 보기', 'Show in file manager'];

export const GROUP_LABELS: Record<ActionGroup, TextPair> = {
  nav: ['탐색', 'Navigate'],
  select: ['선택', 'Select'],
  fileops: ['파일 작업', 'File operations'],
  misc: ['보기 / 기타', 'View / Misc'],
};

/** States that change an action's title. */
export type ActionState = 'hidden' | 'dual' | 'branch' | 'tree' | 'terminalShown' | 'favorite';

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
  palette?: number;
  window?: true;
}

export const ACTIONS = {
  // ---- bindable, in key-map order ----------------------------------------------------------
  palette: {
    group: 'nav', label: ['명령 팔레트', 'Command Palette'], keys: ['Ctrl+P', 'Ctrl+Shift+P'],
    menu: ['명령 팔레트…', 'Command palette…'], words: ['commands 명령', 'commands'],
  },
  back: { group: 'nav', palette: 45, label: ['뒤로 가기', 'Back'], keys: ['Alt+ArrowLeft'], sheet: ['뒤로', 'Back'],
    words: ['back previous history 뒤로 이전', 'back previous history'],
  },
  forward: { group: 'nav', palette: 46, label: ['앞으로 가기', 'Forward'], keys: ['Alt+ArrowRight'], sheet: ['앞으로', 'Forward'],
    words: ['forward next history 앞으로 다음', 'forward next history'],
  },
  'go-up': { group: 'nav', label: ['상위 폴더', 'Parent folder'], keys: ['Backspace'], words: ['parent up folder 상위 폴더', 'parent up folder'] },
  'tab-new': { group: 'nav', palette: 42, label: ['새 탭', 'New tab'], keys: ['Ctrl+T'], words: ['new tab 새 탭', 'new tab'] },
  'tab-close': { group: 'nav', palette: 43, label: ['탭 닫기', 'Close tab'], keys: ['Ctrl+W'], words: ['close tab 탭 닫기', 'close tab'] },
  'tab-next': { group: 'nav', palette: 44, label: ['다음 탭', 'Next tab'], keys: ['Ctrl+Tab'], words: ['next tab switch 다음 탭 전환', 'next tab switch'] },
  swap: { group: 'nav', palette: 41, label: ['패널 좌우 바꾸기', 'Swap panels'], keys: ['Ctrl+U'], sheet: ['패널 좌우 교환', 'Swap panels'],
    words: ['swap panels exchange 패널 바꾸기 교환', 'swap panels exchange'],
  },
  split: {
    group: 'nav', palette: 40, label: ['패널 분할 토글', 'Toggle split panel'], keys: ['Ctrl+\\'],
    title: ['패널 분할 (두 번째 패널)', 'Split panels (second panel)'], on: ['패널 분할 해제 (단일)', 'Unsplit panels (single)'],
    toggle: 'dual', words: ['split dual single panel 분할 패널 단일', 'split dual single panel'] },
  refresh: { group: 'nav', palette: 39, label: ['새로 고침', 'Refresh'], keys: ['Ctrl+R'], words: ['refresh reload 새로 고침', 'refresh reload'] },
  filter: {
    group: 'nav', palette: 81, label: ['패널 내 필터', 'Filter in panel'], keys: ['Ctrl+F'],
    title: ['패널 내 필터', 'Filter within panel'], words: ['filter 필터', 'filter'],
  },
  search: {
    group: 'nav', palette: 86, label: ['전역 파일 검색', 'Global file search'], keys: ['Alt+F7'],
    menu: ['전역 파일 검색…', 'Global file search…'], words: ['search find 검색 찾기', 'search find'],
  },
  branch: {
    group: 'nav', palette: 82, label: ['브랜치 뷰 (하위 폴더 전체 파일)', 'Branch view (all files in subfolders)'], keys: ['Ctrl+B'],
    menu: ['브랜치 뷰 (하위 폴더 전체)', 'Branch view (all subfolders)'], on: ['브랜치 뷰 닫기', 'Close branch view'],
    toggle: 'branch', words: ['branch flat subfolders files 브랜치 하위 폴더 전체', 'branch flat subfolders files'] },
  fav: {
    group: 'nav', label: ['즐겨찾기 토글', 'Toggle Favorites'], keys: ['Ctrl+D'], sheet: ['즐겨찾기에 추가', 'Add to Favorites'],
  },
  recent: { group: 'nav', label: ['최근 항목 (가상 폴더)', 'Recent items (virtual folder)'], keys: ['Ctrl+J'] },
  network: { group: 'nav', label: ['네트워크 (WFX 마운트)', 'Network (WFX mounts)'], keys: ['Ctrl+N'] },
  'select-all': {
    group: 'select', palette: 48, label: ['모두 선택', 'Select all'], keys: ['Ctrl+A'], words: ['select all 전체 선택', 'select all'],
  },
  'select-wild': {
    group: 'select', palette: 51, label: ['와일드카드 선택', 'Wildcard select'], keys: ['Num+'], words: ['wildcard pattern 와일드카드', 'wildcard pattern'],
  },
  'deselect-wild': { group: 'select', palette: 52, label: ['와일드카드 선택 해제', 'Wildcard deselect'], keys: ['Num-'],
    words: ['wildcard deselect pattern 와일드카드 선택 해제', 'wildcard deselect pattern'],
  },
  rename: {
    group: 'fileops', palette: 12, label: ['이름 바꾸기', 'Rename'], keys: ['F2'], sheet: ['이름 바꾸기 (행에서 직접 편집)', 'Rename (edit inline in row)'],
    words: ['rename 이름', 'rename'],
  },
  view: {
    group: 'fileops', palette: 17, label: ['보기 (뷰어)', 'View (viewer)'], keys: ['F3'], menu: ['보기 (뷰어)', 'View'], context: ['보기', 'View'],
    bar: ['보기', 'View'], sheet: ['보기 (WLX → 내장)', 'View (WLX → built-in)'], words: ['view viewer open 보기 뷰어', 'view viewer open'] },
  'view-builtin': {
    group: 'fileops', palette: 18, label: ['내장 뷰어로 보기', 'View with built-in viewer'], keys: ['Shift+F3'],
    sheet: ['내장 뷰어 강제', 'Force built-in viewer'], words: ['view builtin viewer 내장 뷰어 보기', 'view builtin viewer'] },
  edit: { group: 'fileops', palette: 19, label: ['편집', 'Edit'], keys: ['F4'], bar: ['편집', 'Edit'], words: ['edit editor 편집 편집기', 'edit editor'] },
  copy: {
    group: 'fileops', palette: 1, label: ['복사 (다른 패널로)', 'Copy (to other panel)'], keys: ['F5'], menu: ['복사', 'Copy'],
    context: ['복사 (반대 패널로)', 'Copy (to other panel)'], bar: ['복사', 'Copy'],
    archive: { context: ['추출 (반대 패널로)', 'Extract (to other panel)'], bar: ['추출', 'Extract'] },
    network: { context: ['다운로드 (반대 패널로)', 'Download (to other panel)'] },
    sheet: ['복사 (아카이브는 추출)', 'Copy (archives: extract)'], words: ['copy 복사', 'copy'],
  },
  move: {
    group: 'fileops', palette: 2, label: ['이동 (다른 패널로)', 'Move (to other panel)'], keys: ['F6'], menu: ['이동', 'Move'],
    context: ['이동 (반대 패널로)', 'Move (to other panel)'], bar: ['이동', 'Move'], words: ['move 이동', 'move'],
  },
  'clip-copy': { group: 'fileops', palette: 3, label: ['복사 (클립보드)', 'Copy (clipboard)'], keys: ['Ctrl+C'],
    words: ['clipboard copy 클립보드 복사', 'clipboard copy'],
  },
  'clip-cut': { group: 'fileops', palette: 4, label: ['잘라내기 (클립보드)', 'Cut (clipboard)'], keys: ['Ctrl+X'],
    words: ['clipboard cut 클립보드 잘라내기', 'clipboard cut'],
  },
  'clip-paste': { group: 'fileops', palette: 5, label: ['붙여넣기 (클립보드)', 'Paste (clipboard)'], keys: ['Ctrl+V'],
    words: ['clipboard paste 클립보드 붙여넣기', 'clipboard paste'],
  },
  'copy-path': {
    group: 'fileops', palette: 61, label: ['경로 복사 (클립보드)', 'Copy path (clipboard)'], keys: ['Ctrl+Shift+C'],
    menu: ['경로 복사 (클립보드)', 'Copy path'], context: ['경로 복사', 'Copy path'], words: ['copy path clipboard 경로 복사 클립보드', 'copy path clipboard'] },
  'copy-name': {
    group: 'fileops', palette: 62, label: ['파일명만 복사 (클립보드)', 'Copy names only (clipboard)'], keys: ['Ctrl+Shift+N'],
    menu: ['파일명만 복사 (클립보드)', 'Copy names only'], context: ['파일명만 복사', 'Copy name only'], words: ['copy name clipboard 파일명 이름 복사', 'copy name clipboard'] },
  mkdir: {
    group: 'fileops', palette: 6, label: ['새 폴더', 'New folder'], keys: ['F7'], bar: ['새 폴더', 'New folder'],
    network: { context: ['새 원격 폴더', 'New remote folder'] },
    title: ['새 폴더 만들기', 'Create new folder'], words: ['new folder mkdir 폴더 생성', 'new folder mkdir'],
  },
  newfile: {
    group: 'fileops', palette: 7, label: ['새 파일 (편집기로 열기)', 'New file (open in editor)'], keys: ['Shift+F4'],
    menu: ['새 파일', 'New file'], context: ['새 파일', 'New file'],
    title: ['새 파일 만들기', 'Create new file'], words: ['new file touch 파일 생성', 'new file touch'],
  },
  delete: {
    group: 'fileops', palette: 10, label: ['삭제 (휴지통)', 'Delete (Recycle Bin)'], keys: ['F8', 'Delete'], menu: ['삭제 (휴지통)', 'Delete'],
    bar: ['삭제', 'Delete'],
    archive: { context: ['삭제 (압축에서)', 'Delete (from archive)'] }, network: { context: ['삭제 (원격)', 'Delete (remote)'] },
    words: ['delete trash 삭제 휴지통', 'delete trash'],
  },
  'delete-perm': {
    group: 'fileops', palette: 11, label: ['영구 삭제', 'Delete permanently'], keys: ['Shift+F8', 'Shift+Delete'],
    words: ['delete permanent 영구 삭제', 'delete permanent'],
  },
  pack: {
    group: 'fileops', palette: 8, label: ['압축 생성 (ZIP)', 'Create archive (ZIP)'], keys: ['Alt+F5'], context: ['ZIP으로 압축…', 'Archive as ZIP…'],
    sheet: ['압축 생성 (ZIP) — Shift와 함께 누르면 현재 폴더에', 'Create archive (ZIP) — with Shift: into this folder'],
    words: ['zip archive compress pack 압축 생성', 'zip archive compress pack'] },
  unpack: {
    group: 'fileops', palette: 9, label: ['압축 풀기', 'Extract archive'], keys: ['Alt+F9'],
    context: ['압축 풀기…', 'Extract…'], many: ['압축 풀기… ({n}개)', 'Extract… ({n})'],
    sheet: ['압축 풀기 (선택한 압축 파일) — Shift와 함께 누르면 현재 폴더에', 'Extract archive (selected file) — with Shift: into this folder'],
    words: ['unzip extract archive 압축 풀기 추출', 'unzip extract archive'] },
  undo: { group: 'fileops', palette: 13, label: ['실행 취소', 'Undo'], keys: ['Ctrl+Z'], words: ['undo 되돌리기', 'undo'] },
  redo: { group: 'fileops', palette: 14, label: ['다시 실행', 'Redo'], keys: ['Ctrl+Y'], words: ['redo 다시', 'redo'] },
  'multi-rename': {
    group: 'fileops', palette: 15, label: ['일괄 이름 변경', 'Batch rename'], keys: ['Ctrl+M'], context: ['일괄 이름 변경…', 'Batch rename…'],
    words: ['batch rename multi 일괄 이름 변경', 'batch rename multi'] },
  quickview: {
    group: 'misc', palette: 83, label: ['퀵 미리보기 토글', 'Toggle quick preview'], keys: ['Ctrl+Q'], menu: ['퀵 미리보기', 'Quick preview'],
    window: true, words: ['quick preview 퀵 미리보기', 'quick preview'] },
  info: {
    group: 'misc', palette: 85, label: ['정보 패널', 'Info panel'], keys: ['Alt+Enter'], menu: ['속성 / 정보', 'Properties / Info'],
    context: ['정보', 'Properties'], sheet: ['정보 패널 (속성·해시)', 'Info panel (properties / hash)'],
    title: ['정보 패널', 'Properties panel'], words: ['properties hash 속성 정보', 'properties hash'],
  },
  tree: {
    group: 'misc', palette: 84, label: ['폴더 트리 사이드바', 'Folder tree sidebar'], keys: ['Ctrl+F8'],
    title: ['사이드바 접기', 'Collapse sidebar'], on: ['사이드바 펼치기', 'Expand sidebar'], toggle: 'tree', words: ['tree sidebar folders 트리 사이드바 폴더', 'tree sidebar folders'] },
  terminal: {
    group: 'misc', palette: 58, label: ['터미널 패널', 'Terminal panel'], keys: ['Ctrl+`'],
    title: ['여기서 터미널 열기 (새 창)', 'Open terminal here (new window)'], window: true,
    words: ['terminal shell console 터미널 셸 콘솔', 'terminal shell console'] },
  'view-detail': { group: 'misc', palette: 29, label: ['보기: 상세', 'View: details'], keys: ['Ctrl+1'], menu: ['상세', 'Details'],
    words: ['view details list 보기 상세', 'view details list'],
  },
  'view-brief': { group: 'misc', palette: 30, label: ['보기: 브리프', 'View: brief'], keys: ['Ctrl+2'], menu: ['브리프', 'Brief'],
    words: ['view brief columns 보기 브리프', 'view brief columns'],
  },
  'view-thumbs': { group: 'misc', palette: 31, label: ['보기: 썸네일', 'View: thumbnails'], keys: ['Ctrl+3'], menu: ['썸네일', 'Thumbnails'],
    words: ['view thumbnails 보기 썸네일', 'view thumbnails'],
  },
  'view-canvas': { group: 'misc', palette: 32, label: ['보기: 캔버스', 'View: canvas'], keys: ['Ctrl+4'],
    words: ['view canvas board 보기 캔버스', 'view canvas board'],
  },
  'view-cycle': { group: 'misc', palette: 33, label: ['보기 방식 순환', 'Cycle view mode'], keys: ['Ctrl+Shift+F1'],
    words: ['view mode cycle 보기 방식 순환', 'view mode cycle'],
  },
  'zoom-in': { group: 'misc', palette: 36, label: ['UI 확대', 'Zoom in UI'], keys: ['Ctrl+=', 'Ctrl++'], window: true,
    words: ['zoom in larger 확대 배율', 'zoom in larger'],
  },
  'zoom-out': { group: 'misc', palette: 37, label: ['UI 축소', 'Zoom out UI'], keys: ['Ctrl+-'], window: true,
    words: ['zoom out smaller 축소 배율', 'zoom out smaller'],
  },
  'zoom-reset': { group: 'misc', palette: 38, label: ['UI 배율 초기화 (100%)', 'Reset UI scale (100%)'], keys: ['Ctrl+0'], window: true,
    words: ['zoom reset scale 배율 초기화', 'zoom reset scale'],
  },
  hidden: {
    group: 'misc', palette: 21, label: ['숨김 파일 토글', 'Toggle hidden files'], keys: ['Ctrl+H'], menu: ['숨김 파일 표시', 'Show hidden files'],
    title: ['숨김 파일 표시', 'Show hidden files'], on: ['숨김 파일 숨기기', 'Hide hidden files'], toggle: 'hidden',
    words: ['hidden dotfiles 숨김', 'hidden dotfiles'],
  },
  settings: {
    group: 'misc', palette: 22, label: ['설정', 'Settings'], keys: ['Ctrl+,'], menu: ['설정…', 'Settings…'],
    words: ['settings options preferences 설정 옵션', 'settings options preferences'],
  },
  keymap: {
    group: 'misc', palette: 25, label: ['단축키 재정의', 'Customize shortcuts'], keys: [], menu: ['단축키 재정의…', 'Customize shortcuts…'],
    words: ['shortcuts keys keymap 단축키', 'shortcuts keys keymap'],
  },
  cheatsheet: {
    group: 'misc', palette: 76, label: ['단축키 치트시트', 'Shortcut cheat sheet'], keys: ['F1', '?'], sheet: ['이 치트시트', 'This cheat sheet'], words: ['shortcuts cheat sheet help 단축키 치트시트 도움말', 'shortcuts cheat sheet help'] },

  // ---- not bindable ---------------------------------------------------------------------------
  'path-edit': { group: 'nav', label: ['경로 편집', 'Edit path'], window: true },
  'pack-here': {
    group: 'fileops', label: ['ZIP으로 압축… (현재 폴더)', 'Archive as ZIP… (this folder)'],
  },
  'unpack-here': {
    group: 'fileops', label: ['압축 풀기… (현재 폴더)', 'Extract… (this folder)'],
    many: ['압축 풀기… ({n}개, 현재 폴더)', 'Extract… ({n}, this folder)'],
  },
  'nfc-fix': {
    group: 'fileops', palette: 16, label: ['NFC로 맞추기 (자모 분리 이름)…', 'Normalize to NFC (decomposed names)…'],
    title: ['이름변경 › NFC로 맞추기 (자모 분리)', 'Rename › Normalize to NFC (decomposed)'], words: ['nfc normalize decomposed 자모 분리 정규화', 'nfc normalize decomposed'] },
  goto: { group: 'nav', palette: 20, label: ['경로로 이동…', 'Go to path…'], words: ['go to path jump 경로 이동', 'go to path jump'] },
  'theme-editor': { group: 'misc', palette: 23, label: ['테마 편집기…', 'Theme editor…'],
    words: ['theme editor colors 테마 편집기 색상', 'theme editor colors'],
  },
  'bg-effect': { group: 'misc', palette: 24, label: ['배경효과…', 'Background effect…'],
    words: ['background effect snow leaves waves 배경 효과 눈 낙엽 물결', 'background effect snow leaves waves'],
  },
  'theme-dark': { group: 'misc', palette: 26, label: ['테마: 다크', 'Theme: Dark'],
    words: ['theme dark mode 테마 다크 어두운', 'theme dark mode'],
  },
  'theme-light': { group: 'misc', palette: 27, label: ['테마: 라이트', 'Theme: Light'],
    words: ['theme light mode 테마 라이트 밝은', 'theme light mode'],
  },
  'theme-system': { group: 'misc', palette: 28, label: ['테마: 시스템 연동', 'Theme: Follow system'],
    words: ['theme system auto mode 테마 시스템 자동', 'theme system auto mode'],
  },
  'cols-cycle': { group: 'misc', palette: 34, label: ['컬럼 프리셋 순환', 'Cycle column preset'], window: true,
    words: ['columns preset cycle 컬럼 프리셋 순환', 'columns preset cycle'],
  },
  'cols-config': {
    group: 'misc', palette: 35, label: ['컬럼 구성…', 'Configure columns…'], words: ['columns 컬럼', 'columns'],
  },
  columns: { group: 'misc', palette: 67, label: ['컨텐츠 컬럼 구성… (WDX)', 'Content columns… (WDX)'],
    words: ['content columns wdx plugin 컨텐츠 컬럼 플러그인', 'content columns wdx plugin'],
  },
  mirror: { group: 'nav', palette: 47, label: ['반대 패널을 현재 폴더로', 'Mirror other panel to this folder'],
    words: ['mirror other panel same folder 반대 패널 같은 폴더', 'mirror other panel same folder'],
  },
  'select-none': { group: 'select', palette: 49, label: ['선택 해제', 'Deselect all'],
    words: ['deselect none clear selection 선택 해제', 'deselect none clear selection'],
  },
  'select-invert': { group: 'select', palette: 50, label: ['선택 반전', 'Invert selection'], words: ['invert selection 선택 반전', 'invert selection'] },
  'select-ext': { group: 'select', palette: 53, label: ['선택: 같은 확장자', 'Select: same extension'],
    words: ['select same extension 같은 확장자 선택', 'select same extension'],
  },
  'sort-name': { group: 'misc', palette: 54, label: ['정렬: 이름', 'Sort: Name'], words: ['sort name 정렬 이름', 'sort name'] },
  'sort-ext': { group: 'misc', palette: 55, label: ['정렬: 확장자', 'Sort: Extension'], words: ['sort extension type 정렬 확장자', 'sort extension type'] },
  'sort-size': { group: 'misc', palette: 56, label: ['정렬: 크기 (큰 순)', 'Sort: Size (largest first)'],
    words: ['sort size largest 정렬 크기', 'sort size largest'],
  },
  'sort-date': { group: 'misc', palette: 57, label: ['정렬: 수정일 (최신 순)', 'Sort: Date modified (newest first)'],
    words: ['sort date modified newest 정렬 수정일 날짜', 'sort date modified newest'],
  },
  'terminal-pane': {
    group: 'misc', palette: 59, label: ['터미널 패널', 'Terminal panel'],
    title: ['터미널 패널 열기', 'Open terminal panel'], on: ['터미널 패널 숨기기', 'Hide terminal panel'], toggle: 'terminalShown',
    window: true, words: ['terminal pane panel 터미널 패널', 'terminal pane panel'] },
  explorer: { group: 'misc', palette: 60, label: REVEAL_LABEL,
    words: ['reveal explorer file manager show 탐색기 파일 관리자 보기 위치', 'reveal explorer file manager show'],
  },
  'create-link': {
    group: 'fileops', palette: 63, label: ['심볼릭 링크 만들기 (반대 패널로)', 'Create symbolic link (in other panel)'], words: ['symbolic link symlink create 심볼릭 링크 만들기', 'symbolic link symlink create'] },
  'goto-link-target': { group: 'nav', palette: 64, label: ['링크 대상으로 이동', 'Go to link target'],
    words: ['link target go 링크 대상 이동', 'link target go'],
  },
  plugins: { group: 'misc', palette: 65, label: ['플러그인 관리…', 'Manage plugins…'],
    words: ['plugins manage 플러그인 관리', 'plugins manage'],
  },
  'plugin-directory': {
    group: 'misc', palette: 66, label: ['플러그인 디렉토리… (원클릭 설치)', 'Plugin directory… (one-click install)'],
    menu: ['플러그인 디렉토리… (원클릭 설치)', 'Plugin directory…'], words: ['plugin directory install 플러그인 디렉토리 설치', 'plugin directory install'] },
  'wlx-close': { group: 'misc', palette: 68, label: ['WLX 뷰어 닫기', 'Close WLX viewer'],
    words: ['wlx viewer close plugin 뷰어 닫기 플러그인', 'wlx viewer close plugin'],
  },
  home: { group: 'nav', palette: 69, label: ['홈 폴더로 이동', 'Go to home folder'], words: ['home folder 홈 폴더', 'home folder'] },
  'recent-view': { group: 'nav', palette: 70, label: ['최근 항목 (가상 폴더)', 'Recent items (virtual folder)'],
    words: ['recent items virtual 최근 항목 가상 폴더', 'recent items virtual'],
  },
  'network-view': { group: 'nav', palette: 71, label: ['네트워크 (WFX 마운트)', 'Network (WFX mounts)'],
    words: ['network remote wfx mounts 네트워크 원격', 'network remote wfx mounts'],
  },
  'net-manager': {
    group: 'misc', palette: 72, label: ['내장 접속 관리 (SFTP·FTP)…', 'Manage built-in connections (SFTP·FTP)…'], words: ['sftp ftp connections remote manage 접속 관리 원격', 'sftp ftp connections remote manage'] },
  'smart-view': { group: 'nav', palette: 73, label: ['스마트 폴더 (저장된 검색)', 'Smart folders (saved searches)'],
    words: ['smart folders saved searches 스마트 폴더 저장된 검색', 'smart folders saved searches'],
  },
  'smart-manager': { group: 'misc', palette: 74, label: ['스마트 폴더 관리…', 'Manage smart folders…'],
    words: ['smart folders manage 스마트 폴더 관리', 'smart folders manage'],
  },
  'wfx-manager': { group: 'misc', palette: 75, label: ['WFX 접속 관리…', 'Manage WFX connections…'],
    words: ['wfx connections manage plugin 접속 관리 플러그인', 'wfx connections manage plugin'],
  },
  onboarding: {
    group: 'misc', palette: 77, label: ['둘러보기 (소개 투어)', 'Take the tour (intro)'], menu: ['둘러보기 (소개 투어)', 'Take the tour'],
    words: ['tour intro welcome 둘러보기 소개 투어', 'tour intro welcome'] },
  'guide-web': { group: 'misc', palette: 78, label: ['사용 가이드 (웹)', 'User guide (web)'],
    words: ['guide manual help web 사용 가이드 도움말', 'guide manual help web'],
  },
  'maker-site': { group: 'misc', label: ['만든 곳 — Hollowbrink', 'Made by — Hollowbrink'] },
  'check-update': {
    group: 'misc', palette: 79, label: ['업데이트 확인', 'Check for updates'], menu: ['업데이트 확인…', 'Check for updates…'], window: true, words: ['update check version 업데이트 확인', 'update check version'] },
  about: { group: 'misc', palette: 80, label: ['brindlemoss 정보', 'About brindlemoss'],
    words: ['about version info 정보 버전', 'about version info'],
  },
  'fav-toggle': {
    group: 'nav', palette: 87, label: ['현재 폴더 즐겨찾기에 추가', 'Add current folder to Favorites'],
    on: ['현재 폴더 즐겨찾기 제거', 'Remove current folder from Favorites'], toggle: 'favorite', words: ['favorites bookmark folder 즐겨찾기 북마크', 'favorites bookmark folder'] },
  'convert-image': { group: 'fileops', label: ['이미지 포맷 변환…', 'Convert image format…'] },
  'convert-video': { group: 'fileops', label: ['영상 포맷 변환…', 'Convert video format…'] },
} as const satisfies Record<string, ActionSpec>;

export type ActionId = keyof typeof ACTIONS;

export const ACTION_IDS = Object.keys(ACTIONS) as ActionId[];

export const specOf = (id: ActionId): ActionSpec => ACTIONS[id];

/** The ids of one group. */
export type GroupIds<G extends ActionGroup> = {
  [K in ActionId]: (typeof ACTIONS)[K]['group'] extends G ? K : never;
}[ActionId];
