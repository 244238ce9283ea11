// Tab lists as they are stored between runs and restored at start-up.
import { KEYS, type StoredTab, readActiveTabs, readTabs } from '../../settings/stored';
import type { RestoreSession } from '../../settings/settings';
import { setJson } from '../../settings/storage';
import type { TabList } from './tabOps';

export function serializeTabs(l: TabList): StoredTab[] {
  return l.tabs.map((t) => ({ cwd: t.cwd, lock: t.lock }));
}

export function saveTabLists(lists: [TabList, TabList]): void {
  setJson(KEYS.tabs(0), serializeTabs(lists[0]));
  setJson(KEYS.tabs(1), serializeTabs(lists[1]));
  setJson(KEYS.activeTab, [lists[0].active, lists[1].active]);
}

/** One side's stored tabs as start-up keeps them, or null to start fresh. */
export function restoreSide(tabs: StoredTab[], active: number, mode: RestoreSession): TabList | null {
  if (mode === 'off' || tabs.length === 0) return null;
  if (mode !== 'locked') return { tabs, active };
  const kept = tabs.filter((t) => t.lock !== 'none');
  if (kept.length === 0) return null;
  const stillThere = kept.indexOf(tabs[active]);
  return { tabs: kept, active: stillThere >= 0 ? stillThere : 0 };
}

/** Both sides restored from storage. */
export function restoreStoredTabs(mode: RestoreSession): [TabList | null, TabList | null] {
  const lists: [StoredTab[], StoredTab[]] = [readTabs(0), readTabs(1)];
  const active = readActiveTabs([lists[0].length, lists[1].length]);
  return [restoreSide(lists[0], active[0], mode), restoreSide(lists[1], active[1], mode)];
}
