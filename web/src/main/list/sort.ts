// Row order of a panel: folders first in either direction, then the chosen
// key, ties broken by a plain comparison of the names.
//
// The order is the collators' (see compareEntries), but a folder of 100,000
// names sorted with the collator alone costs about 1.7 million collator
// calls. So each row first gets a key of small numbers that orders nearly
// every name as the collator does; the rows are sorted by those keys with
// numeric sorts, and the collator then mends the nearly sorted result in
// about one comparison per row (see collatorOrder). Where the keys are known
// to be exact (plain ASCII names in a locale whose order was checked), even
// that comparison is skipped.
import type { FileEntry, SortKey } from '../types';

type Compare = (a: string, b: string) => number;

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
  /** Whether keys alone may order two printable ASCII names, for the natural and the plain order. */
  trustsAsciiKeys(): { natural: boolean; plain: boolean };
}

export function sorterWith(c: Collators): Sorter {
  let alphabets: { natural: Alphabet; plain: Alphabet } | null = null;
  // Built on first use: a few thousand collator calls.
  const theAlphabets = () => {
    if (!alphabets) {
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

  return {
    compareEntries,
    sortEntries<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean, lead?: T): T[] {
      const { natural, plain } = theAlphabets();
      const { order, apart, dirs } = presorted(rows, key, key === 'size' || key === 'modified' ? plain : natural);
      if (!asc) reverseWithinGroups(order, apart, dirs);
      const cmp = compareEntries(key, asc);
      const sorted = collatorOrder(order, (i, j) => cmp(rows[i], rows[j]) || i - j, (i) => apart[i] === 1);
      const out: T[] = new Array(sorted.length + (lead ? 1 : 0));
      let k = 0;
      if (lead) out[k++] = lead;
      for (const i of sorted) out[k++] = rows[i];
      return out;
    },
    trustsAsciiKeys() {
      const { natural, plain } = theAlphabets();
      return { natural: natural.exact, plain: plain.exact };
    },
  };
}

const inThisLocale = sorterWith(collatorsFor());

export const compareEntries = inThisLocale.compareEntries;
export const sortEntries = inThisLocale.sortEntries;

/** A header click: the same key flips the direction; a new key starts in its natural direction. */
export function nextSort(curKey: SortKey, curAsc: boolean, clicked: SortKey): { key: SortKey; asc: boolean } {
  if (clicked === curKey) return { key: clicked, asc: !curAsc };
  return { key: clicked, asc: clicked === 'name' || clicked === 'ext' };
}

// ---- the keys ----
//
// A row's key is its group (folders first, then the extension or the number
// the order looks at) followed by its name as a string of small numbers
// ("symbols") that follow the collator's first level: each character's rank
// among the characters the collator tells apart, a run of digits as a number.
// The rows are put in key order by a radix sort on several symbols at a time,
// with typed-array sorts and no comparison function.

type Ranks = Uint8Array;

// ASCII, the Latin-1 and Latin Extended-A letters and the combining accents
// get a rank of their own (accented letters rank with their base letter, the
// accents are ignored); all other characters follow in code order.
const RANKED = 0x370;
const NO_RANK = 0;
// Marks a character of the table that has no rank of its own.
const UNRANKED = 255;

function hasRank(c: number): boolean {
  return c < 0x80 || (c >= 0xc0 && c < 0x180) || c >= 0x300;
}

/** Each character's first-level rank under `primary`, 1..127; 0 where the collator ignores it. */
function rankTable(primary: Compare): Ranks {
  const chars: string[] = [];
  for (let c = 0; c < RANKED; c++) {
    const ch = String.fromCharCode(c);
    if (hasRank(c) && primary(`a${ch}b`, 'ab') !== 0) chars.push(ch);
  }
  chars.sort((a, b) => primary(a, b) || (a < b ? -1 : 1));
  const ranks = new Uint8Array(RANKED).fill(UNRANKED);
  for (let c = 0; c < RANKED; c++) if (hasRank(c)) ranks[c] = NO_RANK;
  let rank = 1;
  chars.forEach((ch, i) => {
    if (i > 0 && rank < 127 && primary(chars[i - 1], ch) !== 0) rank++;
    ranks[ch.charCodeAt(0)] = rank;
  });
  return ranks;
}

interface Alphabet {
  ranks: Ranks;
  numeric: boolean;
  numberMark: number;
  /** Two printable ASCII names whose keys differ are in key order under the collator too. */
  exact: boolean;
}

// Past this many digits a number's key no longer follows the collator's
// (it splits long numbers into pieces).
const EXACT_DIGITS = 200;

/** Where the next symbol goes, and whether the name so far is one whose key is exact. */
interface Cursor {
  at: number;
  exact: boolean;
}

/**
 * Writes the symbols of `name` at `to.at`, at most three per character; a
 * symbol is never 0. A run of digits (natural order) gives the number mark,
 * its length without leading zeros and its digits; a character without a
 * rank gives three symbols from its code.
 */
function encodeName(name: string, a: Alphabet, out: Uint8Array, to: Cursor): void {
  let at = to.at;
  let exact = a.exact;
  const n = name.length;
  for (let i = 0; i < n; ) {
    const c = name.charCodeAt(i);
    // `checked` looked at the printable characters only.
    if (c < 0x20 || c > 0x7e) exact = false;
    if (a.numeric && isDigit(c)) {
      let start = i;
      while (i < n && isDigit(name.charCodeAt(i))) i++;
      while (start < i - 1 && name.charCodeAt(start) === 48) start++;
      if (i - start >= EXACT_DIGITS) exact = false;
      out[at++] = a.numberMark;
      out[at++] = Math.min(255, i - start);
      while (start < i) out[at++] = name.charCodeAt(start++);
      continue;
    }
    i++;
    const r = c < RANKED ? a.ranks[c] : UNRANKED;
    if (r === NO_RANK) continue;
    if (r !== UNRANKED) {
      out[at++] = r;
      continue;
    }
    // All 16 bits of the code, so that neighbours such as "가" and "각" stay apart.
    const f = foldedCase(c);
    out[at++] = 0x80 | (f >> 10);
    out[at++] = ((f >> 5) & 31) + 1;
    out[at++] = (f & 31) + 1;
  }
  to.at = at;
  to.exact = exact;
}

// Capital Greek and Cyrillic letters as small ones (the rank table folds the Latin ones).
function foldedCase(c: number): number {
  if (c >= 0x391 && c <= 0x3a9) return c + 0x20;
  if (c >= 0x410 && c <= 0x42f) return c + 0x20;
  if (c >= 0x400 && c <= 0x40f) return c + 0x50;
  return c;
}

function isDigit(c: number): boolean {
  return c >= 48 && c <= 57;
}

/**
 * `a` with `exact` set when its keys order the printable ASCII characters,
 * some numbers and all pairs of small letters, digits and common signs as
 * `primary` does. Locales that sort letter pairs as one letter (Czech "ch",
 * Danish "aa", Hungarian "cs") fail here and leave every name to the collator.
 */
function checked(a: Alphabet, primary: Compare): Alphabet {
  const samples: string[] = [];
  for (let c = 0x20; c < 0x7f; c++) if (!(a.numeric && isDigit(c))) samples.push(String.fromCharCode(c));
  if (a.numeric) samples.push('0', '7', '10', '99', '100', '12345678901234567890');
  const pairs = 'abcdefghijklmnopqrstuvwxyz0129 -._';
  for (const x of pairs) for (const y of pairs) samples.push(x + y);
  const out = new Uint8Array(64);
  const cursor: Cursor = { at: 0, exact: true };
  const keys = samples.map((s) => {
    cursor.at = 0;
    encodeName(s, a, out, cursor);
    return String.fromCharCode(...out.subarray(0, cursor.at));
  });
  const byKey = samples.map((_, i) => i).sort((i, j) => (keys[i] < keys[j] ? -1 : keys[i] > keys[j] ? 1 : 0));
  // Both orders are total, so agreeing on neighbours is agreeing on every pair.
  let exact = true;
  for (let k = 1; k < byKey.length && exact; k++) {
    const x = byKey[k - 1];
    const y = byKey[k];
    exact = Math.sign(primary(samples[x], samples[y])) === (keys[x] === keys[y] ? 0 : -1);
  }
  return { ...a, exact };
}

// Zero symbols after each name: a chunk of up to this many symbols can be
// read past its end without looking at the length.
const PAD = 6;
// Symbols further in are left to the collator pass.
const MAX_SKIP = 256;
// Ranges this small are sorted by comparing symbols directly.
const SMALL = 8;

/** Every row's symbols in one buffer: row r's start at `start[r]`, followed by at least PAD zeros. */
interface Symbols {
  buf: Uint8Array;
  start: Int32Array;
  /** 1 where the row's key is exact. */
  exact: Uint8Array;
}

function symbolsOf(rows: readonly FileEntry[], a: Alphabet): Symbols {
  const n = rows.length;
  let chars = 0;
  for (let r = 0; r < n; r++) chars += rows[r].name.length;
  let buf = new Uint8Array(chars + (PAD + 2) * n + 64);
  const start = new Int32Array(n);
  const exact = new Uint8Array(n);
  const cursor: Cursor = { at: 0, exact: true };
  for (let r = 0; r < n; r++) {
    const name = rows[r].name;
    if (cursor.at + 3 * name.length + PAD > buf.length) {
      const bigger = new Uint8Array(2 * buf.length + 3 * name.length + PAD);
      bigger.set(buf.subarray(0, cursor.at));
      buf = bigger;
    }
    start[r] = cursor.at;
    encodeName(name, a, buf, cursor);
    exact[r] = cursor.exact ? 1 : 0;
    cursor.at += PAD;
  }
  return { buf, start, exact };
}

// Symbols skip … skip + width - 1 of a row packed into one number (base 256).
function chunkAt(s: Symbols, row: number, skip: number, width: number): number {
  const { buf } = s;
  let at = s.start[row] + skip;
  let code = buf[at];
  for (let k = 1; k < width; k++) code = code * 256 + buf[++at];
  return code;
}

// The key order of two rows from symbol `skip` on: negative, 0 or positive.
function symbolOrder(s: Symbols, a: number, b: number, skip: number): number {
  const { buf } = s;
  let i = s.start[a] + skip;
  let j = s.start[b] + skip;
  for (;;) {
    const x = buf[i++];
    const y = buf[j++];
    if (x !== y) return x - y;
    if (x === 0) return 0;
  }
}

/**
 * What the sort key looks at before the name, with 1 where the comparison of
 * two different values is certainly the one the order makes (a number that
 * is not finite is not).
 */
function groupsOf(rows: readonly FileEntry[], key: SortKey): { groups: Float64Array; sure: Uint8Array } {
  const n = rows.length;
  const groups = new Float64Array(n);
  const sure = new Uint8Array(n).fill(1);
  if (key === 'ext') {
    // Plain code order, as compareEntries compares extensions.
    const exts = new Map<string, number>();
    for (const r of rows) exts.set(r.ext.toLowerCase(), 0);
    [...exts.keys()].sort().forEach((e, i) => exts.set(e, i));
    rows.forEach((r, i) => (groups[i] = exts.get(r.ext.toLowerCase())!));
  } else if (key === 'size' || key === 'modified') {
    rows.forEach((r, i) => {
      const v = r[key];
      if (Number.isFinite(v)) groups[i] = v;
      else sure[i] = 0;
    });
  }
  return { groups, sure };
}

/**
 * Row indexes in ascending key order, equal keys in their given order, and
 * for each position p whether the pair (p - 1, p) is known to be in order
 * under the collators (1) or still needs a comparison (0).
 */
function presorted(rows: readonly FileEntry[], key: SortKey, a: Alphabet): { order: Int32Array; apart: Uint8Array; dirs: number } {
  const n = rows.length;
  const order = new Int32Array(n);
  const apart = new Uint8Array(n + 1);
  let dirs = 0;
  for (let r = 0; r < n; r++) if (rows[r].isDir) order[dirs++] = r;
  for (let r = 0, k = dirs; r < n; r++) if (!rows[r].isDir) order[k++] = r;
  if (dirs > 0 && dirs < n) apart[dirs] = 1;
  if (n < 2) return { order, apart, dirs };
  const sym = symbolsOf(rows, a);
  const todo: number[] = []; // from, to, skip
  const { groups, sure } = groupsOf(rows, key);
  for (const [from, to] of [[0, dirs], [dirs, n]]) {
    if (to - from < 2) continue;
    if (key === 'name') {
      todo.push(from, to, 0);
      continue;
    }
    const sorted = sortByGroup(order, from, to, groups);
    forRuns(sorted, from, to, apart, (p) => sure[order[p - 1]] & sure[order[p]], (i, j) => todo.push(i, j, 0));
  }
  const codes = new Float64Array(n);
  const held = new Int32Array(n);
  const exactPair = (p: number) => sym.exact[order[p - 1]] & sym.exact[order[p]];
  while (todo.length > 0) {
    const skip = todo.pop()!;
    const to = todo.pop()!;
    const from = todo.pop()!;
    const m = to - from;
    if (m <= SMALL) {
      sortSmall(order, from, to, sym, skip, apart);
      continue;
    }
    // One numeric sort orders the range by the next few symbols: each code
    // carries the row's place in the range below them, which also keeps
    // equal codes in their given order.
    const bits = 32 - Math.clz32(m - 1);
    const scale = 2 ** bits;
    const width = Math.floor((53 - bits) / 8);
    const first = chunkAt(sym, order[from], skip, width);
    let same = true;
    for (let k = 0; k < m; k++) {
      const row = order[from + k];
      held[k] = row;
      const code = chunkAt(sym, row, skip, width);
      same &&= code === first;
      codes[k] = code * scale + k;
    }
    const next = skip + width;
    if (same) {
      // A common stem ("IMG_", "file"): nothing to sort at this level.
      if (first % 256 !== 0 && next < MAX_SKIP) todo.push(from, to, next);
      continue;
    }
    const part = codes.subarray(0, m).sort();
    for (let k = 0; k < m; k++) {
      const code = Math.floor(part[k] / scale);
      order[from + k] = held[part[k] - code * scale];
      part[k] = code;
    }
    forRuns(part, from, to, apart, exactPair, (i, j) => {
      // A chunk ending in 0 holds the end of the names: nothing more to tell apart.
      if (part[i - from] % 256 !== 0 && next < MAX_SKIP) todo.push(i, j, next);
    });
  }
  return { order, apart, dirs };
}

// For sorted `codes` of order[from, to): marks the pairs of different codes
// in `apart` as `told(p)` says, and calls `each` for every run of two or more
// equal codes.
function forRuns(
  codes: Float64Array,
  from: number,
  to: number,
  apart: Uint8Array,
  told: (p: number) => number,
  each: (i: number, j: number) => void,
): void {
  for (let i = from; i < to; ) {
    let j = i + 1;
    while (j < to && codes[j - from] === codes[i - from]) j++;
    if (j - i > 1) each(i, j);
    if (j < to) apart[j] = told(j);
    i = j;
  }
}

// Insertion sort of order[from, to) by symbols from `skip` on, marking the pairs whose keys differ.
function sortSmall(order: Int32Array, from: number, to: number, s: Symbols, skip: number, apart: Uint8Array): void {
  for (let k = from + 1; k < to; k++) {
    const row = order[k];
    let j = k;
    while (j > from && symbolOrder(s, order[j - 1], row, skip) > 0) order[j] = order[--j];
    order[j] = row;
  }
  for (let p = from + 1; p < to; p++) {
    const x = order[p - 1];
    const y = order[p];
    apart[p] = symbolOrder(s, x, y, skip) !== 0 ? s.exact[x] & s.exact[y] : 0;
  }
}

/** Sorts order[from, to) by group, keeping equal groups in their order; answers the sorted groups. */
function sortByGroup(order: Int32Array, from: number, to: number, groups: Float64Array): Float64Array {
  const m = to - from;
  const sorted = new Float64Array(m);
  for (let k = 0; k < m; k++) sorted[k] = groups[order[from + k]];
  sorted.sort();
  const used = new Int32Array(m);
  const out = new Int32Array(m);
  for (let k = 0; k < m; k++) {
    const row = order[from + k];
    const g = groups[row];
    let lo = 0;
    let hi = m;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (sorted[mid] < g) lo = mid + 1;
      else hi = mid;
    }
    out[lo + used[lo]++] = row;
  }
  order.set(out, from);
  return sorted;
}

// ---- the collator pass ----

// Descending reverses steps 2 and 3 of the order but not folders-first, so the
// ascending key order is turned within the folders and within the files. A
// pair known to be in order, (p - 1, p) of a turned range [from, to), is then
// the pair (q - 1, q) with q = from + to - p.
function reverseWithinGroups(order: Int32Array, apart: Uint8Array, dirs: number): void {
  for (const [from, to] of [[0, dirs], [dirs, order.length]]) {
    order.subarray(from, to).reverse();
    if (to - from > 1) apart.subarray(from + 1, to).reverse();
  }
}

/**
 * Sorts an array that is nearly in order under `cmp`, a strict total order:
 * one pass keeps the rows that are in order and sets the others aside, which
 * are then sorted on their own and merged in by binary search. On nearly
 * sorted input this costs little more than one comparison per row; on any
 * other input it stays n log n. `inOrder(i)`, where given, says that
 * items[i - 1] is known to come before items[i] and spares that comparison.
 */
export function collatorOrder(
  items: ArrayLike<number>,
  cmp: (a: number, b: number) => number,
  inOrder?: (i: number) => boolean,
): number[] {
  const n = items.length;
  const kept: number[] = new Array(n);
  let length = 0;
  const aside: number[] = [];
  for (let i = 0; i < n; i++) {
    const x = items[i];
    const last = length - 1;
    if (last < 0 || (inOrder && kept[last] === items[i - 1] && inOrder(i)) || cmp(kept[last], x) < 0) {
      kept[length++] = x;
    } else if (
      // x fits after the row before the last one and before the next one:
      // the last row is the one out of place.
      last > 0 &&
      cmp(kept[last - 1], x) < 0 &&
      (i + 1 === n || cmp(x, items[i + 1]) < 0)
    ) {
      aside.push(kept[last]);
      kept[last] = x;
    } else {
      aside.push(x);
    }
  }
  kept.length = length;
  if (aside.length === 0) return kept;
  aside.sort(cmp);
  return mergeInto(kept, aside, cmp);
}

// Merges sorted `few` into sorted `many`, finding each place by binary search.
function mergeInto(many: number[], few: number[], cmp: (a: number, b: number) => number): number[] {
  const out: number[] = [];
  let from = 0;
  for (const x of few) {
    let lo = from;
    let hi = many.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (cmp(many[mid], x) < 0) lo = mid + 1;
      else hi = mid;
    }
    for (let i = from; i < lo; i++) out.push(many[i]);
    out.push(x);
    from = lo;
  }
  for (let i = from; i < many.length; i++) out.push(many[i]);
  return out;
}
