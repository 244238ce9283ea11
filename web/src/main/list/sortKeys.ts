// The sort keys of rows: a row's key is its group (folders first, then the
// extension or the number the order looks at) followed by its name as a
// string of small numbers ("symbols") that follow the collator's first level:
// each character's rank among the characters the collator tells apart, a run
// of digits as a number. The rows are put in key order by a radix sort, one
// symbol at a time, with no comparison function; each neighbouring pair is
// marked with what the keys tell about its order.
import type { FileEntry, SortKey } from '../types';
import { runToEnd, STEP_ROWS, type Steps } from '../../shell/slices';

export type Compare = (a: string, b: string) => number;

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
export function rankTable(primary: Compare): Ranks {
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

export interface Alphabet {
  ranks: Ranks;
  numeric: boolean;
  numberMark: number;
  /** Two printable ASCII names whose keys differ are in key order under the collator too. */
  exact: boolean;
}

// Past this many digits a number's key no longer follows the collator's
// (it splits long numbers into pieces).
const EXACT_DIGITS = 200;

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
export function checked(a: Alphabet, primary: Compare): Alphabet {
  const samples: string[] = [];
  for (let c = 0x20; c < 0x7f; c++) if (!(a.numeric && isDigit(c))) samples.push(String.fromCharCode(c));
  if (a.numeric) samples.push('0', '7', '10', '99', '100', '12345678901234567890');
  const pairs = 'abcdefghijklmnopqrstuvwxyz0129 -._';
  for (const x of pairs) for (const y of pairs) samples.push(x + y);
  const rows = samples.map((name): FileEntry => ({ name, path: '', isDir: false, size: 0, modified: 0, ext: '', hidden: false, readonly: false }));
  const trial = { ...a, exact: true };
  const { order, apart } = runToEnd(presorted(rows, 'name', trial));
  // Both orders are total, so agreeing on neighbours is agreeing on every pair.
  let exact = true;
  for (let p = 1; p < order.length && exact; p++) {
    exact = Math.sign(primary(samples[order[p - 1]], samples[order[p]])) === (apart[p] === 1 ? -1 : 0);
  }
  return { ...a, exact };
}

// Symbols past this many in a name are left to the collator pass.
const MAX_NAME_SYMBOLS = 256;
// Ranges this small are sorted by insertion rather than counting.
const SMALL = 16;
// What a row's key is trusted for.
const SURE_GROUP = 1;
const EXACT_NAME = 2;

/**
 * Every row's key in one buffer, row r's from `start[r]`: `groupLength`
 * bytes of its group, then its name's symbols and a zero.
 */
export interface Keys {
  buf: Uint8Array;
  /** Where the next key goes. */
  end: number;
  start: Int32Array;
  groupLength: number;
  /** SURE_GROUP where the group is what the order compares; EXACT_NAME where the name's symbols are exact. */
  trust: Uint8Array;
}

function* keysOf(rows: readonly FileEntry[], order: Int32Array, key: SortKey, a: Alphabet): Steps<Keys> {
  const m = order.length;
  const group = yield* groupWriter(rows, key);
  const groupLength = group.length;
  // Room for most names; writeKeys makes more where a name may not fit.
  const keys: Keys = {
    buf: new Uint8Array((groupLength + 1 + 24) * m),
    end: 0,
    start: new Int32Array(rows.length),
    groupLength,
    trust: new Uint8Array(rows.length),
  };
  for (let from = 0; from < m; from += STEP_ROWS) {
    yield;
    writeKeys(rows, order, from, Math.min(m, from + STEP_ROWS), group, a, keys);
  }
  // The radix sort reads CACHED symbols at once, past the last key's end too.
  if (keys.buf.length < keys.end + CACHED) keys.buf = grown(keys.buf, keys.end + CACHED);
  return keys;
}

/**
 * Writes the keys of the rows order[from, to) from `keys.end` on: the group,
 * then the name's symbols, at most three per character and never 0, then a
 * zero. A run of digits (natural order) gives the number mark, its length
 * without leading zeros and its digits; a character without a rank gives
 * three symbols from its code. One loop for all of it: it runs for every
 * character of a huge folder, mostly before the engine has optimised it.
 */
function writeKeys(
  rows: readonly FileEntry[],
  order: Int32Array,
  from: number,
  to: number,
  group: GroupWriter,
  a: Alphabet,
  keys: Keys,
): void {
  const { start, trust, groupLength } = keys;
  const { ranks, numeric, numberMark } = a;
  let buf = keys.buf;
  let at = keys.end;
  for (let k = from; k < to; k++) {
    const r = order[k];
    const name = rows[r].name;
    const n = name.length;
    if (at + groupLength + 3 * n + 1 > buf.length) buf = keys.buf = grown(buf, at + groupLength + 3 * n + 1);
    start[r] = at;
    const sure = groupLength === 0 || group.write(r, buf, at);
    at += groupLength;
    let exact = a.exact;
    for (let i = 0; i < n; ) {
      const c = name.charCodeAt(i);
      // `checked` looked at the printable characters only.
      if (c < 0x20 || c > 0x7e) exact = false;
      if (numeric && c >= 48 && c <= 57) {
        let first = i;
        while (i < n && isDigit(name.charCodeAt(i))) i++;
        while (first < i - 1 && name.charCodeAt(first) === 48) first++;
        if (i - first >= EXACT_DIGITS) exact = false;
        buf[at++] = numberMark;
        buf[at++] = Math.min(255, i - first);
        while (first < i) buf[at++] = name.charCodeAt(first++);
        continue;
      }
      i++;
      const rank = c < RANKED ? ranks[c] : UNRANKED;
      if (rank === NO_RANK) continue;
      if (rank !== UNRANKED) {
        buf[at++] = rank;
        continue;
      }
      // All 16 bits of the code, so that neighbours such as "가" and "각" stay apart.
      const f = foldedCase(c);
      buf[at++] = 0x80 | (f >> 10);
      buf[at++] = ((f >> 5) & 31) + 1;
      buf[at++] = (f & 31) + 1;
    }
    trust[r] = (sure ? SURE_GROUP : 0) | (exact ? EXACT_NAME : 0);
    at++; // the zero that ends the name
  }
  keys.end = at;
}

/**
 * Keys written as the rows come, for orders whose group looks at each row
 * alone (not the extension's, which places each among all of them): null
 * for those.
 */
export function growingKeys(rows: readonly FileEntry[], key: SortKey, a: Alphabet): { add(order: Int32Array): void; keys: Keys } | null {
  if (key === 'ext') return null;
  const group = runToEnd(groupWriter(rows, key));
  const keys: Keys = { buf: new Uint8Array(0), end: 0, start: new Int32Array(0), groupLength: group.length, trust: new Uint8Array(0) };
  return {
    keys,
    /** Writes the keys of the rows of `order`, none of them written before. */
    add(order: Int32Array) {
      if (keys.start.length < rows.length) {
        keys.start = grown(keys.start, rows.length);
        keys.trust = grown(keys.trust, rows.length);
      }
      const least = keys.end + (group.length + 1 + 24) * order.length + CACHED;
      if (keys.buf.length < least) keys.buf = grown(keys.buf, least);
      writeKeys(rows, order, 0, order.length, group, a, keys);
      if (keys.buf.length < keys.end + CACHED) keys.buf = grown(keys.buf, keys.end + CACHED);
    },
  };
}

/** A copy of `buf` with room for at least `least` elements (half as many again at least), zeros after. */
export function grown<A extends Uint8Array | Int32Array>(buf: A, least: number): A {
  const more = new (buf.constructor as new (length: number) => A)(Math.max(least, Math.ceil(buf.length * 1.5)));
  more.set(buf);
  return more;
}

interface GroupWriter {
  length: number;
  write(row: number, out: Uint8Array, at: number): boolean;
}

/**
 * The group bytes: what the sort key looks at before the name, in an order
 * plain byte comparison follows. `write` answers whether two rows whose
 * groups differ are certainly in the order compareEntries gives them (a
 * number that is not finite is not).
 */
function* groupWriter(rows: readonly FileEntry[], key: SortKey): Steps<GroupWriter> {
  if (key === 'ext') {
    // Extensions in plain code order, as compareEntries compares them.
    const lower = new Map<string, string>();
    for (let from = 0; from < rows.length; from += STEP_ROWS) {
      if (from > 0) yield;
      const to = Math.min(rows.length, from + STEP_ROWS);
      for (let r = from; r < to; r++) {
        const ext = rows[r].ext;
        if (!lower.has(ext)) lower.set(ext, ext.toLowerCase());
      }
    }
    const places = new Map([...new Set(lower.values())].sort().map((e, i) => [e, i]));
    const place = new Map([...lower].map(([ext, low]) => [ext, places.get(low)!]));
    return {
      length: 3,
      write(row, out, at) {
        const p = place.get(rows[row].ext)!;
        out[at] = p >> 16;
        out[at + 1] = p >> 8;
        out[at + 2] = p;
        return true;
      },
    };
  }
  if (key === 'size' || key === 'modified') {
    const view = new DataView(new ArrayBuffer(8));
    return {
      length: 8,
      write(row, out, at) {
        const v = rows[row][key];
        const sure = Number.isFinite(v);
        // The bits of a double, sign flipped (all bits for negatives), order as the numbers do.
        view.setFloat64(0, sure && v !== 0 ? v : 0);
        const flip = view.getUint8(0) & 0x80 ? 0xff : 0;
        out[at] = view.getUint8(0) ^ (flip | 0x80);
        for (let k = 1; k < 8; k++) out[at + k] = view.getUint8(k) ^ flip;
        return sure;
      },
    };
  }
  return { length: 0, write: () => true };
}

// How many symbols from `depth` on the rows of order[from, to) share, not
// counting the end of a name.
function sharedSymbols(keys: Keys, order: Int32Array, from: number, to: number, depth: number): number {
  const { buf, start, groupLength } = keys;
  const first = start[order[from]] + depth;
  const most = groupLength + MAX_NAME_SYMBOLS - depth;
  let shared = 0;
  while (shared < most && (buf[first + shared] !== 0 || depth + shared < groupLength)) shared++;
  for (let k = from + 1; k < to && shared > 0; k++) {
    const at = start[order[k]] + depth;
    let i = 0;
    while (i < shared && buf[at + i] === buf[first + i]) i++;
    shared = i;
  }
  return shared;
}

// A pair of rows whose keys are equal (the names may still differ).
const SAME_KEY = 2;

/**
 * Row indexes in ascending key order, equal keys in their given order, and
 * for each position p whether the pair (p - 1, p) is known to be in order
 * under the collators (1), has equal keys (SAME_KEY) or else still needs a
 * comparison (0).
 */
export function* presorted(rows: readonly FileEntry[], key: SortKey, a: Alphabet, keep?: (row: FileEntry) => boolean): Steps<Presorted> {
  const { order, dirs } = yield* picked(rows, keep);
  if (order.length < 2) return yield* radixSorted(null, order, dirs);
  yield;
  const keys = yield* keysOf(rows, order, key, a);
  return yield* radixSorted(keys, order, dirs);
}

/** presorted for the rows of `order` (folders first, `dirs` of them), whose keys are written. */
export function* radixSorted(keys: Keys | null, order: Int32Array, dirs: number): Steps<Presorted> {
  const n = order.length;
  const apart = new Uint8Array(n + 1);
  if (dirs > 0 && dirs < n) apart[dirs] = 1;
  if (n < 2 || keys === null) return { order, apart, dirs };
  // A most-significant-symbol-first radix sort, each range on its own.
  const radix: Radix = {
    keys,
    order,
    apart,
    todo: [0, dirs, 0, NOT_CACHED, dirs, n, 0, NOT_CACHED], // from, to, depth, cached from
    held: new Int32Array(n),
    cached: new Uint32Array(n),
    heldCached: new Uint32Array(n),
    symbols: new Uint8Array(n),
    ends: new Int32Array(256),
  };
  while (!sortRanges(radix, STEP_ROWS)) yield;
  return { order, apart, dirs };
}

/** The indexes of the rows [first, end) `keep` admits (all without it), folders first, each group in row order. */
export function* picked(
  rows: readonly FileEntry[],
  keep?: (row: FileEntry) => boolean,
  first = 0,
  end = rows.length,
): Steps<{ order: Int32Array; dirs: number }> {
  const n = end - first;
  const picking: Picking = { files: new Int32Array(n), dirs: new Int32Array(n), fileCount: 0, dirCount: 0 };
  for (let from = first; from < end; from += STEP_ROWS) {
    if (from > first) yield;
    pickSlice(rows, keep, from, Math.min(end, from + STEP_ROWS), picking);
  }
  const { files, fileCount, dirs, dirCount } = picking;
  // One buffer: the files move up behind the folders.
  files.copyWithin(dirCount, 0, fileCount);
  files.set(dirs.subarray(0, dirCount));
  return { order: files.subarray(0, dirCount + fileCount), dirs: dirCount };
}

interface Picking {
  files: Int32Array;
  dirs: Int32Array;
  fileCount: number;
  dirCount: number;
}

function pickSlice(rows: readonly FileEntry[], keep: ((row: FileEntry) => boolean) | undefined, from: number, to: number, p: Picking): void {
  const { files, dirs } = p;
  let f = p.fileCount;
  let d = p.dirCount;
  for (let r = from; r < to; r++) {
    const row = rows[r];
    if (keep !== undefined && !keep(row)) continue;
    if (row.isDir) dirs[d++] = r;
    else files[f++] = r;
  }
  p.fileCount = f;
  p.dirCount = d;
}

export interface Presorted {
  order: Int32Array;
  apart: Uint8Array;
  dirs: number;
}

/**
 * The radix sort in progress: the ranges still `todo`, and room for one
 * range's work. The rows of a huge folder are far apart in the keys' buffer,
 * and reading one symbol of each at every depth would wait on memory for
 * most of the sort: `cached[k]` holds CACHED symbols of row order[k] from
 * the depth its range last read them at, moved along with the row.
 */
interface Radix {
  keys: Keys;
  order: Int32Array;
  apart: Uint8Array;
  todo: number[];
  held: Int32Array;
  cached: Uint32Array;
  heldCached: Uint32Array;
  symbols: Uint8Array;
  ends: Int32Array;
}

// Symbols read at once per row (four bytes in one number), and the mark of a range that has read none.
const CACHED = 4;
const NOT_CACHED = -CACHED;

// Reads the symbols [depth, depth + CACHED) of the rows of order[from, to) into `cached`.
function cacheSymbols(radix: Radix, from: number, to: number, depth: number): void {
  const { order, cached } = radix;
  const { buf, start } = radix.keys;
  for (let k = from; k < to; k++) {
    const at = start[order[k]] + depth;
    cached[k] = ((buf[at] << 24) | (buf[at + 1] << 16) | (buf[at + 2] << 8) | buf[at + 3]) >>> 0;
  }
}

/** Sorts ranges until about `rows` rows were handled; answers whether none is left. */
function sortRanges(radix: Radix, rows: number): boolean {
  const { keys, order, apart, todo, cached, symbols } = radix;
  const { groupLength, trust } = keys;
  const maxDepth = groupLength + MAX_NAME_SYMBOLS;
  let handled = 0;
  while (todo.length > 0) {
    if (handled >= rows) return false;
    let base = todo.pop()!;
    const depth = todo.pop()!;
    const to = todo.pop()!;
    const from = todo.pop()!;
    if (to - from < 2 || depth >= maxDepth) continue;
    handled += to - from;
    if (depth - base >= CACHED) {
      cacheSymbols(radix, from, to, depth);
      base = depth;
    }
    const shift = 8 * (CACHED - 1 - (depth - base));
    let low = 255;
    let high = 0;
    for (let k = from; k < to; k++) {
      const c = (cached[k] >>> shift) & 255;
      symbols[k] = c;
      if (c < low) low = c;
      if (c > high) high = c;
    }
    const ended = depth >= groupLength; // a zero symbol is the end of a name
    if (low === high) {
      // A common stem ("IMG_", "file"): skip it whole.
      if (low !== 0 || !ended) todo.push(from, to, depth + 1 + sharedSymbols(keys, order, from, to, depth + 1), base);
      else apart.fill(SAME_KEY, from + 1, to);
      continue;
    }
    if (to - from <= SMALL) insertionSort(radix, from, to);
    else countingSort(radix, from, to, low, high);
    // Neighbours with different symbols here are told apart; names that
    // end here (0) have equal keys.
    const told = ended ? EXACT_NAME : SURE_GROUP;
    for (let i = from; i < to; ) {
      const c = symbols[i];
      let j = i + 1;
      while (j < to && symbols[j] === c) j++;
      if (i > from) apart[i] = trust[order[i - 1]] & trust[order[i]] & told ? 1 : 0;
      if (j - i > 1) {
        if (c !== 0 || !ended) todo.push(i, j, depth + 1, base);
        else apart.fill(SAME_KEY, i + 1, j);
      }
      i = j;
    }
  }
  return true;
}

// Stable sorts of order[from, to) by symbols[from, to), which are sorted
// along, as are the rows' cached symbols.
function insertionSort(radix: Radix, from: number, to: number): void {
  const { order, symbols, cached } = radix;
  for (let k = from + 1; k < to; k++) {
    const c = symbols[k];
    const row = order[k];
    const ahead = cached[k];
    let j = k;
    for (; j > from && symbols[j - 1] > c; j--) {
      symbols[j] = symbols[j - 1];
      order[j] = order[j - 1];
      cached[j] = cached[j - 1];
    }
    symbols[j] = c;
    order[j] = row;
    cached[j] = ahead;
  }
}

function countingSort(radix: Radix, from: number, to: number, low: number, high: number): void {
  const { order, symbols, cached, ends, held, heldCached } = radix;
  ends.fill(0, low, high + 1);
  for (let k = from; k < to; k++) ends[symbols[k]]++;
  for (let c = low, at = from; c <= high; c++) {
    const size = ends[c];
    ends[c] = at;
    at += size;
  }
  for (let k = from; k < to; k++) {
    const place = ends[symbols[k]]++;
    held[place] = order[k];
    heldCached[place] = cached[k];
  }
  order.set(held.subarray(from, to), from);
  cached.set(heldCached.subarray(from, to), from);
  for (let c = low, at = from; c <= high; c++) {
    symbols.fill(c, at, ends[c]);
    at = ends[c];
  }
}

// Descending reverses steps 2 and 3 of the order but not folders-first, so the
// ascending key order is turned within the folders and within the files. A
// pair known to be in order, (p - 1, p) of a turned range [from, to), is then
// the pair (q - 1, q) with q = from + to - p.
// Rows with equal keys are turned back: the collator pass wants equal rows
// (same name and key, as in a branch view) in their given order.
export function reverseWithinGroups(order: Int32Array, apart: Uint8Array, dirs: number): void {
  for (const [from, to] of [[0, dirs], [dirs, order.length]]) {
    order.subarray(from, to).reverse();
    if (to - from > 1) apart.subarray(from + 1, to).reverse();
  }
  for (let p = 1; p < order.length; p++) {
    if (apart[p] !== SAME_KEY) continue;
    const first = p - 1;
    while (p + 1 < order.length && apart[p + 1] === SAME_KEY) p++;
    order.subarray(first, p + 1).reverse();
  }
}

/** Whether every pair of neighbours among the first `n` positions is known to be in order. */
export function allInOrder(apart: Uint8Array, n: number): boolean {
  for (let p = 1; p < n; p++) if (apart[p] !== 1) return false;
  return true;
}
