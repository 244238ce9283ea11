// Searching the files under a folder, entered once: the action that opens
// the search dialog on the active panel's folder (a local folder only).
import { t } from '../../i18n/lang';
import { type Registry, defineAction } from '../ops/actions/registry';
import type { Overlay, OverlayKind } from '../ops/overlays/overlays';
import type { PanelState } from '../panel/panelState';
import { panelCan } from '../places';
import type { ToastType } from '../services/toasts';
import type { Side } from '../types';

export interface SearchDeps {
  panel(x: Side): PanelState;
  active(): Side;
  toast(message: string, type?: ToastType): void;
  openOverlay(o: Overlay): void;
  closeOverlay(kind: OverlayKind): void;
}

export function registerSearch(reg: Registry, d: SearchDeps): void {
  reg.register(defineAction('search', () => {
    const p = d.panel(d.active());
    if (!panelCan(p, 'disk')) {
      d.toast(t('로컬 폴더에서만 검색할 수 있습니다', 'Search works only in local folders'), 'error');
      return;
    }
    d.closeOverlay('menu');
    d.openOverlay({ kind: 'search', root: p.cwd });
  }));
}
