// The panel filter and quick search: typing jumps to the first match, or
// filters the rows when the settings ask for that.
import { visibleRows } from '../../panel/panelState';
import type { Side } from '../../types';
import type { OpsUi, PanelAccess, Timers } from '../window';
import { quickSearchIndex, setFilter } from './selection';
import { panelCan } from '../../places';

const QUICK_SEARCH_RESET_MS = 900;

export interface QuickDeps extends PanelAccess {
  ui: { get(): OpsUi; set(f: (u: OpsUi) => OpsUi): void };
  timers: Timers;
}

export function createQuickSearch(d: QuickDeps) {
  const setFilterOpen = (x: Side, open: boolean) =>
    d.ui.set((u) => ({ ...u, filterOpen: (x === 0 ? [open, u.filterOpen[1]] : [u.filterOpen[0], open]) as [boolean, boolean] }));

  function setFilterText(x: Side, text: string) {
    d.updatePanel(x, (p) => setFilter(p, text, (q) => visibleRows(q, { showHidden: d.win.settings().showHidden })));
  }

  function openFilter(x: Side = d.side()) {
    if (!panelCan(d.panel(x), 'listing')) return;
    setFilterOpen(x, true);
  }

  function closeFilter(x: Side = d.side()) {
    setFilterOpen(x, false);
    if (d.panel(x).filter !== '') setFilterText(x, '');
  }

  let quickTimer: unknown = null;
  function quickSearch(char: string) {
    const x = d.side();
    if (d.win.settings().quickSearchMode === 'filter' && panelCan(d.panel(x), 'listing')) {
      openFilter(x);
      return setFilterText(x, d.panel(x).filter + char);
    }
    const query = d.ui.get().quick + char;
    d.ui.set((u) => ({ ...u, quick: query }));
    if (quickTimer !== null) d.timers.clearTimeout(quickTimer);
    quickTimer = d.timers.setTimeout(() => {
      quickTimer = null;
      d.ui.set((u) => ({ ...u, quick: '' }));
    }, QUICK_SEARCH_RESET_MS);
    const at = quickSearchIndex(d.rows(x), query);
    if (at >= 0) d.ctl.setCursor(x, at);
  }

  return { setFilterText, openFilter, closeFilter, quickSearch };
}
