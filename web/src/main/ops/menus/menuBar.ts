// The menu bar's menus.
import { t } from '../../../i18n/lang';
import type { Registry } from '../actions/registry';
import type { Keymap } from '../keys/keymap';
import { type MenuItem, actionItem } from './items';

export interface Menu {
  label: string;
  items: MenuItem[];
}

export interface MenuBarState {
  dual: boolean;
  branch: boolean;
  viewMode: string;
  sortKey: string;
  showHidden: boolean;
  quickview: boolean;
  bookmarkBar: boolean;
  projectBar: boolean;
  menuBar: boolean;
}

export interface MenuBarHooks {
  sort(key: 'name' | 'ext' | 'size' | 'modified'): void;
  toggleSetting(key: 'bookmarkBar' | 'projectBar' | 'menuBar'): void;
  openSite(guide: boolean): void;
}

export function menuBar(reg: Registry, map: Keymap, s: MenuBarState, hooks: MenuBarHooks): Menu[] {
  const a = (id: string, label: string, extra: Partial<MenuItem> = {}) => actionItem(reg, map, id, label, extra);
  const sep = { sep: true };
  const sort = (key: 'name' | 'ext' | 'size' | 'modified', label: string, extra: Partial<MenuItem> = {}): MenuItem =>
    ({ label, checked: s.sortKey === key, run: () => hooks.sort(key), ...extra });
  const toggle = (key: 'bookmarkBar' | 'projectBar' | 'menuBar', label: string, extra: Partial<MenuItem> = {}): MenuItem =>
    ({ label, checked: s[key], run: () => hooks.toggleSetting(key), ...extra });
  return [
    {
      label: t('파일', 'Files'),
      items: [
        a('view', t('보기 (뷰어)', 'View')), a('edit', t('편집', 'Edit')), a('copy', t('복사', 'Copy')), a('move', t('이동', 'Move')),
        a('mkdir', t('새 폴더', 'New folder')), a('newfile', t('새 파일', 'New file')), a('rename', t('이름 바꾸기', 'Rename')),
        a('multi-rename', t('일괄 이름 변경', 'Batch rename')), a('pack', t('압축 생성 (ZIP)', 'Create archive (ZIP)')),
        a('delete', t('삭제 (휴지통)', 'Delete')), a('info', t('속성 / 정보', 'Properties / Info'), sep),
      ],
    },
    {
      label: t('선택', 'Mark'),
      items: [
        a('select-all', t('모두 선택', 'Select all')), a('select-wild', t('와일드카드 선택', 'Wildcard select')),
        a('deselect-wild', t('와일드카드 선택 해제', 'Wildcard deselect')),
        a('copy-path', t('경로 복사 (클립보드)', 'Copy path'), sep), a('copy-name', t('파일명만 복사 (클립보드)', 'Copy names only')),
      ],
    },
    {
      label: t('명령', 'Commands'),
      items: [
        a('palette', t('명령 팔레트…', 'Command palette…')), a('search', t('전역 파일 검색…', 'Global file search…')),
        a('branch', s.branch ? t('브랜치 뷰 닫기', 'Close branch view') : t('브랜치 뷰 (하위 폴더 전체)', 'Branch view (all subfolders)')),
        a('filter', t('패널 내 필터', 'Filter in panel')), a('tree', t('폴더 트리 사이드바', 'Folder tree sidebar')),
        a('terminal-pane', t('터미널 패널', 'Terminal panel'), sep),
        a('swap', t('패널 좌우 바꾸기', 'Swap panels'), { sep: true, disabled: !s.dual }), a('split', t('패널 분할 토글', 'Toggle split panel')),
        a('undo', t('실행 취소', 'Undo'), sep), a('redo', t('다시 실행', 'Redo')),
      ],
    },
    {
      label: t('네트워크', 'Net'),
      items: [
        a('network', t('네트워크 (WFX 마운트)', 'Network (WFX mounts)')), a('smart-view', t('스마트 폴더 (저장된 검색)', 'Smart folders (saved searches)')),
        a('smart-manager', t('스마트 폴더 관리…', 'Manage smart folders…')),
        a('net-manager', t('내장 접속 관리 (SFTP·FTP)…', 'Manage built-in connections (SFTP·FTP)…'), sep),
        a('wfx-manager', t('WFX 접속 관리…', 'Manage WFX connections…')),
      ],
    },
    {
      label: t('표시', 'Show'),
      items: [
        a('view-detail', t('상세', 'Details'), { checked: s.viewMode === 'detail' }),
        a('view-brief', t('브리프', 'Brief'), { checked: s.viewMode === 'brief' }),
        a('view-thumbs', t('썸네일', 'Thumbnails'), { checked: s.viewMode === 'thumbs' }),
        sort('name', t('이름순', 'By name'), sep), sort('ext', t('확장자순', 'By extension')),
        sort('size', t('크기순', 'By size')), sort('modified', t('날짜순', 'By date')),
        a('hidden', t('숨김 파일 표시', 'Show hidden files'), { sep: true, checked: s.showHidden }),
        a('quickview', t('퀵 미리보기', 'Quick preview'), { checked: s.quickview }),
        a('refresh', t('새로 고침', 'Refresh'), sep),
      ],
    },
    {
      label: t('설정', 'Configuration'),
      items: [
        a('settings', t('설정…', 'Settings…')), a('keymap', t('단축키 재정의…', 'Customize shortcuts…')),
        a('theme-editor', t('테마 편집기…', 'Theme editor…')), a('bg-effect', t('배경효과…', 'Background effect…')),
        a('plugins', t('플러그인 관리…', 'Manage plugins…'), sep), a('plugin-directory', t('플러그인 디렉토리… (원클릭 설치)', 'Plugin directory…')),
        a('columns', t('컨텐츠 컬럼 구성… (WDX)', 'Content columns… (WDX)')),
        toggle('bookmarkBar', t('북마크 바 표시', 'Show bookmark bar'), sep),
        toggle('projectBar', t('프로젝트(작업 공간) 사용', 'Enable projects (workspaces)')),
        toggle('menuBar', t('상단 메뉴 막대 표시', 'Show top menu bar')),
      ],
    },
    {
      label: t('도움말', 'Help'),
      items: [
        { label: t('사용 가이드 (웹)', 'User guide (web)'), run: () => hooks.openSite(true) },
        a('cheatsheet', t('단축키 치트시트', 'Shortcut cheat sheet')), a('onboarding', t('둘러보기 (소개 투어)', 'Take the tour')),
        a('check-update', t('업데이트 확인…', 'Check for updates…'), sep),
        { label: t('만든 곳 — Hollowbrink', 'Made by — Hollowbrink'), sep: true, run: () => hooks.openSite(false) },
        a('about', t('brindlemoss 정보', 'About brindlemoss')),
      ],
    },
  ];
}
