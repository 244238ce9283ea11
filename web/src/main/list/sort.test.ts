import { describe, expect, it } from 'vitest';
import type { FileEntry, SortKey } from '../types';
import { collatorOrder, compareEntries, nextSort, sortEntries } from './sort';

function entry(name: string, isDir = false, size = 0, modified = 0): FileEntry {
  const dot = name.lastIndexOf('.');
  const ext = isDir || dot <= 0 ? '' : name.slice(dot + 1);
  return { name, path: `/t/${name}`, isDir, size, modified, ext, hidden: false, readonly: false };
}

const rows = [
  entry('a10.txt', false, 5, 3),
  entry('B.md', false, 1, 9),
  entry('a9.txt', false, 9, 1),
  entry('zdir', true, 0, 5),
  entry('adir', true, 0, 7),
];
const names = (key: SortKey, asc: boolean) => sortEntries(rows, key, asc).map((r) => r.name);

describe('sorting', () => {
  it.each<[SortKey, boolean, string[]]>([
    ['name', true, ['adir', 'zdir', 'a9.txt', 'a10.txt', 'B.md']],
    ['name', false, ['zdir', 'adir', 'B.md', 'a10.txt', 'a9.txt']],
    ['ext', true, ['adir', 'zdir', 'B.md', 'a9.txt', 'a10.txt']],
    ['size', true, ['adir', 'zdir', 'B.md', 'a10.txt', 'a9.txt']],
    ['size', false, ['zdir', 'adir', 'a9.txt', 'a10.txt', 'B.md']],
    ['modified', true, ['zdir', 'adir', 'a9.txt', 'a10.txt', 'B.md']],
    ['modified', false, ['adir', 'zdir', 'B.md', 'a10.txt', 'a9.txt']],
  ])('by %s ascending=%s', (key, asc, want) => expect(names(key, asc)).toEqual(want));

  it('folders come first in every order', () => {
    for (const key of ['name', 'ext', 'size', 'modified'] as SortKey[])
      for (const asc of [true, false]) expect(names(key, asc).slice(0, 2).sort()).toEqual(['adir', 'zdir']);
  });

  it('equal keys fall back to a plain name comparison, reversed when descending', () => {
    const same = [entry('b', false, 1), entry('a', false, 1), entry('A', false, 1)];
    const asc = sortEntries(same, 'size', true).map((r) => r.name);
    expect(asc[2]).toBe('b');
    expect(sortEntries(same, 'size', false).map((r) => r.name)).toEqual([...asc].reverse());
  });

  it.each<[SortKey, boolean, SortKey, SortKey, boolean]>([
    ['name', true, 'name', 'name', false],
    ['name', true, 'size', 'size', false],
    ['size', false, 'modified', 'modified', false],
    ['size', false, 'ext', 'ext', true],
  ])('clicking from %s/%s on %s gives %s/%s', (k, a, click, wk, wa) =>
    expect(nextSort(k, a, click)).toEqual({ key: wk, asc: wa }));
});

// Names on which a cheap key and the collators are most likely to disagree.
const TRICKY = [
  'file1.txt', 'file01.txt', 'file001.txt', 'file10.txt', 'file9.txt', 'File2.txt', 'FILE2.txt', 'file2.TXT',
  'a', 'A', 'á', 'Á', 'à', 'ä', 'b', 'B', 'résumé.pdf', 'resume.pdf', 'Résumé.pdf', 'RESUME.pdf',
  'e\u0301.txt', '\u00e9.txt', 'naïve', 'naive', 'Ærø', 'æble', 'ø', 'ß', 'ss', 'ẞ', 'ﬁle', 'file',
  '가', '각', '가나', '한글 폴더', '한글2', '한글10', '한글01', 'ㄱ', '漢字', 'Ωmega', 'ωmega', 'Привет', 'привет',
  '_x', '-x', ',x', ';x', ':x', '!x', '?x', '.x', "'x", '"x', '(x)', '[x]', '{x}', '@x', '*x', '/x', '\\x',
  '&x', '#x', '%x', '`x', '^x', '+x', '<x', '=x', '>x', '|x', '~x', '$x', ' x', 'x ', 'x\ty', 'x\u0001y', 'xy',
  'a-b', 'a_b', 'a b', 'a.b', 'ab', 'a1b', 'a01b', 'a1.5', 'a1.10', 'v1.2.10', 'v1.2.9', 'v1.10.0',
  '0', '00', '000', '0000001', '1', '１２', '٣', '2', '10', '9'.repeat(30), '9'.repeat(300), '1' + '0'.repeat(400),
  '0'.repeat(600) + '5', 'x' + '7'.repeat(255), 'x' + '7'.repeat(254) + '8', 'x' + '8'.repeat(700) + 'a', 'x' + '8'.repeat(700) + 'b',
  '.bashrc', '.config.json', 'archive.tar.gz', 'notes.', 'README', 'readme', 'ReadMe.md', 'a.TXT', 'b.txt',
  '\u{1F600}.png', '\u{10FF80}raw', 'z\u200dz', 'zz', 'z\u00adz', '\ufffd', 'Ⅻ', 'xii', '½', '1/2',
];

function trickyRows(): FileEntry[] {
  const rows: FileEntry[] = [];
  TRICKY.forEach((name, i) => {
    rows.push(entry(name, false, i % 3, (i * 7) % 5));
    if (i % 4 === 0) rows.push(entry(name, true, i % 2, i % 3));
  });
  return rows;
}

// A large folder in a scrambled order, shaped like the ones people keep.
function generatedRows(n: number): FileEntry[] {
  const stems = ['IMG_', 'img-', 'Foto ', '사진', 'résumé', 'Report (', 'v1.', '', 'a', 'Z'];
  const rows: FileEntry[] = [];
  let seed = 7;
  const rand = (m: number) => (seed = (seed * 1103515245 + 12345) % 2147483648) % m;
  for (let i = 0; i < n; i++) {
    const stem = stems[rand(stems.length)];
    const num = String(rand(3000)).padStart(rand(5), '0');
    rows.push(entry(`${stem}${num}${rand(4) === 0 ? 'B' : ''}.${['jpg', 'JPG', 'txt', 'md'][rand(4)]}`, rand(20) === 0, rand(50), rand(9)));
  }
  return rows;
}

const ORDERS: [SortKey, boolean][] = (['name', 'ext', 'size', 'modified'] as SortKey[]).flatMap((k) => [
  [k, true],
  [k, false],
]);

describe('the fast sort against a plain collator sort', () => {
  it.each(ORDERS)('agrees on tricky names by %s ascending=%s', (key, asc) => {
    const rows = trickyRows();
    const want = [...rows].sort(compareEntries(key, asc));
    expect(sortEntries(rows, key, asc)).toEqual(want);
    expect(sortEntries([...rows].reverse(), key, asc)).toEqual([...rows].reverse().sort(compareEntries(key, asc)));
  });

  it.each(ORDERS)('agrees on a large scrambled folder by %s ascending=%s', (key, asc) => {
    const rows = generatedRows(3000);
    const got = sortEntries(rows, key, asc);
    const want = [...rows].sort(compareEntries(key, asc));
    // Same objects, same places: equal-looking rows keep their given order.
    expect(got.every((r, i) => r === want[i])).toBe(true);
  });

  it('puts the lead row first', () => {
    const lead = entry('..', true);
    expect(sortEntries(rows, 'name', true, lead).map((r) => r.name)).toEqual(['..', 'adir', 'zdir', 'a9.txt', 'a10.txt', 'B.md']);
  });
});

describe('mending a nearly sorted order', () => {
  const byValue = (a: number, b: number) => a - b;
  it.each<[string, number[]]>([
    ['sorted', [1, 2, 3, 4, 5, 6]],
    ['reversed', [6, 5, 4, 3, 2, 1]],
    ['one big row early', [1, 99, 2, 3, 4, 5]],
    ['one small row late', [2, 3, 4, 5, 1, 6]],
    ['neighbours swapped', [1, 3, 2, 4, 6, 5]],
    ['scrambled', [5, 1, 4, 9, 2, 8, 3, 7, 6, 0]],
    ['empty', []],
  ])('%s', (_, items) => expect(collatorOrder(items, byValue)).toEqual([...items].sort(byValue)));

  it('needs about one comparison per row when one row is out of place', () => {
    const items = Array.from({ length: 10_000 }, (_, i) => i);
    items.splice(5000, 0, 20_000);
    let calls = 0;
    collatorOrder(items, (a, b) => (calls++, a - b));
    expect(calls).toBeLessThan(10_100);
  });
});
