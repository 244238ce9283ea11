// Where a panel goes: navigation with history and tab locks, the branch
// view and flat lists of rows found elsewhere; the listings themselves are
// `listing.ts`.
import { t } from '../../i18n/lang';
import { boardMayLeave } from '../panel/canvasActions';
import { pushVisit, stepBack, stepForward } from '../panel/history';
import { normaliseTypedPath } from '../path/pathKinds';
import { panelCan } from '../places';
import { setAt } from '../services/store';
import { activeTab, openInNewTab } from '../tabs/tabOps';
import type { FileEntry, Side } from '../types';
import type { Core } from './core';
import { createListing } from './listing';
import type { ViewState } from './viewState';

export function createNavigation(c: Core, view: ViewState) {
  const { d, histories, panel, updatePanel } = c;
  const { loadFolder, softRefresh, frecency } = createListing(c, view);

  /** The branch view: every file below the folder in one list; asked again, it returns to the folder. */
  function toggleBranchView(side: Side) {
    const p = panel(side);
    if (p.branch) return void loadFolder(side, p.cwd);
    if (!panelCan(p, 'disk')) {
      d.toast(t('일반 폴더에서만 브랜치 뷰를 쓸 수 있습니다', 'Branch view works only in normal folders'), 'error');
      return;
    }
    void c.latestListing(
      side,
      () => d.api.listDirRecursive(p.cwd),
      (rows) => updatePanel(side, (q) => ({ ...q, entries: rows, branch: true, selected: new Set(), cursor: 0, filter: '' })),
      false,
    );
  }

  /** Rows found elsewhere (search hits) shown as the panel's flat list; the folder goes to the history. */
  function showFlatList(side: Side, rows: FileEntry[]) {
    c.dropPendingListing(side);
    histories[side] = pushVisit(histories[side], panel(side).cwd);
    updatePanel(side, (q) => ({ ...q, entries: rows, archive: null, branch: true, selected: new Set(), cursor: 0, filter: '' }));
  }

  function lockedToNewTab(side: Side, target: string): boolean {
    const p = panel(side);
    return panelCan(p, 'listing') && target !== p.cwd && activeTab(d.tabs.get()[side]).lock === 'tab';
  }

  function rememberLeaving(side: Side, target: string) {
    const p = panel(side);
    if (panelCan(p, 'listing') && target !== p.cwd) histories[side] = pushVisit(histories[side], p.cwd);
  }

  function openPathInNewTab(side: Side, path: string, cursor?: string | null) {
    setAt(d.tabs, side, (l) => openInNewTab(l, path).list);
    void loadFolder(side, path, cursor);
  }

  /** User navigation: tab locks, history, then the listing. */
  function navigate(side: Side, path: string, cursor?: string | null) {
    const target = normaliseTypedPath(path);
    if (target === '') return;
    if (target !== panel(side).cwd && !boardMayLeave(side)) return;
    if (lockedToNewTab(side, target)) {
      openPathInNewTab(side, target, cursor);
      return;
    }
    rememberLeaving(side, target);
    void loadFolder(side, target, cursor);
  }

  /**
   * Tab switching: loads only when the folder differs, an archive shows, or a
   * cursor is asked for. Staying means staying: a listing still on its way
   * (say, of a tab closed meanwhile) is dropped.
   */
  function navigateSoft(side: Side, path: string, cursor?: string | null) {
    const p = panel(side);
    if (path === p.cwd && panelCan(p, 'listing') && !cursor) return c.dropPendingListing(side);
    rememberLeaving(side, path);
    void loadFolder(side, path, cursor);
  }

  function walkHistory(side: Side, walk: typeof stepBack) {
    const step = walk(histories[side], panel(side).cwd);
    if (!step || !boardMayLeave(side)) return;
    if (lockedToNewTab(side, step.target)) return openPathInNewTab(side, step.target);
    histories[side] = step.history;
    void loadFolder(side, step.target);
  }

  return {
    loadFolder,
    navigate,
    navigateSoft,
    openPathInNewTab,
    goBack: (side: Side) => walkHistory(side, stepBack),
    goForward: (side: Side) => walkHistory(side, stepForward),
    toggleBranchView,
    showFlatList,
    softRefresh,
    frecency,
  };
}

export type Navigation = ReturnType<typeof createNavigation>;
