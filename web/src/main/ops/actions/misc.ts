// Views, sorting, hidden files, the key map and the outside programs.
import { t } from '../../../i18n/lang';
import { chooseThemeMode } from '../../../theme/apply';
import { guidePage, makerSite } from '../../makerSite';
import { panelCan } from '../../places';
import { toggleSidebar } from '../../sidebar/state';
import type { SortKey } from '../../types';
import { type ActionContext, type GroupBodies, inActive } from './context';

export function miscActions(c: ActionContext): GroupBodies<'misc'> {
  const { ctl, win } = c;
  /** Sorts by a key, ascending for names and extensions, descending for size and date. */
  const sortNew = (key: SortKey) => () => {
    const p = c.panel(c.side());
    if (p.sortKey !== key) ctl.sortBy(c.side(), key);
    else if (p.sortAsc !== (key === 'name' || key === 'ext')) ctl.sortBy(c.side(), key);
  };
  return {
    'view-detail': inActive(c, (x) => ctl.setViewMode(x, 'detail')),
    'view-brief': inActive(c, (x) => ctl.setViewMode(x, 'brief')),
    'view-thumbs': inActive(c, (x) => ctl.setViewMode(x, 'thumbs')),
    'view-canvas': inActive(c, (x) => ctl.setViewMode(x, 'canvas')),
    'view-cycle': inActive(c, ctl.cycleViewMode),
    hidden: () => win.updateSettings({ showHidden: !win.settings().showHidden }),
    'theme-dark': () => chooseThemeMode('dark').catch(c.report),
    'theme-light': () => chooseThemeMode('light').catch(c.report),
    'theme-system': () => chooseThemeMode('system').catch(c.report),
    keymap: () => {
      c.closeOverlay('cheatsheet');
      c.openOverlay({ kind: 'keymap' });
    },
    tree: toggleSidebar,
    cheatsheet: () => c.openOverlay({ kind: 'cheatsheet' }),
    onboarding: () => c.openOverlay({ kind: 'tour' }),
    settings: () => c.openOverlay({ kind: 'settings' }),
    'theme-editor': () => c.openOverlay({ kind: 'settings', tab: 'theme' }),
    'bg-effect': () => c.openOverlay({ kind: 'settings', tab: 'bgeffect' }),
    about: () => c.openOverlay({ kind: 'settings', tab: 'about' }),
    'guide-web': () => void c.api.openPath(guidePage()).catch(c.report),
    'maker-site': () => void c.api.openPath(makerSite()).catch(c.report),
    'sort-name': sortNew('name'),
    'sort-ext': sortNew('ext'),
    'sort-size': sortNew('size'),
    'sort-date': sortNew('modified'),
    'net-manager': () => c.openOverlay({ kind: 'net-manager' }),
    'wfx-manager': () => c.openOverlay({ kind: 'wfx-manager' }),
    'smart-manager': () => c.openOverlay({ kind: 'smart-manager' }),
    plugins: () => c.openOverlay({ kind: 'plugin-mgr', view: 'installed' }),
    'plugin-directory': () => c.openOverlay({ kind: 'plugin-mgr', view: 'directory' }),
    'wlx-close': () => void c.api.wlxClose().catch(c.report),
    'cols-config': () => c.openOverlay({ kind: 'col-mgr' }),
    columns: () => c.openOverlay({ kind: 'col-mgr' }),
    info: () => {
      const p = c.panel(c.side());
      const cur = c.rows(c.side())[p.cursor];
      if (!panelCan(p, 'disk')) {
        c.toast(t('로컬 항목만 정보를 볼 수 있습니다', 'Properties are shown for local items only'), 'error');
        return;
      }
      const path = !cur || cur.isUp ? p.cwd : cur.path;
      if (path) c.openOverlay({ kind: 'info', path });
    },
    explorer: () => {
      const p = c.panel(c.side());
      const cur = c.rows(c.side())[p.cursor];
      const target = !cur || cur.isUp || !panelCan(p, 'listing') ? p.cwd : cur.path;
      c.api.revealInExplorer(target).catch(c.report);
    },
  };
}
