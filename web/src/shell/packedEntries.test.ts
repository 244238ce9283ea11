import { describe, expect, it } from 'vitest';
import { madeUpFolder } from '../main/panel/warmUp';
import { type PackedEntries, packEntries, unpackEntries, unpackEntriesInSlices } from './packedEntries';
import { STEP_ROWS } from './slices';

// A number as the back end writes it in digits (fsops_entry.h).
function digits(value: number): string {
  let text = String.fromCharCode(93 + (value % 32));
  for (let v = Math.floor(value / 32); v > 0; v = Math.floor(v / 32)) text = String.fromCharCode(48 + (v % 32)) + text;
  return text;
}

describe('unpackEntries', () => {
  it('derives paths and extensions and applies the listed exceptions', () => {
    const rows = unpackEntries({
      n: 6,
      dir: '/d/',
      names: 'a.txt.cfg.jsonsub.dodds/b.tar.gzt.d/noext',
      shared: ']]'.repeat(6),
      lengths: 'bfb`gf',
      flags: '061000',
      sizes: 'b]]^``',
      mbase: 1000,
      mtimes: 'Oe]?q]]]',
      wide: [],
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

describe('names', () => {
  it('are rebuilt whole from what each shares with the one before (the form the back end writes)', () => {
    const names = ['사진001.jpg', '사진002.jpg', '사진1.jpg', '😀a', '😀b', 'x😀', 'y😀', '가x', '각x', '가', '뀀'];
    const n = names.length;
    const packed = (middles: string, shared: string): PackedEntries => ({
      n,
      dir: '/d/',
      names: middles,
      shared,
      lengths: names.map((x) => digits(x.length)).join(''),
      flags: '0'.repeat(n),
      sizes: ']'.repeat(n),
      mbase: 0,
      mtimes: ']'.repeat(n),
      wide: [],
      paths: [],
      exts: [],
      clouds: [],
      links: [],
    });
    const rows = unpackEntries(packed('사진001.jpg21😀abx😀y가x각가뀀', ']]aa_a]]_]]]]_]]]^]]]]'));
    expect(rows.map((r) => r.name)).toEqual(names);
    expect(rows[1].path).toBe('/d/사진002.jpg');
    // ASCII names alike.
    const ascii = ['file10.txt', 'file7.txt', 'file123.txt', 'data'];
    const asciiRows = unpackEntries({
      ...packed('file10.txt7123data', ']]aaaa]]'),
      n: 4,
      lengths: ascii.map((x) => digits(x.length)).join(''),
      flags: '0000',
      sizes: ']]]]',
      mtimes: ']]]]',
    });
    expect(asciiRows.map((r) => [r.name, r.ext])).toEqual(ascii.map((x) => [x, x.includes('.') ? 'txt' : '']));
  });
});

describe('extensions', () => {
  it("are each name's own, also where the one before ends alike", () => {
    const names = ['a.txt', '.txt', 'b.txt', 's/.txt', 'c.txt', 'd.txt', 'e.tar.txt', 'ftxt', 'x.txt', 'g.md', 'g.md'];
    const rows = unpackEntries({
      n: names.length,
      dir: '/',
      names: names.join(''),
      shared: ']]'.repeat(names.length),
      lengths: names.map((x) => digits(x.length)).join(''),
      flags: '00001000001',
      sizes: ']'.repeat(names.length),
      mbase: 0,
      mtimes: ']'.repeat(names.length),
      wide: [],
      paths: [],
      exts: [],
      clouds: [],
      links: [],
    });
    expect(rows.map((r) => r.ext)).toEqual(['txt', '', 'txt', '', '', 'txt', 'txt', '', 'txt', 'md', '']);
  });
});

describe('digits', () => {
  it('read every size below 2^53 exactly, and wide numbers come whole', () => {
    const sizes = [0, 31, 32, 1023, 1024, 2 ** 31 - 1, 2 ** 31, 2 ** 32 + 5, 2 ** 53 - 1];
    const n = sizes.length + 1;
    const rows = unpackEntries({
      n,
      dir: '/',
      names: 'abcdefghij',
      shared: ']]'.repeat(n),
      lengths: '^'.repeat(n),
      flags: '0'.repeat(n),
      sizes: sizes.map(digits).join('') + ']',
      mbase: 7,
      mtimes: sizes.map(digits).join('') + ']',
      wide: [[n - 1, 18446744073709551615, 9223372036854775807]],
      paths: [],
      exts: [],
      clouds: [],
      links: [],
    });
    expect(rows.map((r) => r.size)).toEqual([...sizes, 18446744073709551615]);
    expect(rows.map((r) => r.modified)).toEqual([...sizes.map((s) => 7 + s), 9223372036854775807]);
  });
});

describe('unpackEntriesInSlices', () => {
  it('gives a huge listing in several tasks, the same records as at once', async () => {
    const n = 2 * STEP_ROWS + 1;
    const names = Array.from({ length: n }, (_, i) => (i % 7 ? `f${i}.txt` : `한${i}😀`));
    const p: PackedEntries = {
      n,
      dir: '/big/',
      names: names.join(''),
      shared: ']]'.repeat(names.length),
      lengths: names.map((x) => digits(x.length)).join(''),
      flags: '0'.repeat(n),
      sizes: names.map((_, i) => digits(i)).join(''),
      mbase: 5,
      mtimes: names.map(() => digits(1)).join(''),
      wide: [],
      paths: [[n - 1, '/else']],
      exts: [],
      clouds: [],
      links: [],
    };
    let pauses = 0;
    // No time between pauses: it pauses at every step, a few for each field and for the records.
    const sliced = await unpackEntriesInSlices(p, async () => void pauses++, 0, n - 1);
    expect(pauses).toBeGreaterThanOrEqual(8);
    expect(sliced).toEqual(unpackEntries(p));
    expect(sliced[7].name).toBe('한7😀');
    expect(sliced[n - 2].path).toBe(`/big/${names[n - 2]}`);
    expect(sliced[n - 1].path).toBe('/else');
    // Up to the limit, a listing is read at once.
    pauses = 0;
    expect(await unpackEntriesInSlices(p, async () => void pauses++, 0, n)).toEqual(sliced);
    expect(pauses).toBe(0);
  });
});

describe('packEntries', () => {
  it('packs records so that they unpack the same, names sharing their ends with the one before', () => {
    const odd = ['사진001.jpg', '사진002.jpg', '😀a', '😀b', 'x😀', 'y😀', 'aa', 'a', 'aba', '.hidden', 'same', 'same.d'].map((name, i) => ({
      name,
      path: `/d/${name}`,
      isDir: name.endsWith('.d'),
      size: i * 1000,
      modified: 1_700_000_000_000 - i,
      ext: name.endsWith('.d') ? '' : name.includes('.', 1) ? name.slice(name.lastIndexOf('.') + 1) : '',
      hidden: name.startsWith('.'),
      readonly: i % 3 === 0,
    }));
    const made = madeUpFolder(500, false);
    for (const entries of [odd, made]) {
      const dir = entries === odd ? '/d/' : '/made-up/';
      const packed = packEntries(dir, entries);
      expect(unpackEntries(packed)).toEqual(entries);
      expect(packed.names.length).toBeLessThan(entries.map((e) => e.name).join('').length);
    }
    // More records than a call takes arguments.
    expect(packEntries('/made-up/', madeUpFolder(200_000, true)).n).toBe(200_000);
    // 200,000 records made and packed: a moment alone, several on a loaded machine.
  }, 30_000);
});
