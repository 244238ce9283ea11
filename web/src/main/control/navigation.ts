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
import { folderApplied, folderAsked, folderComplete, folderListed } from '../panel/loadTiming';
import { RECENT, normaliseTypedPath } from '../path/pathKinds';
import { setAt } from '../services/store';
import { activeTab, followFolder, openInNewTab } from '../tabs/tabOps';
import type { FileEntry, Side } from '../types';
import { type Core, type CursorWish, KEEP_CURSOR } from './core';
import type { ViewState } from './viewState';
import { panelCan, placeCan } from '../places';

// Folders from this many entries are sorted in slices before they go in:
// sorting them at once would hold the window for tens of milliseconds. The
// slices are short, so that drawing and keys get their turn between them.
const SORT_IN_SLICES_FROM = 20_000;
const SORT_SLICE_MS = 12;
// A folder listed in parts shows more of them at most this often: each
// showing sorts and draws every row known, and a load that ends sooner
// shows its first rows and then the whole.
const SHOW_PARTS_EVERY_MS = 300;

// The selected names that are still among `rows` (none looked up when nothing is selected).
function stillPresent(selected: Set<string>, rows: readonly FileEntry[]): Set<string> {
  if (selected.size === 0) return selected;
  const names = new Set(rows.map((r) => r.name));
  return new Set([...selected].filter((n) => names.has(n)));
}

export function createNavigation(c: Core, view: ViewState) {
  const { d, histories, panel, visible, updatePanel } = c;
  const now = d.now ?? Date.now;
  let frecency: Frecency = readFrecency();
  const refreshOwed: [boolean, boolean] = [false, false];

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
    if (placeCan(path, 'disk')) recordFolderVisit(path);
    view.applyFolderMemories(side, path);
    setAt(d.tabs, side, (l) => followFolder(l, path));
  }

  /**
   * Lists `path` into the panel; only the panel's latest request may change
   * it. A folder listed in parts shows the rows known so far as they come,
   * sorted as the whole will be, and the whole once it has all come.
   */
  function loadFolder(side: Side, path: string, cursor?: CursorWish, quiet = false): Promise<boolean> {
    folderAsked();
    let request = Number.NaN;
    const wanted = () => c.latestRequest(side) === request;
    let shownNews: (() => void) | undefined;
    // A folder the panel shows already (a refresh) keeps its rows until the whole has come.
    const p = panel(side);
    const again = p.cwd === path && panelCan(p, 'listing') && !p.branch;
    const shown = partsShown(side, path, cursor, () => wanted() && !again);
    const listed = async () => {
      request = c.latestRequest(side);
      shownNews = d.listingBegins?.(side, path);
      const rows = await c.listingInParts(path, shown.heard, wanted);
      shown.noteListed(rows);
      await shown.settled();
      // The last part shown may have been the whole (a last part is often empty).
      const inPanel = shown.inPanel();
      if (inPanel?.length === rows.length) return inPanel;
      // A huge folder is sorted before it goes in, a slice per task, so the
      // window keeps answering; the panel then finds its rows ready.
      await presorted(side, path, rows, inPanel !== null);
      return rows;
    };
    const applied = (rows: FileEntry[]) => {
      const first = shown.inPanel() === null;
      shown.show(rows);
      shownNews?.();
      if (first) folderApplied(path);
      folderComplete(path, rows.length);
    };
    return c.latestListing(side, listed, applied, quiet).finally(() => owedRefresh(side));
  }

  /** The panel as it will be with `rows` of `path` in it: as a listing leaves it, or (`inPlace`) with its rows replaced. */
  function withRows(side: Side, path: string, rows: FileEntry[], inPlace: boolean): PanelState {
    const p = panel(side);
    return inPlace ? { ...p, entries: rows } : listedState(p, path, rows);
  }

  async function presorted(side: Side, path: string, rows: FileEntry[], inPlace: boolean) {
    if (rows.length < SORT_IN_SLICES_FROM) return;
    await presortVisibleRows(withRows(side, path, rows, inPlace), { showHidden: d.settings().showHidden }, nextTask, SORT_SLICE_MS);
  }

  /**
   * The parts of one load shown as they come (while `showing()` holds): a
   * part goes in once the one before is in, it holds at least twice as many
   * entries (so sorting them all costs about twice one sort of the whole)
   * and some time has passed; each is sorted before it goes in. The first
   * part goes in as a listing; later ones replace the rows and keep the
   * cursor on its row, or take it to the asked-for name as soon as that row
   * comes while the cursor has not been moved.
   */
  function partsShown(side: Side, path: string, cursor: CursorWish, showing: () => boolean) {
    let inPanel: FileEntry[] | null = null;
    let listedNoted = false;
    let shownAt = 0;
    let waiting: readonly FileEntry[] | null = null;
    let running: Promise<void> | null = null;
    // Where this load put the cursor while the asked-for name had not come.
    let placed = -1;

    const replaceRows = (rows: FileEntry[]) =>
      updatePanel(side, (p) => {
        if (p.cwd !== path || !panelCan(p, 'listing') || p.branch) return p;
        const next: PanelState = { ...p, entries: rows };
        const stillPlaced = placed >= 0 && p.cursor === placed && typeof cursor === 'string';
        const at = stillPlaced ? indexOfName(visible(next), cursor) : -1;
        if (at >= 0) placed = -1;
        return { ...next, cursor: at >= 0 ? at : cursorAfter(p, next, KEEP_CURSOR) };
      });

    const show = (rows: FileEntry[]) => {
      if (inPanel === null) {
        applyListing(side, path, rows, cursor);
        if (typeof cursor === 'string' && indexOfName(visible(panel(side)), cursor) < 0) placed = panel(side).cursor;
      } else {
        replaceRows(rows);
      }
      inPanel = rows;
    };

    async function showParts() {
      while (waiting !== null) {
        const rows = waiting.slice();
        waiting = null;
        const first = inPanel === null;
        if (first) noteListed(rows);
        await presorted(side, path, rows, !first);
        if (!showing()) return;
        show(rows);
        shownAt = performance.now();
        if (first) folderApplied(path);
      }
    }

    // The load's timing follows its first rows: the whole listing's, or its first part's.
    function noteListed(rows: readonly FileEntry[]) {
      if (listedNoted) return;
      listedNoted = true;
      folderListed(rows);
    }

    return {
      heard(known: readonly FileEntry[]) {
        const every = d.showPartsEveryMs ?? SHOW_PARTS_EVERY_MS;
        const enough = inPanel === null || (known.length >= 2 * inPanel.length && performance.now() - shownAt >= every);
        if (!enough || !showing()) return;
        waiting = known;
        if (running === null) running = showParts().finally(() => (running = null));
      },
      /** Resolves once no part is on its way into the panel. */
      settled: async () => {
        waiting = null;
        while (running !== null) await running;
      },
      /** The rows in the panel so far, null before the first part. */
      inPanel: () => inPanel,
      noteListed,
      show,
    };
  }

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

  /**
   * Re-lists in place, keeping the cursor's row and the selection that still
   * exists. While the panel's listing is on its way the refresh waits for it:
   * that listing reads the folder anyway, and the refresh after it shows what
   * changed behind where it had read.
   */
  async function softRefresh(side: Side) {
    const before = panel(side);
    if (!panelCan(before, 'listing') || before.branch || before.cwd === '') return;
    if (c.listingInFlight(side)) {
      refreshOwed[side] = true;
      return;
    }
    const request = c.latestRequest(side);
    const current = () => c.latestRequest(side) === request && panel(side).cwd === before.cwd && panelCan(panel(side), 'listing');
    try {
      const shownNews = d.listingBegins?.(side, before.cwd);
      const rows = await c.listingInParts(before.cwd, () => undefined, current);
      if (current()) await presorted(side, before.cwd, rows, true);
      if (!current()) return;
      updatePanel(side, (p) => {
        const next: PanelState = { ...p, entries: rows, selected: stillPresent(p.selected, rows) };
        return { ...next, cursor: cursorAfter(p, next, KEEP_CURSOR) };
      });
      shownNews?.();
    } catch {
      /* a refresh that fails leaves the rows as they are */
    }
  }

  /** A refresh asked for while the panel's listing was on its way runs once that listing is done. */
  function owedRefresh(side: Side) {
    if (!refreshOwed[side] || c.listingInFlight(side)) return;
    refreshOwed[side] = false;
    void softRefresh(side);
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
