import { describe, expect, it } from 'vitest';
import { parseStoredTabs, restoreSide, serializeTabs } from './tabStorage';

describe('tab storage', () => {
  it('round-trips through JSON', () => {
    const l = { tabs: [{ cwd: '/a', lock: 'none' as const }, { cwd: '/b', lock: 'tab' as const }], active: 1 };
    const stored = JSON.parse(JSON.stringify(serializeTabs(l)));
    expect(restoreSide(stored, JSON.parse(JSON.stringify([0, 1])), 1, 'all')).toEqual(l);
  });

  it.each([
    [[], null],
    ['x', null],
    [[{ cwd: 1 }], null],
    [[{ cwd: '/a', pinned: true }, { cwd: '/b', lock: 'weird' }], [{ cwd: '/a', lock: 'allow' }, { cwd: '/b', lock: 'none' }]],
  ])('stored %j reads %j', (raw, want) => expect(parseStoredTabs(raw)).toEqual(want));

  const stored = [{ cwd: '/a' }, { cwd: '/b', lock: 'allow' }, { cwd: '/c' }, { cwd: '/d', lock: 'tab' }];
  it.each([
    ['off', [0, 1], null],
    ['all', [9, 0], { tabs: 4, active: 3 }],
    ['locked', [3, 0], { tabs: 2, active: 1 }],
    ['locked', [2, 0], { tabs: 2, active: 0 }],
  ] as const)('restoring %s with active %j', (mode, active, want) => {
    const r = restoreSide(stored, active, 0, mode);
    expect(r && { tabs: r.tabs.length, active: r.active }).toEqual(want);
  });

  it('locked restore with no locked tab starts fresh', () =>
    expect(restoreSide([{ cwd: '/a' }], [0, 0], 0, 'locked')).toBeNull());
});
