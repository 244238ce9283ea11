import { describe, expect, it } from 'vitest';
import type { ArchiveEntry } from '../../../api/records';
import { placedTargets, reportOf } from './results';

const entry = (path: string, isDir = false): ArchiveEntry => ({ path, size: 1, packed: 1, modified: 0, isDir });

describe('archive results', () => {
  it('reads counts and reports of every shape', () => {
    expect(reportOf(3)).toEqual({ files: 3, skipped: [] });
    expect(reportOf({ files: 2, skipped: ['a', 7] })).toEqual({ files: 2, skipped: ['a'] });
    expect(reportOf(null)).toEqual({ files: 0, skipped: [] });
  });

  it('a move removes only what was placed whole', () => {
    const all = [entry('docs', true), entry('docs/a.txt'), entry('docs/sub', true), entry('docs/sub/skipped.txt'),
      entry('docs/sub/b.txt'), entry('docs/other', true), entry('docs/other/c.txt'), entry('top.txt'), entry('abs.txt')];
    const cases: { targets: { path: string; isDir: boolean }[]; skipped: string[]; placed: string[] }[] = [
      { targets: [{ path: 'docs', isDir: true }, { path: 'top.txt', isDir: false }], skipped: [], placed: ['docs', 'top.txt'] },
      { targets: [{ path: 'abs.txt', isDir: false }, { path: 'top.txt', isDir: false }], skipped: ['abs.txt'], placed: ['top.txt'] },
      {
        targets: [{ path: 'docs', isDir: true }],
        skipped: ['docs/sub/skipped.txt'],
        placed: ['docs/a.txt', 'docs/sub/b.txt', 'docs/other', 'docs/other/c.txt'],
      },
    ];
    for (const c of cases) expect(placedTargets(all, c.targets, c.skipped).map((t) => t.path)).toEqual(c.placed);
  });
});
