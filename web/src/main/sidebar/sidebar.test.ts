import { describe, expect, it } from 'vitest';
import { CommandError } from '../../shell/commandError';
import type { FileEntry } from '../../api/records';
import { ensureNote, isoWeek, monthGrid, noteFileName } from './notes';
import { shownSection } from './state';
import { ancestorsWithin, treeRoots, treeRows } from './tree';

const dir = (path: string, modified = 0): FileEntry => ({
  name: path.split('/').pop()!, path, isDir: true, size: 0, modified, ext: '', hidden: path.split('/').pop()!.startsWith('.'), readonly: false,
});

describe('notes and the calendar', () => {
  it('cleans note names', () => {
    expect(noteFileName('a/b:c')).toBe('a_b_c.md');
    expect(noteFileName('  x*?"<>|\\y ')).toBe('x_______y.md');
    expect(noteFileName('   ')).toMatch(/^(메모|Note)\.md$/);
  });

  it('starts a month that begins on Saturday with six empty cells and ISO week numbers', () => {
    const weeks = monthGrid(2024, 6); // 1 June 2024 is a Saturday
    expect(weeks[0].days.slice(0, 7)).toEqual([null, null, null, null, null, null, 1]);
    expect(weeks.map((w) => w.week)).toEqual([22, 23, 24, 25, 26, 27]);
    expect(isoWeek(2021, 1, 1)).toBe(53);
  });

  it('creates a note exclusively and never writes over one that exists', async () => {
    const written: string[] = [];
    const api = (exists: boolean) => ({
      createFile: async () => {
        if (exists) throw new CommandError('같은 이름의 파일이 이미 존재합니다', 'EXISTS');
        return '';
      },
      writeTextFile: async (p: string, text: string) => (written.push(`${p}:${text}`), null),
    });
    expect(await ensureNote(api(true), '/n', 'd.md', 'd')).toEqual({ path: '/n/d.md', created: false });
    expect(written).toEqual([]);
    expect(await ensureNote(api(false), '/n', 'd.md', 'd')).toEqual({ path: '/n/d.md', created: true });
    expect(written).toEqual(['/n/d.md:# d\n\n']);
  });
});

describe('sidebar sections and the folder tree', () => {
  it('shows the tree for unknown sections and for projects while projects are off', () => {
    expect([shownSection('projects', false), shownSection('projects', true), shownSection('nope', true)]).toEqual(['tree', 'projects', 'tree']);
  });

  it('opens the ancestors below the deepest root', () => {
    const roots = treeRoots('/home/u');
    expect(ancestorsWithin('/home/u/a/b', roots)).toEqual(['/home/u', '/home/u/a']);
    expect(ancestorsWithin('/etc/x', roots)).toEqual(['/', '/etc']);
  });

  it('a filter matching a folder three levels down shows its loaded ancestors expanded', () => {
    const cache = new Map<string, FileEntry[]>([
      ['/', [dir('/a'), dir('/z')]],
      ['/a', [dir('/a/b'), dir('/a/.hid')]],
      ['/a/b', [dir('/a/b/target')]],
      ['/a/b/target', []],
    ]);
    const rows = treeRows({ roots: [{ path: '/', label: '/' }], cache, expanded: new Set(), sort: 'name-asc', showHidden: false, filter: 'TARG', focus: null });
    expect(rows.map((r) => [r.path, r.expanded])).toEqual([['/', true], ['/a', true], ['/a/b', true], ['/a/b/target', false]]);
    const all = treeRows({ roots: [{ path: '/', label: '/' }], cache, expanded: new Set(['/']), sort: 'name-desc', showHidden: false, filter: '', focus: null });
    expect(all.map((r) => r.path)).toEqual(['/', '/z', '/a']);
    expect(all.find((r) => r.path === '/z')?.branch).toBe(true);
  });
});
