// Listings cross the page's channel packed, one array per field (the back
// end's fsops_entry.h describes the form): a sixth of the size of one object
// per entry, which is what carrying and reading 100,000 entries costs. This
// turns them back into the records every other part of the page reads, key
// for key as the plain form has them.
import type { FileEntry } from '../api/records';
import { nextTask } from './tasks';

export interface PackedEntries {
  n: number;
  dir: string;
  /** Every name one after the other; `lengths` gives each one's length. */
  names: string;
  lengths: number[];
  flags: string;
  sizes: number[];
  mbase: number;
  mtimes: number[];
  paths: [number, string][];
  exts: [number, string][];
  clouds: [number, string][];
  links: [number, string][];
}


const ZERO = 48; // '0'

/** The extension of a file's name: after the last '.' of its last part, none when the '.' leads that part. */
function extOf(name: string): string {
  const part = name.lastIndexOf('/') + 1;
  const dot = name.lastIndexOf('.');
  return dot <= part ? '' : name.slice(dot + 1);
}

/** The records of a packed listing, all at once. */
export function unpackEntries(p: PackedEntries): FileEntry[] {
  const out = new Array<FileEntry>(p.n);
  unpackSlice(p, out, 0, 0, p.n);
  applyExceptions(p, out);
  return out;
}

// Rows unpacked between two looks at the clock: a huge listing is unpacked
// in slices so the window keeps answering meanwhile.
const SLICE = 100_000;

/** The same, in slices of a few hundred milliseconds at most, each its own task. */
export async function unpackEntriesInSlices(
  p: PackedEntries,
  pause: () => Promise<void> = nextTask,
  slice = SLICE,
): Promise<FileEntry[]> {
  if (p.n <= slice) return unpackEntries(p);
  const out = new Array<FileEntry>(p.n);
  let at = 0;
  for (let from = 0; from < p.n; from += slice) {
    if (from > 0) await pause();
    at = unpackSlice(p, out, from, at, Math.min(p.n, from + slice));
  }
  applyExceptions(p, out);
  return out;
}

// Rows [from, to) whose names start at `at` in the names text; answers where the next name starts.
function unpackSlice(p: PackedEntries, out: FileEntry[], from: number, at: number, to: number): number {
  const { dir, names, lengths, flags, sizes, mbase, mtimes } = p;
  for (let i = from; i < to; i++) {
    const name = names.slice(at, (at += lengths[i]));
    const f = flags.charCodeAt(i) - ZERO;
    const isDir = (f & 1) !== 0;
    out[i] = {
      name,
      path: dir + name,
      isDir,
      size: sizes[i],
      modified: mbase + mtimes[i],
      ext: isDir ? '' : extOf(name),
      hidden: (f & 2) !== 0,
      readonly: (f & 4) !== 0,
    };
  }
  return at;
}

function applyExceptions(p: PackedEntries, out: FileEntry[]): void {
  for (const [i, path] of p.paths) out[i].path = path;
  for (const [i, ext] of p.exts) out[i].ext = ext;
  for (const [i, cloud] of p.clouds) out[i].cloud = cloud;
  for (const [i, link] of p.links) out[i].link = link;
}
