// Navigation: history, tabs, panels, places and the palette.
import { panelCan } from '../../places';
import { t } from '../../../i18n/lang';
import { toggleCurrentFolder, localFolderOf } from '../../bookmarks/actions';
import { NETWORK, RECENT, SMART } from '../../path/pathKinds';
import { type ActionContext, type GroupBodies, inActive } from './context';

export function navActions(c: ActionContext): GroupBodies<'nav'> {
  const { ctl } = c;
  const go = (path: string) => () => ctl.navigate(c.side(), path);
  const fav = () => toggleCurrentFolder(localFolderOf(c.panel(c.side())), c.toast);
  return {
    palette: () => {
      c.closeOverlay('menu');
      c.openOverlay({ kind: 'palette' });
    },
    back: inActive(c, ctl.goBack),
    forward: inActive(c, ctl.goForward),
    'go-up': inActive(c, ctl.goUp),
    'tab-new': inActive(c, ctl.tabNew),
    'tab-close': inActive(c, ctl.tabCloseAction),
    'tab-next': inActive(c, ctl.tabNext),
    swap: { perform: () => ctl.swapPanels(), when: c.win.dual },
    split: () => ctl.toggleDual(),
    refresh: c.refreshBoth,
    filter: { perform: () => c.openFilter(), when: () => panelCan(c.panel(c.side()), 'listing') },
    branch: inActive(c, ctl.toggleBranchView),
    fav,
    'fav-toggle': fav,
    recent: go(RECENT),
    network: go(NETWORK),
    mirror: { perform: () => ctl.mirror(), when: c.win.dual },
    home: () => void c.api.homeDir().then((h) => ctl.navigate(c.side(), h), c.report),
    'recent-view': go(RECENT),
    'network-view': go(NETWORK),
    'smart-view': go(SMART),
    'goto-link-target': () => c.clip.gotoLinkTarget(),
    goto: () => c.openOverlay({
      kind: 'dialog',
      req: {
        kind: 'input', title: t('경로로 이동', 'Go to path'), value: c.panel(c.side()).cwd,
        onOk: (text) => ctl.navigate(c.side(), text),
      },
    }),
  };
}
