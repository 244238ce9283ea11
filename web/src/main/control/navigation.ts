// Where a panel goes: listings of folders through their places (the latest
// request wins), navigation with history and tab locks, the branch view,
// flat lists of rows found elsewhere, and refreshes in place.
import { nextTask } from '../../shell/tasks';
import { t } from '../../i18n/lang';
import { KEYS, readFrecency } from '../../settings/stored';
import { setJson } from '../../settings/storage';
import { boardMayLeave } from '../panel/canvasActions';
import { pushVisit, stepBack, stepForward } from '../panel/history';
import { type Frecency, recordVisit } from '../panel/frecency';
import { type PanelState, clampCursor, indexOfName, presortVisibleRows } from '../panel/panelState';
import { folderApplied, folderAsked, folderListed } from '../panel/loadTiming';
import { RECENT, isVirtual, normaliseTypedPath } from '../path/pathKinds';
import { setAt } from '../services/store';
import { activeTab, followFolder, openInNewTab } from '../tabs/tabOps';
import type { FileEntry, Side } from '../types';
import { type Core, type CursorWish, KEEP_CURSOR } from './core';
import type { ViewState } from './viewState';

// Folders from this many entries are sorted in slices before they go in.
const SORT_IN_SLICES_FROM = 200_000;

export function createNavigation(c: Core, view: ViewState) {
  const { d, histories, panel, visible, updatePanel } = c;
  const now = d.now ?? Date.now;
  let frecency: Frecency = readFrecency();

  function recordFolderVisit(path: string) {
    frecency = recordVisit(frecency, path, now());
    setJson(KEYS.frecency, frecency);
  }

  /**
   * Where the cursor goes when a listing lands: on a name, or (KEEP_CURSOR, a
   * refresh) on the row the cursor is on at that moment, by name, else at the
   * same position, so a key pressed while the listing was on its way stands.
   */
  function cursorAfter(p: PanelState, next: PanelState, wish: CursorWish): number {
    const rows = visible(next);
    if (wish !== KEEP_CURSOR) return Math.max(0, indexOfName(rows, wish));
    if (p.cwd !== next.cwd) return 0;
    const cur = visible(p)[p.cursor];
    const at = cur && !cur.isUp ? indexOfName(rows, cur.name) : -1;
    return at >= 0 ? at : clampCursor(p.cursor, rows.length);
  }

  /** The panel as a listing of `path` leaves it (the cursor aside). */
  function listedState(p: PanelState, path: string, rows: FileEntry[]): PanelState {
    const toRecent = path === RECENT && p.cwd !== RECENT;
    return {
      ...p,
      cwd: path,
      entries: rows,
      archive: null,
      branch: false,
      selected: new Set(),
      cursor: 0,
      filter: '',
      sortKey: toRecent ? 'modified' : p.sortKey,
      sortAsc: toRecent ? false : p.sortAsc,
    };
  }

  function applyListing(side: Side, path: string, rows: FileEntry[], cursor: CursorWish) {
    updatePanel(side, (p) => {
      const next = listedState(p, path, rows);
      return { ...next, cursor: cursorAfter(p, next, cursor) };
    });
    if (!isVirtual(path)) recordFolderVisit(path);
    view.applyFolderMemories(side, path);
    setAt(d.tabs, side, (l) => followFolder(l, path));
  }

  /** Lists `path` into the panel; only the panel's latest request may change it. */
  function loadFolder(side: Side, path: string, cursor?: CursorWish, quiet = false): Promise<boolean> {
    folderAsked();
    const listed = async () => {
      const rows = await c.listing(path);
      folderListed(rows);
      // A huge folder is sorted before it goes in, a slice per task, so the
      // window keeps answering; the panel then finds its rows ready.
      if (rows.length >= SORT_IN_SLICES_FROM) {
        await presortVisibleRows(listedState(panel(side), path, rows), { showHidden: d.settings().showHidden }, nextTask);
      }
      return rows;
    };
    const applied = (rows: FileEntry[]) => {
      applyListing(side, path, rows, cursor);
      folderApplied(path);
    };
    return c.latestListing(side, listed, applied, quiet);
  }

  /** The branch view: every file below the folder in one list; asked again, it returns to the folder. */
  function toggleBranchView(side: Side) {
    const p = panel(side);
    if (p.branch) return void loadFolder(side, p.cwd);
    if (p.archive || isVirtual(p.cwd)) {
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
    return !p.archive && target !== p.cwd && activeTab(d.tabs.get()[side]).lock === 'tab';
  }

  function rememberLeaving(side: Side, target: string) {
    const p = panel(side);
    if (!p.archive && target !== p.cwd) histories[side] = pushVisit(histories[side], p.cwd);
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
    if (path === p.cwd && !p.archive && !cursor) return c.dropPendingListing(side);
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

  /** Re-lists in place, keeping the cursor's row and the selection that still exists. */
  async function softRefresh(side: Side) {
    const before = panel(side);
    if (before.archive || before.branch || before.cwd === '') return;
    const request = c.latestRequest(side);
    try {
      const rows = await c.listing(before.cwd);
      if (c.latestRequest(side) !== request || panel(side).cwd !== before.cwd || panel(side).archive) return;
      updatePanel(side, (p) => {
        const names = new Set(rows.map((r) => r.name));
        const next: PanelState = { ...p, entries: rows, selected: new Set([...p.selected].filter((n) => names.has(n))) };
        return { ...next, cursor: cursorAfter(p, next, KEEP_CURSOR) };
      });
    } catch {
      /* a refresh that fails leaves the rows as they are */
    }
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
    frecency: () => frecency,
  };
}

export type Navigation = ReturnType<typeof createNavigation>;
