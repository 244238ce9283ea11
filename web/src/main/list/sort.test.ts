import { describe, expect, it, vi } from 'vitest';
import type { FileEntry, SortKey } from '../types';
import { collatorOrder, collatorsFor, compareEntries, nextSort, sorterWith, sortEntries, sortEntriesInSlices, sortSteps, type Collators } from './sort';
import { runToEnd } from '../../shell/slices';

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

// Plain ASCII names, whose neighbours the keys alone may order: long shared
// stems, numbers with and without leading zeros, names equal under the
// natural order ("a01", "a1"; "File", "file") or only at the plain level,
// numbers near the length the keys follow, and non-ASCII and control
// characters next to them.
function asciiRows(): FileEntry[] {
  const names: string[] = [];
  const stem = 'project-report-final-version-';
  for (let i = 0; i < 40; i++) names.push(`${stem}${i}.txt`, `${stem}${String(i).padStart(3, '0')}.txt`, `${stem}${i}b.TXT`);
  for (let i = 0; i < 30; i++) names.push(`IMG_2024${String(101 + i * 37).padStart(4, '0')}_${String(i * 4513).padStart(6, '0')}.JPG`);
  names.push('a01', 'a1', 'a001', 'A1', 'a1 ', 'a1-', 'a1.', 'a1a', 'a10', 'a2', 'File', 'file', 'FILE', 'file ', 'fil', 'filE.txt');
  names.push('x-y', 'x_y', 'x y', 'x.y', 'xy', 'x0y', 'x~y', 'x`y', "x'y", 'x"y', 'x$y', 'x^y', 'x|y');
  names.push('résumé', 'resume', 'Resume', 'resumé', 'file1é', 'file1', 'file1e', 'ﬁle1', 'file2', 'file2', 'file3', 'file3');
  const long = (d: number, last: string) => 'n' + '4'.repeat(d - 1) + last;
  for (const d of [198, 199, 200, 201, 254, 255, 256]) names.push(long(d, '3'), long(d, '5'), '0'.repeat(d) + long(d, '4'));
  return names.map((n, i) => entry(n, i % 9 === 0, i % 4, i % 3));
}

// Names a locale may sort its own way.
const LOCAL = ['cha', 'Chata', 'chz', 'cia', 'hra', 'hz', 'aa', 'Aa', 'ab', 'zz', 'å', 'csa', 'cz', 'cs', 'dzs', 'dz', 'gy', 'Istanbul', 'istanbul', 'ılık', 'İzmir', 'izmir', '가나', 'ab1', 'aa10'];

const PARENT = entry('..', true);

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

  it.each(ORDERS)('agrees on plain ASCII neighbours whose keys decide by %s ascending=%s', (key, asc) => {
    const rows = asciiRows();
    const got = sortEntries(rows, key, asc);
    const want = [...rows].sort(compareEntries(key, asc));
    expect(got.map((r) => r.name)).toEqual(want.map((r) => r.name));
    expect(got.every((r, i) => r === want[i])).toBe(true);
  });

  it.each(ORDERS)('agrees on small folders by %s ascending=%s', (key, asc) => {
    const all = [...trickyRows(), ...asciiRows()];
    for (let i = 0; i < all.length; i += 7) {
      const rows = all.slice(i, i + 7);
      const want = [...rows].sort(compareEntries(key, asc));
      expect(sortEntries(rows, key, asc).every((r, k) => r === want[k])).toBe(true);
    }
  });

  it.each(['cs', 'da', 'hu', 'en', 'tr', 'ko', 'en-US-POSIX'])('agrees in the %s locale', (locale) => {
    const sorter = sorterWith(collatorsFor(locale));
    const rows = [...asciiRows(), ...trickyRows(), ...LOCAL.map((n, i) => entry(n, i % 5 === 0, i % 2))];
    for (const [key, asc] of ORDERS) {
      const want = [...rows].sort(sorter.compareEntries(key, asc));
      expect(sorter.sortEntries(rows, key, asc).every((r, i) => r === want[i])).toBe(true);
    }
  });

  it('trusts the keys of ASCII names only where letter pairs sort as two letters', () => {
    const trusts = (locale: string) => sorterWith(collatorsFor(locale)).trustsAsciiKeys();
    for (const locale of ['cs', 'da', 'hu', 'hr']) expect(trusts(locale)).toEqual({ natural: false, plain: false });
    for (const locale of ['en', 'de', 'ko', 'tr', 'en-US-POSIX']) expect(trusts(locale)).toEqual({ natural: true, plain: true });
  });

  it('asks the collator about few ASCII neighbours, and about all of them where the keys are not trusted', () => {
    const counted = (locale: string) => {
      const c = collatorsFor(locale);
      const count = { calls: 0 };
      const counting = (f: (a: string, b: string) => number) => (a: string, b: string) => (count.calls++, f(a, b));
      const sorter = sorterWith({ natural: counting(c.natural), plain: counting(c.plain), base: counting(c.base) } as Collators);
      sorter.trustsAsciiKeys();
      return { sorter, count };
    };
    const rows = Array.from({ length: 3000 }, (_, i) => entry(`IMG_${20240101 + (i * 7919) % 3000}_${i % 7}.JPG`));
    const en = counted('en');
    en.count.calls = 0;
    en.sorter.sortEntries(rows, 'name', true);
    expect(en.count.calls).toBe(0);
    const cs = counted('cs');
    cs.count.calls = 0;
    cs.sorter.sortEntries(rows, 'name', true);
    expect(cs.count.calls).toBeGreaterThanOrEqual(rows.length - 1);
  });

  it.each(ORDERS)('sorts only the rows kept, asking about each row once in row order, by %s ascending=%s', (key, asc) => {
    const rows = generatedRows(3000);
    const asked: FileEntry[] = [];
    const keep = (r: FileEntry) => (asked.push(r), r.size % 3 !== 0);
    const got = runToEnd(sortSteps(rows, key, asc, PARENT, keep));
    expect(asked).toEqual(rows);
    const want = sortEntries(rows.filter((r) => r.size % 3 !== 0), key, asc, PARENT);
    expect(got.length).toBe(want.length);
    expect(got.every((r, i) => r === want[i])).toBe(true);
  });

  it('puts the lead row first', () => {
    const lead = entry('..', true);
    expect(sortEntries(rows, 'name', true, lead).map((r) => r.name)).toEqual(['..', 'adir', 'zdir', 'a9.txt', 'a10.txt', 'B.md']);
  });
});

describe('a sorter before its tables of the collator\'s order exist', () => {
  const countingSorter = () => {
    const c = collatorsFor('en');
    const count = { calls: 0 };
    const counting = (f: (a: string, b: string) => number) => (a: string, b: string) => (count.calls++, f(a, b));
    return { sorter: sorterWith({ natural: counting(c.natural), plain: counting(c.plain), base: counting(c.base) }), count };
  };
  // Tables take thousands of collator calls; a small folder sorted by comparison a few hundred.
  const TABLE_CALLS = 1000;

  it.each(ORDERS)('sorts a small folder by %s ascending=%s with few collator calls, as the collator orders it', (key, asc) => {
    const { sorter, count } = countingSorter();
    const small = [...trickyRows(), ...asciiRows()].filter((_, i) => i % 5 === 0).slice(0, 40);
    const asked: FileEntry[] = [];
    const keep = (r: FileEntry) => (asked.push(r), r.size % 4 !== 1);
    const got = runToEnd(sorter.sortSteps(small, key, asc, PARENT, keep));
    expect(count.calls).toBeLessThan(TABLE_CALLS);
    expect(asked).toEqual(small);
    const want = small.filter((r) => r.size % 4 !== 1).sort(sorter.compareEntries(key, asc));
    expect(got[0]).toBe(PARENT);
    expect(got.slice(1).every((r, i) => r === want[i])).toBe(true);
    expect(got.length).toBe(want.length + 1);
  });

  it('builds its tables for the first bigger folder, and small folders then keep the same order', () => {
    const { sorter, count } = countingSorter();
    sorter.sortEntries(generatedRows(3000), 'name', true);
    expect(count.calls).toBeGreaterThan(TABLE_CALLS);
    const small = trickyRows().slice(0, 30);
    for (const [key, asc] of ORDERS) {
      const want = [...small].sort(sorter.compareEntries(key, asc));
      expect(sorter.sortEntries(small, key, asc).every((r, i) => r === want[i])).toBe(true);
    }
  });
});

describe('sorting in slices', () => {
  const counting = () => {
    const count = { pauses: 0 };
    return { count, pause: async () => void count.pauses++ };
  };

  it.each(ORDERS)('gives what sortEntries gives, pausing at every chance with no budget, by %s ascending=%s', async (key, asc) => {
    for (const rows of [trickyRows(), [...trickyRows()].reverse(), asciiRows()]) {
      const { count, pause } = counting();
      const got = await sortEntriesInSlices(rows, key, asc, PARENT, pause, 0);
      const want = sortEntries(rows, key, asc, PARENT);
      expect(got.map((r) => r.name)).toEqual(want.map((r) => r.name));
      expect(got.every((r, i) => r === want[i])).toBe(true);
      expect(count.pauses).toBeGreaterThan(0);
    }
  });

  it.each(ORDERS)('gives what sortEntries gives on a large scrambled folder by %s ascending=%s', async (key, asc) => {
    const rows = generatedRows(30_000);
    const { count, pause } = counting();
    const got = await sortEntriesInSlices(rows, key, asc, undefined, pause, 0);
    const want = sortEntries(rows, key, asc);
    expect(got.length).toBe(want.length);
    expect(got.every((r, i) => r === want[i])).toBe(true);
    // A pause at least every few thousand rows of each pass.
    expect(count.pauses).toBeGreaterThan(20);
  });

  it('a locale whose keys are not trusted gives the same rows', async () => {
    const sorter = sorterWith(collatorsFor('cs'));
    const rows = [...generatedRows(5000), ...LOCAL.map((n, i) => entry(n, i % 5 === 0, i % 2))];
    for (const [key, asc] of ORDERS) {
      const got = await sorter.sortEntriesInSlices(rows, key, asc, undefined, async () => {}, 0);
      const want = sorter.sortEntries(rows, key, asc);
      expect(got.every((r, i) => r === want[i])).toBe(true);
    }
  });

  it('gives the same rows where the keys order the names poorly and many are set aside', async () => {
    // Names compared from their end: the keys, read from the start, are of little help.
    // Each name is reversed once: the comparison runs some 400,000 times.
    const reversed = new Map<string, string>();
    const backwards = (s: string) => {
      let r = reversed.get(s);
      if (r === undefined) reversed.set(s, (r = [...s].reverse().join('')));
      return r;
    };
    const fromEnd = (a: string, b: string) => {
      const ra = backwards(a);
      const rb = backwards(b);
      return ra < rb ? -1 : ra > rb ? 1 : 0;
    };
    const sorter = sorterWith({ natural: fromEnd, plain: fromEnd, base: fromEnd });
    const rows = generatedRows(8000);
    for (const [key, asc] of [['name', true], ['size', false]] as [SortKey, boolean][]) {
      const want = [...rows].sort(sorter.compareEntries(key, asc));
      let pauses = 0;
      const got = await sorter.sortEntriesInSlices(rows, key, asc, undefined, async () => void pauses++, 0);
      expect(got.every((r, i) => r === want[i])).toBe(true);
      expect(sorter.sortEntries(rows, key, asc).every((r, i) => r === want[i])).toBe(true);
      expect(pauses).toBeGreaterThan(20);
    }
    // Four sorts of 8,000 rows by a slow order: about a second of work alone,
    // several times that on a loaded machine. Nothing here waits on anything else.
  }, 30_000);

  it('never pauses on a small folder with the default budget', async () => {
    // The budget is time. Here each look at the clock costs a millisecond, so
    // the test counts the chances a small folder gives to pause, whatever the
    // machine's load.
    let now = 0;
    const clock = vi.spyOn(performance, 'now').mockImplementation(() => now++);
    try {
      const rows = trickyRows();
      const { count, pause } = counting();
      for (const [key, asc] of ORDERS) await sortEntriesInSlices(rows, key, asc, undefined, pause);
      expect(count.pauses).toBe(0);
    } finally {
      clock.mockRestore();
    }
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

  it('trusts a known pair only right after its first row was kept', () => {
    const items = [5, 1, 3];
    expect(collatorOrder(items, byValue, (i) => items[i - 1] < items[i])).toEqual([1, 3, 5]);
  });

  it('needs about one comparison per row when one row is out of place', () => {
    const items = Array.from({ length: 10_000 }, (_, i) => i);
    items.splice(5000, 0, 20_000);
    let calls = 0;
    collatorOrder(items, (a, b) => (calls++, a - b));
    expect(calls).toBeLessThan(10_100);
  });
});
