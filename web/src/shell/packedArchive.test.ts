import { describe, expect, it } from 'vitest';
import type { ArchiveEntry, FileEntry } from '../api/records';
import { isPackedArchive, type PackedArchive, unpackArchive } from './packedArchive';
import { digits, packEntries } from './packedEntries';

// An archive listing packed as the back end packs it: paths as names under no folder, packed sizes beside.
function packArchive(entries: readonly ArchiveEntry[]): PackedArchive {
  const records = entries.map(
    (e): FileEntry => ({ name: e.path, path: e.path, isDir: e.isDir, size: e.size, modified: e.modified, ext: '', hidden: false, readonly: false }),
  );
  return { ...packEntries('', records), packs: entries.map((e) => digits(e.packed)).join(''), widePacks: [] };
}

describe('unpackArchive', () => {
  it('gives the archive records key for key, wide numbers from their lists', async () => {
    const entries: ArchiveEntry[] = [
      { path: 'docs', size: 0, packed: 0, modified: 315532800000, isDir: true },
      { path: 'docs/readme.txt', size: 8, packed: 10, modified: 1710506096000, isDir: false },
      { path: 'docs/한글 이름.txt', size: 1234567, packed: 4321, modified: 1710506096000, isDir: false },
      { path: 'docs/sub/deep.txt', size: 5, packed: 5, modified: 0, isDir: false },
    ];
    const packed = packArchive(entries);
    expect(isPackedArchive(packed)).toBe(true);
    expect(isPackedArchive(packEntries('/d/', []))).toBe(false);
    expect(JSON.stringify(await unpackArchive(packed))).toBe(JSON.stringify(entries));
    // Numbers past 2^53 travel in the wide lists, 0 in the digits.
    const big = 2 ** 60;
    packed.wide = [[1, big, -5]];
    packed.widePacks = [[2, big]];
    const rows = await unpackArchive(packed);
    expect(rows[1]).toEqual({ ...entries[1], size: big, modified: -5 });
    expect(rows[2]).toEqual({ ...entries[2], packed: big });
  });

  it('reads a huge listing in slices to the same records', async () => {
    const entries = Array.from({ length: 100_001 }, (_, i): ArchiveEntry => ({
      path: `d${i % 7}/f${i}.bin`,
      size: i,
      packed: i % 1000,
      modified: 1710506096000 + i,
      isDir: i % 5000 === 0,
    }));
    const rows = await unpackArchive(packArchive(entries), () => Promise.resolve());
    expect(rows).toEqual(entries);
  });
});
