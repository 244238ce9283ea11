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
import { type Alphabet, type Compare, allInOrder, checked, presorted, rankTable, reverseWithinGroups } from './sortKeys';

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
  /** Whether keys alone may order two printable ASCII names, for the natural and the plain order. */
  trustsAsciiKeys(): { natural: boolean; plain: boolean };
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

  function* sortSteps<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean, lead?: T, keep?: (row: T) => boolean): Steps<T[]> {
    const { natural, plain } = theAlphabets();
    const alphabet = key === 'size' || key === 'modified' ? plain : natural;
    const { order, apart, dirs } = yield* presorted(rows, key, alphabet, keep as ((row: FileEntry) => boolean) | undefined);
    if (!asc) reverseWithinGroups(order, apart, dirs);
    let sorted: ArrayLike<number> = order;
    // Where the keys told every pair apart, the collator has nothing to mend.
    if (!allInOrder(apart, order.length)) {
      const cmp = compareEntries(key, asc);
      sorted = yield* collatorOrderSteps(order, (i, j) => cmp(rows[i], rows[j]) || i - j, (i) => apart[i] === 1);
    }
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

/** A header click: the same key flips the direction; a new key starts in its natural direction. */
export function nextSort(curKey: SortKey, curAsc: boolean, clicked: SortKey): { key: SortKey; asc: boolean } {
  if (clicked === curKey) return { key: clicked, asc: !curAsc };
  return { key: clicked, asc: clicked === 'name' || clicked === 'ext' };
}

function placeRows<T>(rows: readonly T[], sorted: ArrayLike<number>, from: number, to: number, out: T[], lift: number): void {
  for (let i = from; i < to; i++) out[i + lift] = rows[sorted[i]];
}
