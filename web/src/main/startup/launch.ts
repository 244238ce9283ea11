// Turning the launch request and the restored tabs into each side's start,
// and later launches into panel targets.
import { type TabList, activeTab } from '../tabs/tabOps';
import type { LaunchRequest, Side } from '../types';

export interface LaunchPath {
  path: string;
  cursor: string | null;
}

const given = (path: string | null, cursor: string | null): LaunchPath | null =>
  path !== null && path !== '' ? { path, cursor } : null;

/** The request's paths for side 0 and side 1 at start-up. */
export function startPaths(req: LaunchRequest | null, cliPathsToActive: boolean): [LaunchPath | null, LaunchPath | null] {
  if (!req) return [null, null];
  const left = given(req.left, req.leftCursor);
  const right = given(req.right, req.rightCursor);
  const swapped = (req.byActive || cliPathsToActive) && req.active === 'R';
  return swapped ? [right, left] : [left, right];
}

export interface SidePlan {
  list: TabList;
  start: string;
  cursor: string | null;
}

export function planSide(restored: TabList | null, launch: LaunchPath | null, asTab: boolean, home: string): SidePlan {
  const start = launch?.path ?? (restored ? activeTab(restored).cwd : home);
  const cursor = launch?.cursor ?? null;
  if (!restored) return { list: { tabs: [{ cwd: start, lock: 'none' }], active: 0 }, start, cursor };
  if (!launch) return { list: restored, start, cursor };
  if (asTab || activeTab(restored).lock !== 'none') {
    const tabs = [...restored.tabs];
    tabs.splice(restored.active + 1, 0, { cwd: launch.path, lock: 'none' });
    return { list: { tabs, active: restored.active + 1 }, start, cursor };
  }
  const tabs = restored.tabs.map((t, i) => (i === restored.active ? { ...t, cwd: launch.path } : t));
  return { list: { tabs, active: restored.active }, start, cursor };
}

export interface LaterTarget {
  panel: Side;
  path: string;
  cursor: string | null;
}

/** Where a later launch's paths go: by the active panel, or left to left. */
export function laterTargets(req: LaunchRequest, activePanel: Side, cliPathsToActive: boolean): LaterTarget[] {
  const byActive = req.byActive || cliPathsToActive;
  const first: Side = byActive ? activePanel : 0;
  const second: Side = first === 0 ? 1 : 0;
  const out: LaterTarget[] = [];
  const left = given(req.left, req.leftCursor);
  const right = given(req.right, req.rightCursor);
  if (left) out.push({ panel: first, ...left });
  if (right) out.push({ panel: second, ...right });
  return out;
}

export function emptyRequest(): LaunchRequest {
  return {
    left: null, leftCursor: null, right: null, rightCursor: null, active: null,
    byActive: false, asTab: false, view: null, theme: null, project: null, any: false,
  };
}
