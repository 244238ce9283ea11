// A listing sorted as it comes, batch by batch, against one sort of the whole.
import { describe, expect, it } from 'vitest';
import type { FileEntry, SortKey } from '../types';
import { collatorsFor, growingSort, sortEntries, sorterWith, sortSteps, type Sorter } from './sort';
import { runToEnd } from '../../shell/slices';

function entry(name: string, isDir: boolean, size: number, modified: number, hidden = false): FileEntry {
  const dot = name.lastIndexOf('.');
  const ext = isDir || dot <= 0 ? '' : name.slice(dot + 1);
  return { name, path: `/t/${name}`, isDir, size, modified, ext, hidden, readonly: false };
}

// Random names from pieces on which keys and collators are likely to differ:
// Korean (composed and as separate jamo), decomposed accents, digits with
// and without leading zeros, case, dotfiles, signs, and repeats.
const PIECES = [
  'file', 'File', 'FILE', 'img_', 'IMG-', '사진', '한글', '\u1100\u1161', '\u1100\u1161\u11a8', '가', '각', 'e\u0301', 'é', 'Å', 'a\u030a',
  'résumé', 'ß', 'ss', 'ﬁ', '.', '..', '.hidden', ' ', '-', '_', '~', '(', ')', 'Ω', 'ж', 'Ж', '漢', '\u{1F600}', 'z', 'a', 'B',
];

function randomRows(n: number, seed: number): FileEntry[] {
  let s = seed;
  const rand = (m: number) => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return Math.floor((s / 2147483648) * m);
  };
  const rows: FileEntry[] = [];
  for (let i = 0; i < n; i++) {
    let name = '';
    for (let k = 1 + rand(4); k > 0; k--) {
      name += rand(3) === 0 ? String(rand(2000)).padStart(rand(6), '0') : PIECES[rand(PIECES.length)];
    }
    if (rand(5) === 0) name += ['.txt', '.TXT', '.md', '.tar.gz', ''][rand(5)];
    // Some names again, as a branch view lists them.
    if (rand(40) === 0 && rows.length > 0) name = rows[rand(rows.length)].name;
    rows.push(entry(name || 'x', rand(12) === 0, rand(4) === 0 ? rand(3) : rand(1e6), rand(3) === 0 ? 0 : rand(1e9), name.startsWith('.')));
  }
  return rows;
}

const ORDERS: [SortKey, boolean][] = (['name', 'size', 'modified'] as SortKey[]).flatMap((k) => [
  [k, true],
  [k, false],
]);

const PARENT = entry('..', true, 0, 0);

/** The rows as a listing brings them, `batch` sizes at a time, taken after each, the whole at the end. */
function grown(sorter: Sorter, all: readonly FileEntry[], key: SortKey, asc: boolean, batches: number[], keep?: (r: FileEntry) => boolean) {
  const rows: FileEntry[] = [];
  const sort = sorter.growingSort(rows, key, asc, keep)!;
  let at = 0;
  for (const size of batches) {
    rows.push(...all.slice(at, (at += size)));
    runToEnd(sort.take());
    expect(sort.taken()).toBe(rows.length);
  }
  rows.push(...all.slice(at));
  runToEnd(sort.take());
  return runToEnd(sort.whole(PARENT));
}

function randomBatches(n: number, seed: number): number[] {
  const out: number[] = [];
  let s = seed;
  for (let left = n; left > 0; ) {
    s = (s * 69069 + 1) % 4294967296;
    const size = Math.min(left, 1 + (s % 700));
    out.push(size);
    left -= size;
  }
  return out;
}

describe('sorting a listing as it comes', () => {
  it.each(ORDERS)('gives the rows one sort of the whole gives, by %s ascending=%s', (key, asc) => {
    for (const seed of [1, 2, 3]) {
      const all = randomRows(2500, seed);
      const want = sortEntries(all, key, asc, PARENT);
      const got = grown(sorterWith(collatorsFor()), all, key, asc, randomBatches(all.length, seed));
      expect(got.length).toBe(want.length);
      // The same objects in the same places: rows that compare equal keep their order.
      expect(got.every((r, i) => r === want[i])).toBe(true);
    }
  });

  it.each(ORDERS)('keeps only the rows kept, asking about each once, by %s ascending=%s', (key, asc) => {
    const all = randomRows(2000, 9);
    const asked: FileEntry[] = [];
    const keep = (r: FileEntry) => (asked.push(r), !r.hidden);
    const got = grown(sorterWith(collatorsFor()), all, key, asc, [1, 1, 500, 0, 800], keep);
    expect(asked).toEqual(all);
    const want = runToEnd(sortSteps(all, key, asc, PARENT, (r) => !r.hidden));
    expect(got.every((r, i) => r === want[i])).toBe(true);
  });

  it.each(['cs', 'ko', 'en-US-POSIX', 'tr'])('agrees in the %s locale', (locale) => {
    const sorter = sorterWith(collatorsFor(locale));
    const all = [...randomRows(1200, 5), ...['cha', 'Chata', 'chz', 'hz', 'ılık', 'İzmir', 'izmir', '가나'].map((n, i) => entry(n, false, i, i))];
    for (const [key, asc] of ORDERS) {
      const want = sorter.sortEntries(all, key, asc, PARENT);
      const got = grown(sorter, all, key, asc, randomBatches(all.length, 11));
      expect(got.every((r, i) => r === want[i])).toBe(true);
    }
  });

  it('is not offered for the extension order, whose keys need every row at once', () => {
    expect(growingSort([], 'ext', true)).toBeNull();
  });

  it('gives an empty listing as the lead row alone', () => {
    const sort = growingSort<FileEntry>([], 'name', true)!;
    runToEnd(sort.take());
    expect(runToEnd(sort.whole(PARENT))).toEqual([PARENT]);
  });
});
