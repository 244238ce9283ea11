import { beforeEach, describe, expect, it } from 'vitest';
import type { TabList } from './tabOps';
import { restoreSide, restoreStoredTabs, saveTabLists } from './tabStorage';

describe('tab storage', () => {
  beforeEach(() => localStorage.clear());

  it('round-trips both sides through local storage', () => {
    const left: TabList = { tabs: [{ cwd: '/a', lock: 'none' }, { cwd: '/b', lock: 'tab' }], active: 1 };
    const right: TabList = { tabs: [{ cwd: '/c', lock: 'allow' }], active: 0 };
    saveTabLists([left, right]);
    expect(restoreStoredTabs('all')).toEqual([left, right]);
    expect(restoreStoredTabs('off')).toEqual([null, null]);
  });

  const stored = [
    { cwd: '/a', lock: 'none' as const },
    { cwd: '/b', lock: 'allow' as const },
    { cwd: '/c', lock: 'none' as const },
    { cwd: '/d', lock: 'tab' as const },
  ];
  it.each([
    ['all', 3, { tabs: 4, active: 3 }],
    ['locked', 3, { tabs: 2, active: 1 }],
    ['locked', 2, { tabs: 2, active: 0 }],
  ] as const)('restoring %s with active %i', (mode, active, want) => {
    const r = restoreSide(stored, active, mode);
    expect(r && { tabs: r.tabs.length, active: r.active }).toEqual(want);
  });

  it('locked restore with no locked tab starts fresh', () =>
    expect(restoreSide([{ cwd: '/a', lock: 'none' }], 0, 'locked')).toBeNull());
});
