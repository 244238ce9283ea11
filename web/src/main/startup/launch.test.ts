import { describe, expect, it } from 'vitest';
import type { TabList } from '../tabs/tabOps';
import { emptyRequest, laterTargets, planSide, startPaths } from './launch';

const req = (over: object) => ({ ...emptyRequest(), any: true, ...over });

describe('start-up launch paths', () => {
  it.each([
    [{ left: '/l', right: '/r' }, false, ['/l', '/r']],
    [{ left: '/l', right: '/r', active: 'R' }, false, ['/l', '/r']],
    [{ left: '/l', right: '/r', active: 'R', byActive: true }, false, ['/r', '/l']],
    [{ left: '/l', active: 'R' }, true, [null, '/l']],
    [{ left: '' }, false, [null, null]],
  ])('%j with paths-to-active=%s', (over, setting, want) =>
    expect(startPaths(req(over), setting).map((p) => p?.path ?? null)).toEqual(want));
});

describe('planning a side', () => {
  const restored: TabList = { tabs: [{ cwd: '/a', lock: 'none' }, { cwd: '/b', lock: 'allow' }], active: 0 };
  const locked: TabList = { ...restored, active: 1 };
  const launch = { path: '/x', cursor: 'f.txt' };

  it('nothing restored: one tab on the launch path, else home', () => {
    expect(planSide(null, null, false, '/home/u')).toEqual({
      list: { tabs: [{ cwd: '/home/u', lock: 'none' }], active: 0 }, start: '/home/u', cursor: null,
    });
    expect(planSide(null, launch, false, '/h').list.tabs).toEqual([{ cwd: '/x', lock: 'none' }]);
  });

  it('restored without a launch path starts on the active tab', () =>
    expect(planSide(locked, null, false, '/h')).toMatchObject({ list: locked, start: '/b' }));

  it.each([
    [restored, false, ['/x', '/b'], 0],
    [restored, true, ['/a', '/x', '/b'], 1],
    [locked, false, ['/a', '/b', '/x'], 2],
  ])('launch into %j asTab=%s', (list, asTab, cwds, active) => {
    const p = planSide(list, launch, asTab, '/h');
    expect([p.list.tabs.map((t) => t.cwd), p.list.active, p.start, p.cursor]).toEqual([cwds, active, '/x', 'f.txt']);
  });
});

describe('later launches', () => {
  it.each([
    [{ left: '/l', right: '/r' }, 1, false, [[0, '/l'], [1, '/r']]],
    [{ left: '/l', right: '/r', byActive: true }, 1, false, [[1, '/l'], [0, '/r']]],
    [{ left: '/l' }, 1, true, [[1, '/l']]],
    [{ right: '/r' }, 0, false, [[1, '/r']]],
  ] as const)('%j with active %i', (over, active, setting, want) =>
    expect(laterTargets(req(over), active, setting).map((t) => [t.panel, t.path])).toEqual(want));
});
