// Listings cross the page's channel packed, one text per field (the back
// end's fsops_entry.h describes the form): a tenth of the size of one object
// per entry, read with one JSON.parse of a few long strings. This turns them
// back into the records every other part of the page reads, key for key as
// the plain form has them.
import type { FileEntry } from '../api/records';
import { runInSlices, runToEnd, STEP_ROWS, type Steps } from './slices';
import { nextTask } from './tasks';

export interface PackedEntries {
  n: number;
  dir: string;
  /** Every name's middle, one after the other (see wholeNames). */
  names: string;
  /** Two numbers per record in digits: the units its name begins and ends with as the one before. */
  shared: string;
  /** One number per record in digits: its name's length in UTF-16 units. */
  lengths: string;
  flags: string;
  sizes: string;
  mbase: number;
  mtimes: string;
  /** [i, size, modified] where those are beyond what digits carry exactly. */
  wide: [number, number, number][];
  paths: [number, string][];
  exts: [number, string][];
  clouds: [number, string][];
  links: [number, string][];
  /** Present on a part of a listing sent in parts: whether another part follows. */
  more?: boolean;
}

const ZERO = 48; // '0': flags, and every digit of a number but its last
const LAST = 93; // ']': the last digit of a number

// Reads numbers [from, to) of a digits text, starting at `at`, into `out`; answers where the next one starts.
function readDigitsInto(text: string, at: number, out: number[], from: number, to: number): number {
  for (let i = from; i < to; i++) {
    let value = 0;
    let c: number;
    while ((c = text.charCodeAt(at++)) < LAST) value = value * 32 + c - ZERO;
    out[i] = value * 32 + c - LAST;
  }
  return at;
}

/** The `count` numbers of a digits text, `step` numbers a step. */
export function* readDigits(text: string, count: number, step: number): Steps<number[]> {
  const out = new Array<number>(count);
  for (let i = 0, at = 0; i < count; i += step) {
    if (i > 0) yield;
    at = readDigitsInto(text, at, out, i, Math.min(count, i + step));
  }
  return out;
}

/** The records of a packed listing, all at once. */
export function unpackEntries(p: PackedEntries): FileEntry[] {
  return runToEnd(unpackSteps(p, Math.max(1, p.n)));
}

// Listings up to this many records are read at once: pausing would only
// lengthen them (their reading takes about as long as a few pauses).
const SLICES_FROM = 100_000;

/**
 * The same, in slices of about `budgetMs` of work, each its own task, so
 * that the window keeps answering while a huge listing is read.
 */
export async function unpackEntriesInSlices(
  p: PackedEntries,
  pause: () => Promise<void> = nextTask,
  budgetMs?: number,
  slicesFrom = SLICES_FROM,
): Promise<FileEntry[]> {
  if (p.n <= slicesFrom) return unpackEntries(p);
  return runInSlices(unpackSteps(p, STEP_ROWS), pause, budgetMs);
}

// Each field is read `step` records at a time, a point where the work may pause after each.
function* unpackSteps(p: PackedEntries, step: number): Steps<FileEntry[]> {
  const lengths = yield* readDigits(p.lengths, p.n, step);
  const names = yield* wholeNames(p, lengths, step);
  const sizes = yield* readDigits(p.sizes, p.n, step);
  const mtimes = yield* readDigits(p.mtimes, p.n, step);
  const fields = { names, lengths, sizes, mtimes };
  const out = new Array<FileEntry>(p.n);
  for (let from = 0, at = 0; from < p.n; from += step) {
    if (from > 0) yield;
    at = unpackSlice(p, fields, out, from, at, Math.min(p.n, from + step));
  }
  applyExceptions(p, out);
  return out;
}

/** A packed listing's fields, read. */
interface Fields {
  names: string;
  lengths: number[];
  sizes: number[];
  mtimes: number[];
}

// Rows [from, to) whose names start at `at` in the names text; answers where the next name starts.
function unpackSlice(p: PackedEntries, fields: Fields, out: FileEntry[], from: number, at: number, to: number): number {
  const { dir, flags, mbase } = p;
  const { names, lengths, sizes, mtimes } = fields;
  // Most names of a big folder share their extension: the previous one's text is kept, not sliced anew.
  let ext = '';
  let dotExt = '\u0000';
  for (let i = from; i < to; i++) {
    const name = names.slice(at, (at += lengths[i]));
    const f = flags.charCodeAt(i) - ZERO;
    const isDir = (f & 1) !== 0;
    if (!isDir && !sameExt(name, dotExt)) {
      ext = extOf(name);
      dotExt = ext === '' ? '\u0000' : `.${ext}`;
    }
    out[i] = {
      name,
      path: dir + name,
      isDir,
      size: sizes[i],
      modified: mbase + mtimes[i],
      ext: isDir ? '' : ext,
      hidden: (f & 2) !== 0,
      readonly: (f & 4) !== 0,
    };
  }
  return at;
}

/**
 * Every name whole, one after the other: each one is what it shares with the
 * start of the one before, its middle, and what it shares with the end of the
 * one before. Built as code units and turned into a string at once, so that
 * every name is a slice of one flat string, as when the names came whole.
 */
export function* wholeNames(p: PackedEntries, lengths: number[], step: number): Steps<string> {
  const { n, names: middles } = p;
  let total = 0;
  for (let i = 0; i < n; i++) total += lengths[i];
  // Names in ASCII alone (most folders) make a string of one byte a character.
  const ascii = !/[^\0-\x7f]/.test(middles);
  const units = ascii ? new Uint8Array(total) : new Uint16Array(total);
  const shared = yield* readDigits(p.shared, 2 * n, 2 * step);
  const at: NamesAt = { w: 0, r: 0, prevStart: 0, prevEnd: 0 };
  for (let i = 0; i < n; i += step) {
    if (i > 0) yield;
    writeNames(middles, shared, lengths, units, at, i, Math.min(n, i + step));
  }
  return new TextDecoder(ascii ? 'utf-8' : 'utf-16le').decode(units);
}

/** Where writing the names stands: the next unit to write and read, the name before. */
interface NamesAt {
  w: number;
  r: number;
  prevStart: number;
  prevEnd: number;
}

// Writes names [from, to) whole into `units`.
function writeNames(middles: string, shared: number[], lengths: number[], units: Uint8Array | Uint16Array, at: NamesAt, from: number, to: number): void {
  let { w, r, prevStart, prevEnd } = at;
  for (let i = from; i < to; i++) {
    const head = shared[2 * i];
    const tail = shared[2 * i + 1];
    const start = w;
    for (let k = prevStart, end = prevStart + head; k < end; k++) units[w++] = units[k];
    for (let end = start + lengths[i] - tail; w < end; ) units[w++] = middles.charCodeAt(r++);
    for (let k = prevEnd - tail; k < prevEnd; k++) units[w++] = units[k];
    prevStart = start;
    prevEnd = w;
  }
  Object.assign(at, { w, r, prevStart, prevEnd });
}

/** The extension of a file's name: after the last '.' of its last part, none when the '.' leads that part. */
function extOf(name: string): string {
  const part = name.lastIndexOf('/') + 1;
  const dot = name.lastIndexOf('.');
  return dot <= part ? '' : name.slice(dot + 1);
}

// Whether `name` ends in `dotExt` ('.' + an extension, which holds neither
// '.' nor '/') after a character that is not '/': that '.' is then the last
// one, it does not lead its part, and extOf(name) is that extension.
function sameExt(name: string, dotExt: string): boolean {
  const before = name.length - dotExt.length - 1;
  return before >= 0 && name.endsWith(dotExt) && name.charCodeAt(before) !== 47; // '/'
}

// ---- packing (the back end's form, for listings made up on the page) ----

/** A number in digits (see readDigits). */
export function digits(value: number): string {
  let text = String.fromCharCode(LAST + (value % 32));
  for (let v = Math.floor(value / 32); v > 0; v = Math.floor(v / 32)) text = String.fromCharCode(ZERO + (v % 32)) + text;
  return text;
}

/**
 * Records packed as the back end packs them, for records whose paths are
 * `dir` + name, whose extensions are their names' and whose numbers are
 * within [0, 2^53) (modified from the least of them on). Names share their
 * ends with the one before unit by unit, which reads back the same.
 */
export function packEntries(dir: string, entries: readonly FileEntry[]): PackedEntries {
  const n = entries.length;
  const mbase = entries.reduce((least, e) => Math.min(least, e.modified), n === 0 ? 0 : entries[0].modified);
  const names: string[] = [];
  const shared: string[] = [];
  let prev = '';
  for (const { name } of entries) {
    let head = 0;
    while (head < prev.length && head < name.length && prev[head] === name[head]) head++;
    let tail = 0;
    while (tail < prev.length - head && tail < name.length - head && prev[prev.length - 1 - tail] === name[name.length - 1 - tail]) tail++;
    names.push(name.slice(head, name.length - tail));
    shared.push(digits(head) + digits(tail));
    prev = name;
  }
  const flag = (e: FileEntry) => String.fromCharCode(ZERO + (Number(e.isDir) | (Number(e.hidden) << 1) | (Number(e.readonly) << 2)));
  return {
    n,
    dir,
    names: names.join(''),
    shared: shared.join(''),
    lengths: entries.map((e) => digits(e.name.length)).join(''),
    flags: entries.map(flag).join(''),
    sizes: entries.map((e) => digits(e.size)).join(''),
    mbase,
    mtimes: entries.map((e) => digits(e.modified - mbase)).join(''),
    wide: [],
    paths: [],
    exts: [],
    clouds: [],
    links: [],
  };
}

function applyExceptions(p: PackedEntries, out: FileEntry[]): void {
  for (const [i, size, modified] of p.wide) {
    out[i].size = size;
    out[i].modified = modified;
  }
  for (const [i, path] of p.paths) out[i].path = path;
  for (const [i, ext] of p.exts) out[i].ext = ext;
  for (const [i, cloud] of p.clouds) out[i].cloud = cloud;
  for (const [i, link] of p.links) out[i].link = link;
}
