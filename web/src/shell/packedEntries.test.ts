import { describe, expect, it } from 'vitest';
import { type PackedEntries, unpackEntries, unpackEntriesInSlices } from './packedEntries';

describe('unpackEntries', () => {
  it('derives paths and extensions and applies the listed exceptions', () => {
    const rows = unpackEntries({
      n: 6,
      dir: '/d/',
      names: 'a.txt.cfg.jsonsub.dodds/b.tar.gzt.d/noext',
      lengths: [5, 9, 5, 3, 10, 9],
      flags: '061000',
      sizes: [5, 0, 0, 1, 3, 3],
      mbase: 1000,
      mtimes: [1000, 0, 500, 0, 0, 0],
      paths: [[3, '/elsewhere/odd']],
      exts: [[3, 'x']],
      clouds: [[3, 'P']],
      links: [[3, 'S']],
    });
    expect(JSON.stringify(rows)).toBe(
      JSON.stringify([
        { name: 'a.txt', path: '/d/a.txt', isDir: false, size: 5, modified: 2000, ext: 'txt', hidden: false, readonly: false },
        { name: '.cfg.json', path: '/d/.cfg.json', isDir: false, size: 0, modified: 1000, ext: 'json', hidden: true, readonly: true },
        { name: 'sub.d', path: '/d/sub.d', isDir: true, size: 0, modified: 1500, ext: '', hidden: false, readonly: false },
        { name: 'odd', path: '/elsewhere/odd', isDir: false, size: 1, modified: 1000, ext: 'x', hidden: false, readonly: false, cloud: 'P', link: 'S' },
        { name: 's/b.tar.gz', path: '/d/s/b.tar.gz', isDir: false, size: 3, modified: 1000, ext: 'gz', hidden: false, readonly: false },
        { name: 't.d/noext', path: '/d/t.d/noext', isDir: false, size: 3, modified: 1000, ext: '', hidden: false, readonly: false },
      ]),
    );
  });
});

describe('unpackEntriesInSlices', () => {
  it('gives a huge listing in several tasks, the same records as at once', async () => {
    const n = 2_501;
    const names = Array.from({ length: n }, (_, i) => (i % 7 ? `f${i}.txt` : `한${i}😀`));
    const p: PackedEntries = {
      n,
      dir: '/big/',
      names: names.join(''),
      lengths: names.map((x) => x.length),
      flags: '0'.repeat(n),
      sizes: names.map((_, i) => i),
      mbase: 5,
      mtimes: names.map(() => 1),
      paths: [[n - 1, '/else']],
      exts: [],
      clouds: [],
      links: [],
    };
    let pauses = 0;
    const sliced = await unpackEntriesInSlices(p, async () => void pauses++, 1000);
    expect(pauses).toBe(2);
    expect(sliced).toEqual(unpackEntries(p));
    expect(sliced[7].name).toBe('한7😀');
    expect(sliced[n - 2].path).toBe(`/big/${names[n - 2]}`);
    expect(sliced[n - 1].path).toBe('/else');
  });
});
