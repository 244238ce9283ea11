import { describe, expect, it } from 'vitest';
import type { FileEntry, SortKey } from '../types';
import { nextSort, sortEntries } from './sort';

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
