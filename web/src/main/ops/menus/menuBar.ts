// The menu bar's menus: which actions each holds, in what order; the texts
// come from the action table.
import { t } from '../../../i18n/lang';
import { actionLabel, menuText } from '../actions/labels';
import type { Registry } from '../actions/registry';
import type { ActionId } from '../actions/table';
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
  const a = (id: ActionId, extra: Partial<MenuItem> = {}, on = false) => actionItem(reg, map, id, menuText(id, on), extra);
  const sep = { sep: true };
  const sort = (key: 'name' | 'ext' | 'size' | 'modified', label: string, extra: Partial<MenuItem> = {}): MenuItem =>
    ({ label, checked: s.sortKey === key, run: () => hooks.sort(key), ...extra });
  const toggle = (key: 'bookmarkBar' | 'projectBar' | 'menuBar', label: string, extra: Partial<MenuItem> = {}): MenuItem =>
    ({ label, checked: s[key], run: () => hooks.toggleSetting(key), ...extra });
  return [
    {
      label: t('파일', 'Files'),
      items: [
        a('view'), a('edit'), a('copy'), a('move'),
        a('mkdir'), a('newfile'), a('rename'),
        a('multi-rename'), a('pack'),
        a('delete'), a('info', sep),
      ],
    },
    {
      label: t('선택', 'Mark'),
      items: [
        a('select-all'), a('select-wild'),
        a('deselect-wild'),
        a('copy-path', sep), a('copy-name'),
      ],
    },
    {
      label: t('명령', 'Commands'),
      items: [
        a('palette'), a('search'),
        a('branch', {}, s.branch),
        a('filter'), a('tree'),
        a('terminal-pane', sep),
        a('swap', { sep: true, disabled: !s.dual }), a('split'),
        a('undo', sep), a('redo'),
      ],
    },
    {
      label: t('네트워크', 'Net'),
      items: [
        a('network'), a('smart-view'),
        a('smart-manager'),
        a('net-manager', sep),
        a('wfx-manager'),
      ],
    },
    {
      label: t('표시', 'Show'),
      items: [
        a('view-detail', { checked: s.viewMode === 'detail' }),
        a('view-brief', { checked: s.viewMode === 'brief' }),
        a('view-thumbs', { checked: s.viewMode === 'thumbs' }),
        sort('name', t('이름순', 'By name'), sep), sort('ext', t('확장자순', 'By extension')),
        sort('size', t('크기순', 'By size')), sort('modified', t('날짜순', 'By date')),
        a('hidden', { sep: true, checked: s.showHidden }),
        a('quickview', { checked: s.quickview }),
        a('refresh', sep),
      ],
    },
    {
      label: t('설정', 'Configuration'),
      items: [
        a('settings'), a('keymap'),
        a('theme-editor'), a('bg-effect'),
        a('plugins', sep), a('plugin-directory'),
        a('columns'),
        toggle('bookmarkBar', t('북마크 바 표시', 'Show bookmark bar'), sep),
        toggle('projectBar', t('프로젝트(작업 공간) 사용', 'Enable projects (workspaces)')),
        toggle('menuBar', t('상단 메뉴 막대 표시', 'Show top menu bar')),
      ],
    },
    {
      label: t('도움말', 'Help'),
      items: [
        { label: actionLabel('guide-web'), run: () => hooks.openSite(true) },
        a('cheatsheet'), a('onboarding'),
        a('check-update', sep),
        { label: actionLabel('maker-site'), sep: true, run: () => hooks.openSite(false) },
        a('about'),
      ],
    },
  ];
}
