// Archive listings cross the page's channel packed as local listings do
// (packedEntries.ts): each archive path is a record's name, and the packed
// sizes come beside the sizes. This turns them back into the archive records,
// key for key as the plain form has them.
import type { ArchiveEntry } from '../api/records';
import { type PackedEntries, readDigits, wholeNames } from './packedEntries';
import { runInSlices, runToEnd, STEP_ROWS, type Steps } from './slices';
import { nextTask } from './tasks';

export interface PackedArchive extends PackedEntries {
  /** One number per record in digits: its packed size (0 where widePacks has it). */
  packs: string;
  /** [i, packed] where the packed size is beyond what digits carry exactly. */
  widePacks: [number, number][];
}

export function isPackedArchive(p: PackedEntries): p is PackedArchive {
  return typeof (p as Partial<PackedArchive>).packs === 'string';
}

const ZERO = 48; // '0': the flags

// Listings up to this many records are read at once (as local listings are).
const SLICES_FROM = 100_000;

/** The records of a packed archive listing, in slices of work for a huge one so that the window keeps answering. */
export function unpackArchive(p: PackedArchive, pause: () => Promise<void> = nextTask): Promise<ArchiveEntry[]> {
  if (p.n <= SLICES_FROM) return Promise.resolve(runToEnd(archiveSteps(p, Math.max(1, p.n))));
  return runInSlices(archiveSteps(p, STEP_ROWS), pause);
}

function* archiveSteps(p: PackedArchive, step: number): Steps<ArchiveEntry[]> {
  const { n, flags, mbase } = p;
  const lengths = yield* readDigits(p.lengths, n, step);
  const paths = yield* wholeNames(p, lengths, step);
  const sizes = yield* readDigits(p.sizes, n, step);
  const mtimes = yield* readDigits(p.mtimes, n, step);
  const packs = yield* readDigits(p.packs, n, step);
  const out = new Array<ArchiveEntry>(n);
  for (let from = 0, at = 0; from < n; from += step) {
    if (from > 0) yield;
    for (let i = from, to = Math.min(n, from + step); i < to; i++) {
      const path = paths.slice(at, (at += lengths[i]));
      out[i] = { path, size: sizes[i], packed: packs[i], modified: mbase + mtimes[i], isDir: ((flags.charCodeAt(i) - ZERO) & 1) !== 0 };
    }
  }
  for (const [i, size, modified] of p.wide) {
    out[i].size = size;
    out[i].modified = modified;
  }
  for (const [i, packed] of p.widePacks) out[i].packed = packed;
  return out;
}
