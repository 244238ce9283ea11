import { describe, expect, it, vi } from 'vitest';
import type { FileEntry } from '../types';
import { BUILTIN_ZIP } from '../places/archive';
import { sortSteps } from '../list/sort';
import { timings } from '../../shell/timings';
import { footerText } from './footer';
import { folderListed } from './loadTiming';
import { computeVisibleRows, indexOfName, newPanelState, presortVisibleRows, visibleRows } from './panelState';

// The sort itself, counted: a cache hit does not sort.
vi.mock('../list/sort', async (actual) => {
  const sort = await actual<typeof import('../list/sort')>();
  return { ...sort, sortSteps: vi.fn(sort.sortSteps) };
});

const e = (name: string, isDir = false, hidden = false): FileEntry => ({
  name, path: `/x/${name}`, isDir, size: 0, modified: 0, ext: '', hidden, readonly: false,
});

describe('visible rows', () => {
  const base = { ...newPanelState('/x', { key: 'name', asc: true }), entries: [e('b'), e('.h', false, true), e('A', true)] };

  it.each([
    [{}, false, ['..', 'A', 'b']],
    [{}, true, ['..', 'A', '.h', 'b']],
    [{ filter: 'B' }, false, ['..', 'b']],
    [{ cwd: '/' }, false, ['A', 'b']],
    [{ cwd: '/', archive: { plugin: BUILTIN_ZIP, path: '/a.zip', all: [], inner: '' } }, false, ['..', 'A', 'b']],
  ])('with %j and hidden shown=%s', (over, showHidden, want) =>
    expect(visibleRows({ ...base, ...over }, { showHidden }).map((r) => r.name)).toEqual(want));

  it('gives the footer the totals of the rows shown, as counting them would', () => {
    const entries = [e('b'), e('.h', false, true), e('A', true), e('.d', true, true), e('c')].map((x, i) => ({ ...x, size: 10 ** i }));
    for (const [filter, showHidden] of [['', false], ['', true], ['b', false], ['.', true]] as const) {
      const rows = visibleRows({ ...base, entries, filter }, { showHidden });
      // A copy of the rows has no totals noted: the footer counts them.
      expect(footerText(rows, new Set())).toBe(footerText([...rows], new Set()));
    }
  });

  it('finds a name without regard to case, never the parent row', () => {
    const rows = visibleRows(base, { showHidden: false });
    expect(indexOfName(rows, 'a')).toBe(1);
    expect(indexOfName(rows, '..')).toBe(-1);
    expect(indexOfName(rows, null)).toBe(-1);
  });
});

describe('sorting ahead in slices', () => {
  const opts = { showHidden: false };
  const folder = (n: number) =>
    Array.from({ length: n }, (_, i) => e(`file ${(i * 7919) % n}.txt`, i % 10 === 0, i % 13 === 0));
  const sorts = () => vi.mocked(sortSteps).mock.calls.length;

  it('leaves exactly the rows visibleRows gives where visibleRows finds them', async () => {
    const p = { ...newPanelState('/x', { key: 'name', asc: false }), entries: folder(20_000), filter: '1' };
    let pauses = 0;
    await presortVisibleRows(p, opts, async () => void pauses++);
    const before = sorts();
    const rows = visibleRows(p, opts);
    expect(sorts()).toBe(before);
    expect(visibleRows(p, opts)).toBe(rows);
    expect(rows).toEqual(computeVisibleRows(p, opts));
    expect(rows[0].name).toBe('..');
    await presortVisibleRows(p, opts, async () => void pauses++);
    expect(sorts()).toBe(before + 1);
  });

  it('keeps rows sorted meanwhile for other inputs', async () => {
    const p = { ...newPanelState('/x', { key: 'name', asc: true }), entries: folder(3000) };
    const later = { ...p, sortKey: 'size' as const };
    let newer: unknown = null;
    // A clock that runs fast, so that the sort pauses.
    let now = 0;
    const clock = vi.spyOn(performance, 'now').mockImplementation(() => (now += 100));
    try {
      await presortVisibleRows(p, opts, async () => void (newer ??= visibleRows(later, opts)));
    } finally {
      clock.mockRestore();
    }
    expect(newer).not.toBeNull();
    expect(visibleRows(later, opts)).toBe(newer);
  });

  it("stamps the folder load's sorting step", async () => {
    const p = { ...newPanelState('/', { key: 'ext', asc: true }), entries: folder(500) };
    folderListed(p.entries);
    delete timings['rows:sortStart'];
    delete timings['rows:sorted'];
    await presortVisibleRows(p, opts, async () => {});
    expect(timings['rows:sorted']).toBeGreaterThanOrEqual(timings['rows:sortStart']);
  });
});
