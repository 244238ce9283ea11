// The state of one panel and the rows it shows.
import { isRoot } from '../path/pathKinds';
import { panelCan } from '../places';
import type { ArchiveView } from '../places/archive/place';
import { sortSteps } from '../list/sort';
import { runInSlices, runToEnd, type Steps } from '../../shell/slices';
import { type RowTotals, noteRowTotals } from './footer';
import { timedSort, timedSortInSlices } from './loadTiming';
import type { FileEntry, Row, SortKey } from '../types';

export interface PanelState {
  cwd: string;
  entries: FileEntry[];
  cursor: number;
  selected: Set<string>;
  sortKey: SortKey;
  sortAsc: boolean;
  /** The archive shown on top of `cwd` (its rows are in `entries`), or null. */
  archive: ArchiveView | null;
  filter: string;
  branch: boolean;
}

export function newPanelState(cwd: string, sort: { key: SortKey; asc: boolean }): PanelState {
  return {
    cwd,
    entries: [],
    cursor: 0,
    selected: new Set(),
    sortKey: sort.key,
    sortAsc: sort.asc,
    archive: null,
    filter: '',
    branch: false,
  };
}

export const PARENT_ROW: Row = {
  name: '..',
  path: '',
  isDir: true,
  size: 0,
  modified: 0,
  ext: '',
  hidden: false,
  readonly: false,
  isUp: true,
};

export interface VisibleOptions {
  showHidden: boolean;
}

/** Hidden and filtered rows dropped, sorted, the parent row first unless at a root. */
export function computeVisibleRows(p: PanelState, opts: VisibleOptions): Row[] {
  return runToEnd(visibleRowSteps(p, opts));
}

/**
 * Which entries the panel shows (asked once per entry, in entry order), and
 * the footer's totals of them, counted as they are asked about: no pass of
 * their own.
 */
export function rowPicker(p: PanelState, opts: VisibleOptions): { keep: (e: FileEntry) => boolean; totals: RowTotals } {
  const needle = p.filter.toLowerCase();
  const shown = (e: FileEntry) => (opts.showHidden || !e.hidden) && (needle === '' || e.name.toLowerCase().includes(needle));
  const totals: RowTotals = { dirs: 0, files: 0, size: 0 };
  const keep = (e: FileEntry) => {
    if (!shown(e)) return false;
    if (e.isDir) totals.dirs++;
    else {
      totals.files++;
      totals.size += e.size;
    }
    return true;
  };
  return { keep, totals };
}

/** The row above the entries: the parent row, none at a root. */
export function leadRow(p: PanelState): Row | undefined {
  return panelCan(p, 'listing') && isRoot(p.cwd) ? undefined : PARENT_ROW;
}

function* visibleRowSteps(p: PanelState, opts: VisibleOptions): Steps<Row[]> {
  const { keep, totals } = rowPicker(p, opts);
  const rows = yield* sortSteps<Row>(p.entries, p.sortKey, p.sortAsc, leadRow(p), keep);
  noteRowTotals(rows, totals);
  return rows;
}

// Moving the cursor or selecting must not sort a large folder again: the rows
// are kept per entries list for the inputs that decide them.
const cache = new WeakMap<FileEntry[], { key: string; rows: Row[] }>();

const cacheKey = (p: PanelState, opts: VisibleOptions) => JSON.stringify([p.cwd, p.filter, p.sortKey, p.sortAsc, p.archive, opts.showHidden]);

export function visibleRows(p: PanelState, opts: VisibleOptions): Row[] {
  const key = cacheKey(p, opts);
  const hit = cache.get(p.entries);
  if (hit && hit.key === key) return hit.rows;
  const rows = timedSort(p.entries, () => computeVisibleRows(p, opts));
  cache.set(p.entries, { key, rows });
  return rows;
}

/**
 * Computes what visibleRows(p, opts) gives, awaiting `pause()` every few tens
 * of milliseconds so that a large folder does not freeze the window, and keeps
 * it where visibleRows finds it.
 */
export async function presortVisibleRows(
  p: PanelState,
  opts: VisibleOptions,
  pause: () => Promise<void>,
  budgetMs?: number,
): Promise<void> {
  const key = cacheKey(p, opts);
  const before = cache.get(p.entries);
  if (before && before.key === key) return;
  const rows = await timedSortInSlices(p.entries, () => runInSlices(visibleRowSteps(p, opts), pause, budgetMs));
  // Rows sorted meanwhile (for the same inputs or for newer ones) stay.
  if (cache.get(p.entries) === before) cache.set(p.entries, { key, rows });
}

/** Keeps `rows`, sorted elsewhere as visibleRows(p, opts) would sort them, with their totals, where visibleRows finds them. */
export function keepVisibleRows(p: PanelState, opts: VisibleOptions, rows: Row[], totals: RowTotals): void {
  noteRowTotals(rows, totals);
  cache.set(p.entries, { key: cacheKey(p, opts), rows });
}

/** Index of the visible row named `name` (the parent row excluded), compared without case. */
export function indexOfName(rows: readonly Row[], name: string | undefined | null): number {
  if (!name) return -1;
  const want = name.toLowerCase();
  return rows.findIndex((r) => !r.isUp && r.name.toLowerCase() === want);
}

export function clampCursor(cursor: number, count: number): number {
  return Math.max(0, Math.min(cursor, count - 1));
}
