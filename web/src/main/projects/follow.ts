// While a project is current, every change of the tabs or the layout is
// written back into it.
import { useEffect } from 'react';
import type { TabList } from '../tabs/tabOps';
import { commitProjects, followLayout, readProjects, snapshot } from './store';

export function useProjectFollow(on: boolean, tabs: readonly [TabList, TabList], dual: boolean): void {
  useEffect(() => {
    if (!on) return;
    const before = readProjects();
    const after = followLayout(before, snapshot(tabs, dual));
    if (after !== before) commitProjects(after);
  }, [on, tabs, dual]);
}
