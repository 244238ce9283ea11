// Row order of a panel: folders first in either direction, then the chosen
// key, ties broken by a plain comparison of the names.
//
// The order is the collators' (see compareEntries), but a folder of 100,000
// names sorted with the collator alone costs about 1.7 million collator
// calls. So each row first gets a plain text key that orders nearly every
// name as the collator does; the rows are sorted by those keys with plain
// string comparisons, and the collator then mends the nearly sorted result
// in about one comparison per row (see collatorOrder).
import type { FileEntry, SortKey } from '../types';

const natural = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });
const plain = new Intl.Collator();

function byKey(key: SortKey, a: FileEntry, b: FileEntry): number {
  switch (key) {
    case 'name':
      return natural.compare(a.name, b.name);
    case 'ext': {
      const ea = a.ext.toLowerCase();
      const eb = b.ext.toLowerCase();
      if (ea !== eb) return ea < eb ? -1 : 1;
      return natural.compare(a.name, b.name);
    }
    case 'size':
      return a.size - b.size;
    case 'modified':
      return a.modified - b.modified;
  }
}

/** The row order itself, one pair at a time. */
export function compareEntries(key: SortKey, asc: boolean): (a: FileEntry, b: FileEntry) => number {
  return (a, b) => {
    if (a.isDir !== b.isDir) return a.isDir ? -1 : 1;
    const c = byKey(key, a, b) || plain.compare(a.name, b.name);
    return asc ? c : -c;
  };
}

/**
 * The rows in panel order, `lead` (the parent row) first when given. Rows
 * that compare equal keep their given order, as a stable sort would.
 */
export function sortEntries<T extends FileEntry>(rows: readonly T[], key: SortKey, asc: boolean, lead?: T): T[] {
  const order = presorted(rows, key);
  if (!asc) reverseWithinGroups(order, rows);
  const cmp = compareEntries(key, asc);
  const sorted = collatorOrder(order, (i, j) => cmp(rows[i], rows[j]) || i - j);
  const out: T[] = lead ? [lead] : [];
  for (const i of sorted) out.push(rows[i]);
  return out;
}

/** A header click: the same key flips the direction; a new key starts in its natural direction. */
export function nextSort(curKey: SortKey, curAsc: boolean, clicked: SortKey): { key: SortKey; asc: boolean } {
  if (clicked === curKey) return { key: clicked, asc: !curAsc };
  return { key: clicked, asc: clicked === 'name' || clicked === 'ext' };
}

// ---- the plain keys ----
//
// A row's key is its group (folders first, then the extension or the number
// the order looks at) followed by its name as a string of small numbers
// ("symbols") that follow the collator's first level: each character's rank
// among the characters the collator tells apart, a run of digits as a number.
// The rows are put in key order by a radix sort on six symbols at a time,
// with typed-array sorts and no comparison function.

type Ranks = Uint8Array;

// ASCII, the Latin-1 and Latin Extended-A letters and the combining accents
// get a rank of their own (accented letters rank with their base letter, the
// accents are ignored); all other characters follow in code order.
const RANKED = 0x370;
const NO_RANK = 0;

function hasRank(c: number): boolean {
  return c < 0x80 || (c >= 0xc0 && c < 0x180) || c >= 0x300;
}

/** Each character's first-level rank under `primary`, 1..127; 0 where the collator ignores it. */
function rankTable(primary: Intl.Collator): Ranks {
  const chars: string[] = [];
  for (let c = 0; c < RANKED; c++) {
    const ch = String.fromCharCode(c);
    if (hasRank(c) && primary.compare(`a${ch}b`, 'ab') !== 0) chars.push(ch);
  }
  chars.sort((a, b) => primary.compare(a, b) || (a < b ? -1 : 1));
  const ranks = new Uint8Array(RANKED).fill(UNRANKED);
  for (let c = 0; c < RANKED; c++) if (hasRank(c)) ranks[c] = NO_RANK;
  let rank = 1;
  chars.forEach((ch, i) => {
    if (i > 0 && rank < 127 && primary.compare(chars[i - 1], ch) !== 0) rank++;
    ranks[ch.charCodeAt(0)] = rank;
  });
  return ranks;
}

// Marks a character of the table that has no rank of its own.
const UNRANKED = 255;

interface Alphabet {
  ranks: Ranks;
  numeric: boolean;
  numberMark: number;
}

let alphabets: { natural: Alphabet; plain: Alphabet } | null = null;

// Built on first use: a few thousand collator calls.
function theAlphabets(): { natural: Alphabet; plain: Alphabet } {
  if (!alphabets) {
    const naturalRanks = rankTable(natural);
    alphabets = {
      natural: { ranks: naturalRanks, numeric: true, numberMark: naturalRanks[48] },
      plain: { ranks: rankTable(new Intl.Collator(undefined, { sensitivity: 'base' })), numeric: false, numberMark: 0 },
    };
  }
  return alphabets;
}

/**
 * Symbols `skip` … `skip + width - 1` of a name packed into one number (base 256),
 * 0 for symbols past the end; a symbol is never 0. A run of digits (natural
 * order) gives the number mark, its length without leading zeros and its
 * digits; a character without a rank gives two symbols from its code.
 */
function nameChunk(name: string, skip: number, width: number, a: Alphabet): number {
  let code = 0;
  let taken = 0;
  let seen = 0;
  const n = name.length;
  for (let i = 0; i < n && taken < width; ) {
    const c = name.charCodeAt(i);
    if (a.numeric && c >= 48 && c <= 57) {
      let start = i;
      while (i < n && isDigit(name.charCodeAt(i))) i++;
      while (start < i - 1 && name.charCodeAt(start) === 48) start++;
      if (seen++ >= skip) (code = code * 256 + a.numberMark), taken++;
      if (seen++ >= skip && taken < width) (code = code * 256 + Math.min(255, i - start)), taken++;
      for (let j = start; j < i && taken < width; j++)
        if (seen++ >= skip) (code = code * 256 + name.charCodeAt(j)), taken++;
      continue;
    }
    i++;
    const r = c < RANKED ? a.ranks[c] : UNRANKED;
    if (r === NO_RANK) continue;
    if (r !== UNRANKED) {
      if (seen++ >= skip) (code = code * 256 + r), taken++;
      continue;
    }
    const f = foldedCase(c);
    if (seen++ >= skip) (code = code * 256 + (0x80 | (f >> 9))), taken++;
    if (seen++ >= skip && taken < width) (code = code * 256 + (((f >> 1) & 0xff) || 1)), taken++;
  }
  for (; taken < width; taken++) code *= 256;
  return code;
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

// The group of a row: folders first, then what the sort key looks at before the name.
function groupsOf(rows: readonly FileEntry[], key: SortKey): Float64Array {
  const groups = new Float64Array(rows.length);
  if (key === 'ext') {
    const exts = new Map<string, number>();
    rows.forEach((r) => exts.set(r.ext.toLowerCase(), 0));
    [...exts.keys()].sort().forEach((e, i) => exts.set(e, i));
    rows.forEach((r, i) => (groups[i] = r.isDir ? -1 : exts.get(r.ext.toLowerCase())!));
  } else {
    rows.forEach((r, i) => {
      const v = key === 'size' ? r.size : key === 'modified' ? r.modified : 0;
      groups[i] = r.isDir ? -Infinity : Number.isFinite(v) ? v : 0;
    });
  }
  return groups;
}

/** Row indexes in key order (ascending); equal keys keep the given order. */
function presorted(rows: readonly FileEntry[], key: SortKey): number[] {
  const n = rows.length;
  const order = Array.from({ length: n }, (_, i) => i);
  if (n < 2) return order;
  const { natural: nat, plain: pl } = theAlphabets();
  const alphabet = key === 'size' || key === 'modified' ? pl : nat;
  const todo: [number, number, number][] = [];
  const groups = groupsOf(rows, key);
  if (groups.every((g) => g === groups[0])) todo.push([0, n, 0]);
  else runsOf(order, sortByGroup(order, groups), 0, n, (from, to) => todo.push([from, to, 0]));
  // Each pass sorts one range by the next few symbols of the names, the row
  // index packed in below them, so that one plain numeric sort does it.
  const indexBits = Math.max(1, Math.ceil(Math.log2(n)));
  const scale = 2 ** indexBits;
  const width = Math.floor((53 - indexBits) / 8);
  while (todo.length > 0) {
    const [from, to, level] = todo.pop()!;
    const m = to - from;
    const packed = new Float64Array(m);
    const first = nameChunk(rows[order[from]].name, level * width, width, alphabet);
    let same = true;
    for (let k = 0; k < m; k++) {
      const row = order[from + k];
      const code = nameChunk(rows[row].name, level * width, width, alphabet);
      same &&= code === first;
      packed[k] = code * scale + row;
    }
    if (same) {
      // A common stem ("IMG_", "file"): nothing to sort at this level.
      if (first % 256 !== 0 && level < 64) todo.push([from, to, level + 1]);
      continue;
    }
    packed.sort();
    const codes = new Float64Array(m);
    for (let k = 0; k < m; k++) {
      const code = Math.floor(packed[k] / scale);
      codes[k] = code;
      order[from + k] = packed[k] - code * scale;
    }
    if (level >= 64) continue; // what is left is the collator pass's
    runsOf(order, codes, from, to, (i, j) => {
      // A chunk ending in 0 holds the end of the names: nothing more to tell apart.
      if (codes[i - from] % 256 !== 0) todo.push([i, j, level + 1]);
    });
  }
  return order;
}

// Calls `each` for every run of two or more equal codes in order[from, to).
function runsOf(order: number[], codes: Float64Array, from: number, to: number, each: (i: number, j: number) => void) {
  for (let i = from; i < to; ) {
    let j = i + 1;
    while (j < to && codes[j - from] === codes[i - from]) j++;
    if (j - i > 1) each(i, j);
    i = j;
  }
}

/** Sorts `order` by group, keeping equal groups in their order; answers the sorted groups. */
function sortByGroup(order: number[], groups: Float64Array): Float64Array {
  const m = order.length;
  const sorted = groups.slice().sort();
  const used = new Int32Array(m);
  for (let row = 0; row < m; row++) {
    const g = groups[row];
    let lo = 0;
    let hi = m;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (sorted[mid] < g) lo = mid + 1;
      else hi = mid;
    }
    order[lo + used[lo]++] = row;
  }
  return sorted;
}

// ---- the collator pass ----

// Descending reverses steps 2 and 3 of the order but not folders-first, so the
// ascending key order is turned within the folders and within the files.
function reverseWithinGroups(order: number[], rows: readonly FileEntry[]): void {
  let dirs = 0;
  while (dirs < order.length && rows[order[dirs]].isDir) dirs++;
  reverseRange(order, 0, dirs);
  reverseRange(order, dirs, order.length);
}

function reverseRange(a: number[], from: number, to: number): void {
  for (let i = from, j = to - 1; i < j; i++, j--) [a[i], a[j]] = [a[j], a[i]];
}

/**
 * Sorts an array that is nearly in order under `cmp`, a strict total order:
 * one pass keeps the rows that are in order and sets the others aside, which
 * are then sorted on their own and merged in by binary search. On nearly
 * sorted input this costs little more than one comparison per row; on any
 * other input it stays n log n.
 */
export function collatorOrder(items: readonly number[], cmp: (a: number, b: number) => number): number[] {
  const kept: number[] = [];
  const aside: number[] = [];
  for (let i = 0; i < items.length; i++) {
    const x = items[i];
    const last = kept.length - 1;
    if (last < 0 || cmp(kept[last], x) < 0) {
      kept.push(x);
    } else if (
      // x fits after the row before the last one and before the next one:
      // the last row is the one out of place.
      last > 0 &&
      cmp(kept[last - 1], x) < 0 &&
      (i + 1 === items.length || cmp(x, items[i + 1]) < 0)
    ) {
      aside.push(kept[last]);
      kept[last] = x;
    } else {
      aside.push(x);
    }
  }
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
