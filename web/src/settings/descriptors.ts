// Every setting edited in the settings dialog: where it is shown, its texts,
// its kind and choices. Defaults live beside each descriptor.

import type { TextPair } from '../i18n/lang';

export type SettingGroup = 'general' | 'layout' | 'files' | 'fileops' | 'viewing' | 'canvas' | 'display' | 'integration';

export interface SettingOption {
  value: string;
  label: TextPair;
}

export interface SettingDescriptor {
  key: string;
  label: TextPair;
  desc: TextPair;
  group: SettingGroup;
  section: string;
  hint: string;
  type: 'bool' | 'select' | 'text';
  default: boolean | string;
  options?: SettingOption[];
  placeholder?: TextPair;
  pickDir?: boolean;
  pickFile?: boolean;
  advanced?: boolean;
}

type Extra = Partial<Pick<SettingDescriptor, 'placeholder' | 'pickDir' | 'pickFile' | 'advanced'>> & { hint?: string };

/** Option list; a plain string label is the same in both languages. */
function opts(...list: [string, string | TextPair][]): SettingOption[] {
  return list.map(([value, label]) => ({ value, label: typeof label === 'string' ? [label, label] : label }));
}

function hintOf(key: string, label: TextPair, extra?: string): string {
  return [key, label[1], label[0], extra ?? ''].join(' ').trim().toLowerCase();
}

function bool(key: string, def: boolean, where: [SettingGroup, string], label: TextPair, desc: TextPair, extra: Extra = {}): SettingDescriptor {
  const { hint, ...rest } = extra;
  return { key, label, desc, group: where[0], section: where[1], hint: hintOf(key, label, hint), type: 'bool', default: def, ...rest };
}

function select(key: string, def: string, where: [SettingGroup, string], label: TextPair, desc: TextPair, options: SettingOption[], extra: Extra = {}): SettingDescriptor {
  const { hint, ...rest } = extra;
  return { key, label, desc, group: where[0], section: where[1], hint: hintOf(key, label, hint), type: 'select', default: def, options, ...rest };
}

function text(key: string, where: [SettingGroup, string], label: TextPair, desc: TextPair, extra: Extra = {}): SettingDescriptor {
  const { hint, ...rest } = extra;
  return { key, label, desc, group: where[0], section: where[1], hint: hintOf(key, label, hint), type: 'text', default: '', ...rest };
}

const ON_OFF_AUTO = opts(['auto', ['시스템 설정 따름', 'Follow system']], ['on', ['켜기', 'On']], ['off', ['끄기', 'Off']]);

/** Start-up, layout, the lists, file operations and the outside programs; `lang` defaults to the web view's language. */
function windowAndFileSettings(systemLang: 'ko' | 'en'): SettingDescriptor[] {
  return [
    select('lang', systemLang, ['general', 'lang'], ['언어', 'Language'],
      ['화면에 쓰는 언어입니다. 바꾸면 창을 다시 불러옵니다.', 'The language of the interface. Changing it reloads the window.'],
      opts(['ko', '한국어'], ['en', 'English']), { hint: 'language korean english 한국어' }),
    select('restoreSession', 'locked', ['general', 'startup'], ['시작 시 탭 복원', 'Restore tabs on startup'],
      ['프로그램을 다시 열 때 지난 탭을 얼마나 되살릴지 정합니다.', 'Which tabs of the last run come back when the program starts.'],
      opts(['all', ['기존 탭 모두 복원', 'Restore all tabs']], ['locked', ['잠긴 탭만 복원', 'Locked tabs only']], ['off', ['모두 처음부터', 'Fresh start']])),
    bool('startSinglePane', false, ['general', 'startup'], ['시작 시 단일 패널', 'Start with a single panel'],
      ['시작할 때 패널 하나만 보여 줍니다.', 'Shows one panel at start.']),
    bool('rememberWindowState', false, ['general', 'startup'], ['창 위치·크기 기억', 'Remember window position & size'],
      ['창을 닫을 때의 위치와 크기로 다시 엽니다.', 'Reopens the window where and as large as it was.']),
    bool('showHidden', false, ['files', 'list'], ['숨김 파일 표시', 'Show hidden files'],
      ['숨김 파일과 폴더도 목록에 보여 줍니다.', 'Lists hidden files and folders too.']),
    bool('bookmarkBar', true, ['layout', 'bars'], ['북마크 바 표시', 'Show bookmark bar'],
      ['패널 위에 북마크 바를 보여 줍니다.', 'Shows the bookmark bar above the panels.']),
    bool('projectBar', true, ['layout', 'bars'], ['프로젝트(작업 공간) 사용', 'Enable projects (workspaces)'],
      ['탭 묶음을 프로젝트로 저장하고 전환합니다.', 'Saves and switches sets of tabs as projects.']),
    bool('menuBar', true, ['layout', 'bars'], ['상단 메뉴 막대 표시', 'Show top menu bar'],
      ['창 위쪽에 메뉴 막대를 보여 줍니다.', 'Shows the menu bar at the top of the window.']),
    bool('sidebarCalendar', true, ['layout', 'sidebar'], ['사이드바 캘린더 표시', 'Show sidebar calendar'],
      ['사이드바 아래에 달력을 보여 줍니다.', 'Shows a calendar at the bottom of the sidebar.']),
    text('notesPath', ['layout', 'sidebar'], ['메모 저장 폴더', 'Notes folder'],
      ['메모를 저장할 폴더입니다. 비우면 기본 폴더를 씁니다.', 'Where notes are kept; empty uses the default folder.'], { pickDir: true }),
    bool('commandLine', false, ['layout', 'cmdline'], ['하단 명령줄 표시', 'Show bottom command line'],
      ['창 아래에 명령줄을 보여 줍니다.', 'Shows a command line at the bottom of the window.']),
    select('commandLineTarget', 'active', ['layout', 'cmdline'], ['명령줄 대상 패널', 'Command line target panel'],
      ['명령줄이 어느 패널의 폴더에서 실행될지 정합니다.', 'The panel whose folder the command line runs in.'],
      opts(['active', ['활성 패널', 'Active panel']], ['left', ['왼쪽 패널', 'Left panel']], ['right', ['오른쪽 패널', 'Right panel']])),
    bool('cliPathsToActive', false, ['layout', 'cmdline'], ['명령줄 경로를 활성 패널로', 'Command-line paths to active panel'],
      ['실행 인자로 받은 경로를 활성 패널부터 엽니다.', 'Paths from the launch command open in the active panel first.']),
    bool('tabFullWidth', false, ['layout', 'tabs'], ['탭 이름 전체 표시', 'Show full tab names'],
      ['탭 이름을 줄이지 않고 모두 보여 줍니다.', 'Tab names are shown whole, not shortened.']),
    bool('lockedTabIconOnly', false, ['layout', 'tabs'], ['잠긴 탭 아이콘만 표시', 'Show locked tabs as icon only'],
      ['잠긴 탭은 아이콘만 보여 자리를 아낍니다.', 'Locked tabs show only their icon to save room.']),
    bool('clearSelOnClick', true, ['files', 'list'], ['클릭 시 이전 선택 해제', 'Click clears previous selection'],
      ['항목을 누르면 앞서 고른 항목의 선택이 풀립니다.', 'A click on a row drops the earlier selection.']),
    bool('autoRefresh', true, ['fileops', 'refresh'], ['자동 새로고침', 'Auto refresh'],
      ['폴더가 바뀌면 목록을 저절로 새로 고칩니다.', 'Lists refresh themselves when their folder changes.']),
    bool('confirmDelete', true, ['fileops', 'delete'], ['휴지통 삭제 확인', 'Confirm move to Recycle Bin'],
      ['휴지통으로 보내기 전에 묻습니다.', 'Asks before moving items to the trash.']),
    select('pasteTextExt', 'txt', ['fileops', 'paste'], ['붙여넣기 기본 확장자 — 텍스트', 'Paste default extension — text'],
      ['붙여넣은 글을 파일로 만들 때 쓰는 확장자입니다.', 'The extension of files made from pasted text.'],
      opts(['txt', 'TXT'], ['md', ['MD (마크다운)', 'MD (Markdown)']])),
    select('pasteImageExt', 'png', ['fileops', 'paste'], ['붙여넣기 기본 확장자 — 그림', 'Paste default extension — image'],
      ['붙여넣은 그림을 파일로 만들 때 쓰는 형식입니다.', 'The format of files made from pasted images.'],
      opts(['png', ['PNG (무손실·투명 유지)', 'PNG (lossless, keeps transparency)']], ['jpg', ['JPG (작음·투명 없음)', 'JPG (smaller, no transparency)']],
        ['webp', ['WEBP (작음·투명 유지)', 'WEBP (smaller, keeps transparency)']])),
    bool('gitDecorations', true, ['files', 'badges'], ['Git·SVN 인식', 'Git & SVN awareness'],
      ['작업 사본의 파일 상태를 목록에 표시합니다.', 'Marks the state of working-copy files in the lists.']),
    bool('cloudBadges', true, ['files', 'badges'], ['클라우드 동기화 인식', 'Cloud sync awareness'],
      ['클라우드 동기화 상태를 배지로 표시합니다.', 'Shows the cloud sync state as badges.']),
    bool('appIcons', true, ['files', 'badges'], ['앱별 파일 아이콘', 'Per-app file icons'],
      ['시스템이 주는 파일 아이콘을 씁니다.', 'Uses the file icons the system provides.']),
    bool('shellOverlays', false, ['files', 'badges'], ['오버레이 아이콘 표시', 'Show overlay icons'],
      ['시스템의 오버레이 아이콘을 함께 보여 줍니다.', 'Shows the system overlay icons too.']),
    select('quickSearchMode', 'jump', ['files', 'list'], ['빠른 찾기 방식', 'Quick find mode'],
      ['목록에서 글자를 칠 때 커서를 옮길지 목록을 거를지 정합니다.', 'Typing in a list moves the cursor or filters the list.'],
      opts(['jump', ['커서 이동', 'Jump cursor']], ['filter', ['목록 필터', 'Filter list']])),
    select('folderSearch', 'builtin', ['integration', 'search'], ['폴더 검색 방식 (Ctrl+P)', 'Folder search source (Ctrl+P)'],
      ['Ctrl+P 폴더 찾기에 쓰는 원본입니다.', 'Where Ctrl+P looks for folders.'],
      opts(['builtin', ['자체 (즐겨찾기·최근)', 'Built-in (favorites·recent)']], ['everything', 'Everything'])),
    select('terminal', 'system', ['integration', 'tools'], ['터미널', 'Terminal'],
      ['밖에서 여는 터미널 프로그램입니다. 이 시스템에서는 기본 터미널(x-terminal-emulator)을 엽니다.',
        "The terminal program opened outside; here the system's default terminal (x-terminal-emulator)."],
      opts(['system', ['시스템 터미널 (x-terminal-emulator)', 'System terminal (x-terminal-emulator)']])),
    text('editorPath', ['integration', 'tools'], ['편집기', 'Editor'],
      ['파일을 편집할 때 여는 프로그램입니다. 비우면 기본 프로그램을 씁니다.', 'The program that edits files; empty uses the default one.'], { pickFile: true }),
    bool('rcloneEnabled', true, ['integration', 'cloud'], ['rclone 클라우드 리모트 연동', 'rclone cloud remotes'],
      ['rclone에 설정된 클라우드 리모트를 보여 줍니다.', 'Shows the cloud remotes configured in rclone.']),
    text('rclonePath', ['integration', 'cloud'], ['rclone 실행 파일', 'rclone executable'],
      ['rclone 실행 파일의 위치입니다. 비우면 자동으로 찾습니다.', 'Where the rclone program is; empty finds it automatically.'], { advanced: true, pickFile: true }),
    text('ffmpegPath', ['integration', 'tools'], ['ffmpeg 실행 파일', 'ffmpeg executable'],
      ['ffmpeg 실행 파일의 위치입니다. 비우면 자동으로 찾습니다.', 'Where the ffmpeg program is; empty finds it automatically.'], { advanced: true, pickFile: true }),
    text('blenderPath', ['integration', 'tools'], ['Blender 실행 파일', 'Blender executable'],
      ['Blender 실행 파일의 위치입니다. 비우면 자동으로 찾습니다.', 'Where the Blender program is; empty finds it automatically.'], { advanced: true, pickFile: true }),
  ];
}

/** The viewer and media, the look of rows and thumbnails, the canvas, the screen and the weather. */
function viewingAndLookSettings(): SettingDescriptor[] {
  return [
    bool('viewerNewWindow', false, ['viewing', 'window'], ['F3 보기를 새 창으로', 'Open F3 view in a new window'],
      ['F3으로 여는 보기 창을 따로 띄웁니다.', 'F3 opens the viewer in a window of its own.']),
    bool('previewAutoplay', false, ['viewing', 'media'], ['미리보기에서 미디어 자동 재생', 'Auto-play media in preview'],
      ['소리와 영상을 열자마자 재생합니다.', 'Audio and video start playing when opened.']),
    bool('previewLoop', false, ['viewing', 'media'], ['미리보기에서 미디어 반복 재생', 'Loop media in preview'],
      ['소리와 영상을 되풀이해 재생합니다.', 'Audio and video play in a loop.']),
    select('selStyle', 'invert', ['files', 'look'], ['선택 파일 표시', 'Selected file style'],
      ['선택한 항목을 어떻게 보여 줄지 정합니다.', 'How selected rows look.'],
      opts(['invert', ['역상 (반전)', 'Inverted']], ['bold', ['진하게', 'Bold']], ['outline', ['외곽선', 'Outline']], ['outline-glow', ['외곽선 글로우', 'Outline glow']])),
    select('cursorStyle', 'outline', ['files', 'look'], ['커서 행 표시', 'Cursor row style'],
      ['커서가 있는 행을 어떻게 보여 줄지 정합니다.', 'How the cursor row looks.'],
      opts(['outline', ['외곽선', 'Outline']], ['fill', ['채움', 'Fill']], ['outline-glow', ['외곽선 글로우', 'Outline glow']])),
    bool('pointerGlow', false, ['display', 'screen'], ['마우스 포인터 글로우', 'Mouse pointer glow'],
      ['마우스 포인터 둘레를 은은하게 밝힙니다.', 'A soft glow follows the mouse pointer.']),
    select('thumbSize', 'm', ['files', 'thumbs'], ['썸네일 기본 크기', 'Default thumbnail size'],
      ['썸네일 보기의 기본 크기입니다.', 'The default size of the thumbnail view.'],
      opts(['s', ['작게', 'Small']], ['m', ['보통', 'Medium']], ['l', ['크게', 'Large']], ['xl', ['아주 크게', 'Extra large']])),
    select('listThumbs', 'off', ['files', 'thumbs'], ['목록 썸네일 (상세·브리프)', 'List thumbnails (details·brief)'],
      ['상세·브리프 목록에 작은 썸네일을 보여 줍니다.', 'Shows small thumbnails in the detail and brief lists.'],
      opts(['off', ['끄기 (아이콘)', 'Off (icons)']], ['s', ['작게', 'Small']], ['m', ['보통', 'Medium']], ['l', ['크게', 'Large']])),
    select('colMinWidth', '24', ['files', 'look'], ['컬럼 최소 너비', 'Minimum column width'],
      ['목록 열을 이보다 좁게 줄일 수 없습니다.', 'List columns cannot be made narrower than this.'],
      opts(['16', '16px'], ['24', ['24px (기본)', '24px (default)']], ['40', '40px'], ['60', '60px'], ['80', '80px'])),
    bool('thumbDiskCache', true, ['files', 'thumbs'], ['썸네일 디스크 캐시', 'Thumbnail disk cache'],
      ['만든 썸네일을 디스크에 보관해 다시 씁니다.', 'Keeps made thumbnails on disk for reuse.']),
    select('canvasTileBorder', 'none', ['canvas', 'card'], ['캔버스 카드 테두리', 'Canvas card border'],
      ['캔버스 카드의 테두리 모양입니다.', 'The border of canvas cards.'],
      opts(['none', ['없음', 'None']], ['solid', ['실선', 'Solid']], ['dashed', ['점선', 'Dashed']])),
    select('canvasTileBorderWidth', '1', ['canvas', 'card'], ['캔버스 카드 테두리 굵기', 'Canvas card border width'],
      ['캔버스 카드 테두리의 굵기입니다.', 'The width of canvas card borders.'],
      opts(['1', ['얇게 (1px)', 'Thin (1px)']], ['2', ['보통 (2px)', 'Medium (2px)']], ['3', ['굵게 (3px)', 'Thick (3px)']])),
    select('canvasLabelBg', 'none', ['canvas', 'card'], ['캔버스 제목 바탕', 'Canvas title background'],
      ['캔버스 카드 제목 뒤의 바탕입니다.', 'The background behind canvas card titles.'],
      opts(['none', ['없음', 'None']], ['translucent', ['반투명', 'Translucent']], ['opaque', ['불투명', 'Opaque']])),
    bool('canvasLabelHover', false, ['canvas', 'card'], ['캔버스 제목 호버 시에만 표시', 'Show canvas titles on hover only'],
      ['마우스를 올렸을 때만 카드 제목을 보여 줍니다.', 'Card titles show only under the mouse.']),
    bool('canvasTileRound', true, ['canvas', 'card'], ['캔버스 카드 둥근 모서리', 'Rounded canvas cards'],
      ['캔버스 카드의 모서리를 둥글게 합니다.', 'Canvas cards get rounded corners.']),
    bool('canvasGroupRound', true, ['canvas', 'group'], ['캔버스 그룹 둥근 모서리', 'Rounded canvas groups'],
      ['캔버스 그룹의 모서리를 둥글게 합니다.', 'Canvas groups get rounded corners.']),
    select('canvasGroupBorder', 'dashed', ['canvas', 'group'], ['캔버스 그룹 테두리', 'Canvas group border'],
      ['캔버스 그룹의 테두리 모양입니다.', 'The border of canvas groups.'],
      opts(['dashed', ['점선', 'Dashed']], ['solid', ['실선', 'Solid']], ['none', ['없음', 'None']])),
    select('canvasGroupLabelBg', 'accent', ['canvas', 'group'], ['캔버스 그룹 제목 바탕', 'Canvas group title background'],
      ['캔버스 그룹 제목 뒤의 바탕입니다.', 'The background behind canvas group titles.'],
      opts(['accent', ['강조색', 'Accent']], ['translucent', ['반투명', 'Translucent']], ['opaque', ['불투명', 'Opaque']], ['none', ['없음', 'None']])),
    bool('canvasSnap', true, ['canvas', 'layout'], ['캔버스 스냅', 'Canvas snapping'],
      ['카드를 옮길 때 격자에 맞춥니다.', 'Cards snap to a grid while moved.']),
    select('canvasSnapStep', '8', ['canvas', 'layout'], ['캔버스 스냅 간격', 'Canvas snap step'],
      ['스냅 격자의 간격입니다.', 'The spacing of the snap grid.'],
      opts(['4', ['촘촘하게 (4px)', 'Fine (4px)']], ['8', ['보통 (8px)', 'Medium (8px)']], ['16', ['넓게 (16px)', 'Wide (16px)']],
        ['24', ['아주 넓게 (24px)', 'Wider (24px)']], ['32', ['가장 넓게 (32px)', 'Widest (32px)']])),
    select('canvasPackGap', '16', ['canvas', 'layout'], ['캔버스 배치 간격', 'Canvas pack gap'],
      ['자동 배치 때 카드 사이의 간격입니다.', 'The gap between cards when they are arranged.'],
      opts(['8', ['좁게 (8px)', 'Tight (8px)']], ['16', ['보통 (16px)', 'Medium (16px)']], ['24', ['넓게 (24px)', 'Wide (24px)']],
        ['32', ['아주 넓게 (32px)', 'Wider (32px)']], ['48', ['가장 넓게 (48px)', 'Widest (48px)']])),
    select('canvasEdgeStyle', 'curve', ['canvas', 'layout'], ['캔버스 연결선 형태', 'Canvas connector style'],
      ['카드를 잇는 선의 모양입니다.', 'The shape of lines joining cards.'],
      opts(['curve', ['곡선 (기본)', 'Curved (default)']], ['straight', ['직선', 'Straight']], ['step', ['직각', 'Right-angle']])),
    bool('zoomFixedChrome', false, ['display', 'screen'], ['확대 시 상/하단 막대 고정', 'Keep top/bottom bars fixed when zooming'],
      ['화면을 확대해도 위아래 막대는 그대로 둡니다.', 'Zooming leaves the top and bottom bars at their size.']),
    select('reduceMotion', 'auto', ['display', 'a11y'], ['모션 줄이기', 'Reduce motion'],
      ['움직임과 전환 효과를 줄입니다.', 'Cuts animations and transitions.'], ON_OFF_AUTO),
    select('highContrast', 'auto', ['display', 'a11y'], ['고대비', 'High contrast'],
      ['테두리와 흐린 글자를 진하게 합니다.', 'Strengthens borders and dim text.'], ON_OFF_AUTO),
    bool('weatherEnabled', false, ['layout', 'weather'], ['날씨 표시', 'Show weather'],
      ['제목 표시줄에 날씨를 보여 줍니다.', 'Shows the weather in the title bar.']),
    text('weatherCity', ['layout', 'weather'], ['도시', 'City'],
      ['날씨를 볼 도시입니다. 비우면 위치로 찾습니다.', 'The city for the forecast; empty uses your location.'],
      { placeholder: ['예: 서울', 'e.g. Seoul'] }),
    select('weatherUnit', 'c', ['layout', 'weather'], ['온도 단위', 'Temperature unit'],
      ['온도를 보여 줄 단위입니다.', 'The unit of temperatures.'],
      opts(['c', ['섭씨 (°C)', 'Celsius (°C)']], ['f', ['화씨 (°F)', 'Fahrenheit (°F)']])),
  ];
}

/** Every setting, in the order the dialog shows them; `lang` defaults to the web view's language when the table is built. */
export function settingDescriptors(systemLang: 'ko' | 'en'): SettingDescriptor[] {
  return [...windowAndFileSettings(systemLang), ...viewingAndLookSettings()];
}

export const GROUP_LABELS: Record<SettingGroup, TextPair> = {
  general: ['일반', 'General'],
  layout: ['화면 구성', 'Layout'],
  files: ['파일 목록', 'File list'],
  fileops: ['파일 작업', 'File operations'],
  viewing: ['보기 창·미디어', 'Viewer & media'],
  canvas: ['캔버스 뷰', 'Canvas view'],
  display: ['화면·접근성', 'Screen & accessibility'],
  integration: ['외부 도구', 'External tools'],
};

/** Sections of each group in their order. */
export const SECTIONS: Record<SettingGroup, [string, TextPair][]> = {
  general: [['lang', ['언어', 'Language']], ['startup', ['시작과 창', 'Startup & window']]],
  layout: [['bars', ['막대', 'Bars']], ['tabs', ['탭', 'Tabs']], ['cmdline', ['명령줄', 'Command line']],
    ['sidebar', ['사이드바', 'Sidebar']], ['weather', ['날씨', 'Weather']]],
  files: [['list', ['목록과 선택', 'List & selection']], ['look', ['선택·커서 표시', 'Selection & cursor']],
    ['badges', ['배지·아이콘', 'Badges & icons']], ['thumbs', ['썸네일', 'Thumbnails']]],
  fileops: [['delete', ['삭제', 'Delete']], ['paste', ['붙여넣기', 'Paste']], ['refresh', ['새로고침', 'Refresh']]],
  viewing: [['window', ['보기 창', 'Viewer window']], ['media', ['미디어', 'Media']]],
  canvas: [['card', ['카드', 'Cards']], ['group', ['그룹', 'Groups']], ['layout', ['배치·연결선', 'Layout & edges']]],
  display: [['screen', ['화면', 'Screen']], ['a11y', ['접근성', 'Accessibility']]],
  integration: [['search', ['검색', 'Search']], ['tools', ['터미널·편집기', 'Terminal & editor']], ['cloud', ['클라우드', 'Cloud']]],
};
