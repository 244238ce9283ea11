// Listing folders into a panel through their places (the latest request
// wins): the parts as they come, the cursor after a listing, folder visits
// and memories, and refreshes in place.
import { nextTask } from '../../shell/tasks';
import { KEYS, readFrecency } from '../../settings/stored';
import { setJson } from '../../settings/storage';
import { type Frecency, recordVisit } from '../panel/frecency';
import { type PanelState, type VisibleOptions, clampCursor, indexOfName, presortVisibleRows } from '../panel/panelState';
import { folderAllHeard, folderApplied, folderAsked, folderComplete, timedWholeSort } from '../panel/loadTiming';
import { RECENT } from '../path/pathKinds';
import { panelCan, placeCan } from '../places';
import { newsOf } from '../places/listingParts';
import { setAt } from '../services/store';
import { followFolder } from '../tabs/tabOps';
import type { FileEntry, Side } from '../types';
import { type Core, type CursorWish, KEEP_CURSOR } from './core';
import { partsShown as showParts } from './partsShown';
import { partsSorted } from './partsSorted';
import type { ViewState } from './viewState';
import type { ListingNews } from '../window/folderNews';

// Folders from this many entries are sorted in slices before they go in:
// sorting them at once would hold the window for tens of milliseconds. The
// slices are short, so that drawing and keys get their turn between them.
const SORT_IN_SLICES_FROM = 20_000;
const SORT_SLICE_MS = 12;

// The selected names that are still among `rows` (none looked up when nothing is selected).
function stillPresent(selected: Set<string>, rows: readonly FileEntry[]): Set<string> {
  if (selected.size === 0) return selected;
  const names = new Set(rows.map((r) => r.name));
  return new Set([...selected].filter((n) => names.has(n)));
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

export function createListing(c: Core, view: ViewState) {
  const { d, panel, visible, updatePanel } = c;
  const now = d.now ?? Date.now;
  let frecency: Frecency = readFrecency();
  const refreshOwed: [boolean, boolean] = [false, false];
  const partsShown = (side: Side, path: string, cursor: CursorWish, showing: () => boolean) =>
    showParts({ c, applyListing, presorted, cursorAfter }, side, path, cursor, showing);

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
    let news: ListingNews | undefined;
    let number: number | undefined;
    // A folder the panel shows already (a refresh) keeps its rows until the whole has come.
    const p = panel(side);
    const again = p.cwd === path && panelCan(p, 'listing') && !p.branch;
    const shown = partsShown(side, path, cursor, () => wanted() && !again);
    const planned = (known: readonly FileEntry[]) => withRows(side, path, known as FileEntry[], shown.inPanel() !== null);
    const sorted = partsSorted(planned, viewOptions, wanted, d.sortPartsFrom);
    const heard = (known: readonly FileEntry[]) => {
      shown.heard(known);
      sorted.heard(known);
    };
    const listed = async () => {
      request = c.latestRequest(side);
      news = d.listingBegins?.(side, path);
      const rows = await c.listingInParts(path, heard, wanted);
      folderAllHeard();
      number = newsOf(rows);
      shown.noteListed(rows);
      await shown.settled();
      // The last part shown may have been the whole (a last part is often empty).
      const inPanel = shown.inPanel();
      if (inPanel?.length === rows.length) return inPanel;
      // A huge folder is sorted before it goes in, a slice per task, so the
      // window keeps answering and the panel finds its rows ready: mostly as
      // its parts came, else whole.
      await timedWholeSort(async () => {
        const inPlace = inPanel !== null;
        if (!(await sorted.finish(withRows(side, path, rows, inPlace), viewOptions()))) await presorted(side, path, rows, inPlace);
      });
      return rows;
    };
    const applied = (rows: FileEntry[]) => {
      const first = shown.inPanel() === null;
      shown.show(rows);
      news?.shown(number);
      if (first) folderApplied(path);
      folderComplete(path, rows.length);
    };
    return c.latestListing(side, listed, applied, quiet).finally(() => {
      news?.ended();
      owedRefresh(side);
    });
  }

  /** The panel as it will be with `rows` of `path` in it: as a listing leaves it, or (`inPlace`) with its rows replaced. */
  function withRows(side: Side, path: string, rows: FileEntry[], inPlace: boolean): PanelState {
    const p = panel(side);
    return inPlace ? { ...p, entries: rows } : listedState(p, path, rows);
  }

  const viewOptions = (): VisibleOptions => ({ showHidden: d.settings().showHidden });

  async function presorted(side: Side, path: string, rows: FileEntry[], inPlace: boolean) {
    if (rows.length < SORT_IN_SLICES_FROM) return;
    await presortVisibleRows(withRows(side, path, rows, inPlace), viewOptions(), nextTask, SORT_SLICE_MS);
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
    const news = d.listingBegins?.(side, before.cwd);
    try {
      const rows = await c.listingInParts(before.cwd, () => undefined, current);
      if (current()) await presorted(side, before.cwd, rows, true);
      if (!current()) return;
      updatePanel(side, (p) => {
        const next: PanelState = { ...p, entries: rows, selected: stillPresent(p.selected, rows) };
        return { ...next, cursor: cursorAfter(p, next, KEEP_CURSOR) };
      });
      news?.shown(newsOf(rows));
    } catch {
      /* a refresh that fails leaves the rows as they are */
    } finally {
      news?.ended();
    }
  }

  /** A refresh asked for while the panel's listing was on its way runs once that listing is done. */
  function owedRefresh(side: Side) {
    if (!refreshOwed[side] || c.listingInFlight(side)) return;
    refreshOwed[side] = false;
    void softRefresh(side);
  }


  return { loadFolder, softRefresh, frecency: () => frecency };
}

export type Listing = ReturnType<typeof createListing>;
