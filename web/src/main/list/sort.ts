// Row order of a panel: folders first in either direction, then the chosen
// key, ties broken by a plain comparison of the names.
//
// The order is the collators' (see compareEntries), but a folder of 100,000
// names sorted with the collator alone costs about 1.7 million collator
// calls. So each row first gets a key of small numbers that orders nearly
// every name as the collator does; a radix sort puts the rows in key order,
// and the collator then mends the nearly sorted result in about one
// comparison per row (see collatorOrder). Where the keys are known to be
// exact (plain ASCII names in a locale whose order was checked), even that
// comparison is skipped.
import type { FileEntry, SortKey } from '../types';
import { runInSlices, runToEnd, STEP_ROWS, type Steps } from '../../shell/slices';
import { collatorOrderSteps } from './collatorOrder';
import {
  type Alphabet, type Compare, type Presorted, allInOrder, checked, growingKeys, grown, picked, presorted, radixSorted, rankTable,
  reverseWithinGroups,
} from './sortKeys';

export { collatorOrder } from './collatorOrder';

/**
 * The comparisons of names an order is made of: `natural` (numbers by value,
 * letters as their base letter), `plain` (the final tie-break) and `base`
 * (plain, letters as their base letter; the first level of `plain`).
 */
export interface Collators {
  natural: Compare;
  plain: Compare;
  base: Compare;
}

export function collatorsFor(locale?: string): Collators {
  return {
    natural: new Intl.Collator(locale, { numeric: true, sensitivity: 'base' }).compare,
    plain: new Intl.Collator(locale).compare,
    base: new Intl.Collator(locale, { sensitivity: 'base' }).compare,
  };
}

/**
 * A listing's rows sorted as they come: each `take` picks the rows added
 * since the one before and writes their sort keys, the longest part of a
 * sort, so that `whole`, which gives what sortSteps would give, has only
 * the keys' order and the collators' mending left.
 */
export interface GrowingSort<T extends FileEntry> {
  /** How many of the rows were taken. */
  taken(): number;
  take(): Steps<void>;
  whole(lead?: T): Steps<T[]>;
}

export interface Sorter {
  /** The row order itself, one pair at a time. */
  compareEntries(key: SortKey, asc: boolean): (a: FileEntry, b: FileEntry) => number;
  /**
   * The rows in panel order, `lead` (the parent row) first when given. Rows
   * that compare equal keep their given order, as a stable sort would.
   */
  sortEntries<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean, lead?: T): T[];
  /**
   * sortEntries as steps that may pause between them (see slices), of the
   * rows `keep` admits when given: it is asked once per row, in row order.
   */
  sortSteps<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean, lead?: T, keep?: (row: T) => boolean): Steps<T[]>;
  /** sortEntries, awaiting `pause()` whenever about `budgetMs` of work has passed, so that a window stays responsive. */
  sortEntriesInSlices<T extends FileEntry>(
    rows: readonly T[],
    key: SortKey,
    asc: boolean,
    lead: T | undefined,
    pause: () => Promise<void>,
    budgetMs?: number,
  ): Promise<T[]>;
  /**
   * The rows of a listing sorted as they come (`rows` grows by its end):
   * null for orders whose keys need every row at once.
   */
  growingSort<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean, keep?: (row: T) => boolean): GrowingSort<T> | null;
  /** Whether keys alone may order two printable ASCII names, for the natural and the plain order. */
  trustsAsciiKeys(): { natural: boolean; plain: boolean };
}

// Until a sorter has built its tables, a folder of this many rows or fewer is
// sorted with the collator alone (a few hundred calls at most), so that the
// window's first drawing of a small start folder does not wait for the
// thousands of calls the tables take; the first bigger folder, or the
// warm-up after the first drawing, builds them.
const FEW_ROWS = 64;

/** The rows `keep` admits (asked once per row, in row order), in the order of `cmp`, equal rows as given; `lead` first. */
function sortedByCollator<T>(rows: readonly T[], cmp: (a: T, b: T) => number, lead?: T, keep?: (row: T) => boolean): T[] {
  const kept = keep ? rows.filter((row) => keep(row)) : [...rows];
  kept.sort(cmp); // stable: rows that compare equal keep their given order
  return lead ? [lead, ...kept] : kept;
}

export function sorterWith(c: Collators): Sorter {
  let alphabets: { natural: Alphabet; plain: Alphabet } | null = null;
  // Built on first use: a few thousand collator calls.
  const theAlphabets = () => {
    if (!alphabets) {
      // Each order its own table: reading digits as numbers may also move
      // where numbers go (a code-order locale puts them first).
      const naturalRanks = rankTable(c.natural);
      alphabets = {
        natural: checked({ ranks: naturalRanks, numeric: true, numberMark: naturalRanks[48], exact: false }, c.natural),
        plain: checked({ ranks: rankTable(c.base), numeric: false, numberMark: 0, exact: false }, c.base),
      };
    }
    return alphabets;
  };

  const byKey = (key: SortKey, a: FileEntry, b: FileEntry): number => {
    switch (key) {
      case 'name':
        return c.natural(a.name, b.name);
      case 'ext': {
        const ea = a.ext.toLowerCase();
        const eb = b.ext.toLowerCase();
        if (ea !== eb) return ea < eb ? -1 : 1;
        return c.natural(a.name, b.name);
      }
      case 'size':
        return a.size - b.size;
      case 'modified':
        return a.modified - b.modified;
    }
  };

  const compareEntries = (key: SortKey, asc: boolean) => (a: FileEntry, b: FileEntry) => {
    if (a.isDir !== b.isDir) return a.isDir ? -1 : 1;
    const d = byKey(key, a, b) || c.plain(a.name, b.name);
    return asc ? d : -d;
  };

  const alphabetFor = (key: SortKey) => {
    const { natural, plain } = theAlphabets();
    return key === 'size' || key === 'modified' ? plain : natural;
  };

  // The indexes of the rows in panel order, from their key order.
  function* mended(rows: readonly FileEntry[], key: SortKey, asc: boolean, keyOrder: Presorted): Steps<Int32Array | number[]> {
    const { order, apart, dirs } = keyOrder;
    if (!asc) reverseWithinGroups(order, apart, dirs);
    // Where the keys told every pair apart, the collator has nothing to mend.
    if (allInOrder(apart, order.length)) return order;
    const cmp = compareEntries(key, asc);
    return yield* collatorOrderSteps(order, (i, j) => cmp(rows[i], rows[j]) || i - j, (i) => apart[i] === 1);
  }

  function* sortSteps<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean, lead?: T, keep?: (row: T) => boolean): Steps<T[]> {
    if (!alphabets && rows.length <= FEW_ROWS) return sortedByCollator(rows, compareEntries(key, asc), lead, keep);
    const keyOrder = yield* presorted(rows, key, alphabetFor(key), keep as ((row: FileEntry) => boolean) | undefined);
    const sorted = yield* mended(rows, key, asc, keyOrder);
    return yield* placed(rows, sorted, lead);
  }

  function growingSort<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean, keep?: (row: T) => boolean): GrowingSort<T> | null {
    const written = growingKeys(rows, key, alphabetFor(key));
    if (written === null) return null;
    const dirs = growingIndexes();
    const files = growingIndexes();
    let taken = 0;
    return {
      taken: () => taken,
      *take() {
        const end = rows.length;
        const { order, dirs: dirCount } = yield* picked(rows, keep as ((row: FileEntry) => boolean) | undefined, taken, end);
        taken = end;
        for (let from = 0; from < order.length; from += STEP_ROWS) {
          yield;
          written.add(order.subarray(from, Math.min(order.length, from + STEP_ROWS)));
        }
        dirs.add(order.subarray(0, dirCount));
        files.add(order.subarray(dirCount));
      },
      *whole(lead) {
        // Folders first, each group in row order, as sortSteps picks them.
        const order = new Int32Array(dirs.count() + files.count());
        order.set(dirs.all());
        order.set(files.all(), dirs.count());
        yield;
        const sorted = yield* mended(rows, key, asc, yield* radixSorted(written.keys, order, dirs.count()));
        return yield* placed(rows, sorted, lead);
      },
    };
  }

  function* placed<T>(rows: readonly T[], sorted: ArrayLike<number>, lead?: T): Steps<T[]> {
    const lift = lead ? 1 : 0;
    const out: T[] = new Array(sorted.length + lift);
    if (lead) out[0] = lead;
    for (let from = 0; from < sorted.length; from += STEP_ROWS) {
      if (from > 0) yield;
      placeRows(rows, sorted, from, Math.min(sorted.length, from + STEP_ROWS), out, lift);
    }
    return out;
  }

  return {
    compareEntries,
    sortSteps,
    growingSort,
    sortEntries: (rows, key, asc, lead) => runToEnd(sortSteps(rows, key, asc, lead)),
    sortEntriesInSlices: (rows, key, asc, lead, pause, budgetMs) => runInSlices(sortSteps(rows, key, asc, lead), pause, budgetMs),
    trustsAsciiKeys() {
      const { natural, plain } = theAlphabets();
      return { natural: natural.exact, plain: plain.exact };
    },
  };
}

const inThisLocale = sorterWith(collatorsFor());

export const compareEntries = inThisLocale.compareEntries;
export const sortEntries = inThisLocale.sortEntries;
export const sortEntriesInSlices = inThisLocale.sortEntriesInSlices;
export const sortSteps = inThisLocale.sortSteps;
export const growingSort = inThisLocale.growingSort;

/** A header click: the same key flips the direction; a new key starts in its natural direction. */
export function nextSort(curKey: SortKey, curAsc: boolean, clicked: SortKey): { key: SortKey; asc: boolean } {
  if (clicked === curKey) return { key: clicked, asc: !curAsc };
  return { key: clicked, asc: clicked === 'name' || clicked === 'ext' };
}

/** Row indexes added a range at a time. */
function growingIndexes() {
  let all = new Int32Array(1024);
  let count = 0;
  return {
    add(more: Int32Array) {
      if (count + more.length > all.length) all = grown(all, count + more.length);
      all.set(more, count);
      count += more.length;
    },
    count: () => count,
    all: () => all.subarray(0, count),
  };
}

function placeRows<T>(rows: readonly T[], sorted: ArrayLike<number>, from: number, to: number, out: T[], lift: number): void {
  for (let i = from; i < to; i++) out[i + lift] = rows[sorted[i]];
}
