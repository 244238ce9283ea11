// Tab lists as they are stored between runs and restored at start-up.
import type { RestoreSession } from '../stopgap/settings';
import type { TabEntry, TabList } from './tabOps';

export const TABS_KEY = ['vq-tabs-0', 'vq-tabs-1'] as const;
export const ACTIVE_KEY = 'vq-activetab';

export function serializeTabs(l: TabList): { cwd: string; lock: string }[] {
  return l.tabs.map((t) => ({ cwd: t.cwd, lock: t.lock }));
}

/** A non-empty list whose items all have a string `cwd`, else null. */
export function parseStoredTabs(raw: unknown): TabEntry[] | null {
  if (!Array.isArray(raw) || raw.length === 0) return null;
  if (!raw.every((t) => t && typeof t.cwd === 'string')) return null;
  return raw.map((t) => ({
    cwd: t.cwd as string,
    lock: t.lock === 'allow' || t.lock === 'tab' ? t.lock : t.pinned === true ? 'allow' : 'none',
  }));
}

export function storedActive(raw: unknown, side: 0 | 1, count: number): number {
  const v = Array.isArray(raw) ? Number(raw[side]) : 0;
  return Number.isInteger(v) ? Math.max(0, Math.min(v, count - 1)) : 0;
}

/** The tab list one side starts with, or null to start fresh. */
export function restoreSide(rawTabs: unknown, rawActive: unknown, side: 0 | 1, mode: RestoreSession): TabList | null {
  if (mode === 'off') return null;
  const tabs = parseStoredTabs(rawTabs);
  if (!tabs) return null;
  const active = storedActive(rawActive, side, tabs.length);
  if (mode !== 'locked') return { tabs, active };
  const kept = tabs.filter((t) => t.lock !== 'none');
  if (kept.length === 0) return null;
  const stillThere = kept.indexOf(tabs[active]);
  return { tabs: kept, active: stillThere >= 0 ? stillThere : 0 };
}
