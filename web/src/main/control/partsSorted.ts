// A huge folder listed in parts, sorted as its parts come: the entries that
// came since the last batch are picked and their sort keys written, a slice
// per task, while the back end reads on. Once the last part has come only
// its keys and the sort by the keys are left, where a sort of the whole
// would write every key after the listing has come.
import { growingSort, type GrowingSort } from '../list/sort';
import { keepVisibleRows, leadRow, rowPicker, type PanelState, type VisibleOptions } from '../panel/panelState';
import type { RowTotals } from '../panel/footer';
import { runInSlices } from '../../shell/slices';
import { nextTask } from '../../shell/tasks';
import type { FileEntry, Row } from '../types';

// Folders are sorted as they come once this many entries are known: while
// a folder's parts are still shown (see partsShown) the page sorts every
// entry known for each, and the keys' writing would only hold those back; a
// smaller folder's whole is sorted in a few tens of milliseconds anyway.
const SORT_AS_THEY_COME_FROM = 131_072;
// A batch holds at least this many entries: each costs a few allocations.
const LEAST_BATCH = 8_192;
// Each slice of the work is this short, so that drawing and keys get their turn.
const SLICE_MS = 12;

interface Sorting {
  rows: readonly FileEntry[];
  /** The panel and the options the rows are sorted for. */
  p: PanelState;
  opts: VisibleOptions;
  sort: GrowingSort<Row>;
  totals: RowTotals;
}

/**
 * The parts of one load sorted as they come, once `from` rows are known.
 * `planned(known)` is the panel the load will leave with `known` in it,
 * `going()` whether the load is still the panel's latest.
 */
export function partsSorted(
  planned: (known: readonly FileEntry[]) => PanelState,
  opts: () => VisibleOptions,
  going: () => boolean,
  from = SORT_AS_THEY_COME_FROM,
) {
  let sorting: Sorting | null = null;
  let declined = false;
  let running: Promise<void> | null = null;

  const pending = (s: Sorting) => s.rows.length - s.sort.taken();
  const batchDue = (s: Sorting) => pending(s) >= LEAST_BATCH;

  function start(known: readonly FileEntry[]): Sorting | null {
    const p = planned(known);
    const o = opts();
    const { keep, totals } = rowPicker(p, o);
    const sort = growingSort<Row>(known, p.sortKey, p.sortAsc, keep);
    if (sort === null) return null;
    return { rows: known, p, opts: o, sort, totals };
  }

  async function sortBatches(s: Sorting) {
    while (going() && batchDue(s)) await runInSlices(s.sort.take(), nextTask, SLICE_MS);
  }

  // Whether rows sorted for `s` are what visibleRows gives for `p` with `o`.
  const fits = (s: Sorting, p: PanelState, o: VisibleOptions) =>
    s.rows === p.entries && s.p.filter === p.filter && s.p.sortKey === p.sortKey && s.p.sortAsc === p.sortAsc && s.opts.showHidden === o.showHidden;

  return {
    /** Hears the entries known so far (one array, growing). */
    heard(known: readonly FileEntry[]) {
      if (declined || !going() || known.length < from) return;
      if (sorting === null) {
        sorting = start(known);
        if (sorting === null) return void (declined = true);
      }
      if (running === null && batchDue(sorting)) running = sortBatches(sorting).finally(() => (running = null));
    },
    /**
     * Sorts what is left once every entry has come and keeps the whole where
     * the panel `p` finds its rows; false when the rows sorted so far are not
     * the ones `p` shows (the order or the options changed meanwhile), or
     * none were sorted.
     */
    async finish(p: PanelState, o: VisibleOptions): Promise<boolean> {
      while (running !== null) await running;
      const s = sorting;
      if (s === null || !fits(s, p, o)) return false;
      const rows = await runInSlices(wholeSteps(s, leadRow(p)), nextTask, SLICE_MS);
      // A load left behind meanwhile shows no rows: none to sort either.
      if (going()) keepVisibleRows(p, o, rows, s.totals);
      return true;
    },
  };
}

function* wholeSteps(s: Sorting, lead: Row | undefined) {
  yield* s.sort.take();
  return yield* s.sort.whole(lead);
}

export type PartsSorted = ReturnType<typeof partsSorted>;
