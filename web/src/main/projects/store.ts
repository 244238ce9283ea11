// Projects: named snapshots of both panels' tabs, kept under `vq-projects`
// with the current one. The edits are pure functions over the store's value;
// `commitProjects` writes it and tells the bar, the manager and the palette.
import { useSyncExternalStore } from 'react';
import { KEYS, type StoredTab } from '../../settings/stored';
import { getJson, isPlainObject, setJson } from '../../settings/storage';
import type { TabList } from '../tabs/tabOps';

export interface Project {
  id: string;
  name: string;
  tabs: [StoredTab[], StoredTab[]];
  active: [number, number];
  dual: boolean;
}

export interface Projects {
  projects: Project[];
  current: string | null;
}

/** What is saved of the window: both tab lists, their active tabs and the layout. */
export interface Layout {
  tabs: [StoredTab[], StoredTab[]];
  active: [number, number];
  dual: boolean;
}

const LOCKS = ['none', 'allow', 'tab'] as const;

function parseTabs(v: unknown): StoredTab[] {
  if (!Array.isArray(v)) return [];
  return v
    .filter((x) => isPlainObject(x) && typeof x.cwd === 'string' && x.cwd !== '')
    .map((x) => {
      const o = x as { cwd: string; lock?: unknown };
      return { cwd: o.cwd, lock: (LOCKS as readonly unknown[]).includes(o.lock) ? (o.lock as StoredTab['lock']) : 'none' };
    });
}

const clampIndex = (v: unknown, n: number) =>
  typeof v === 'number' && Number.isFinite(v) ? Math.max(0, Math.min(Math.trunc(v), n - 1)) : 0;

export function parseProject(v: unknown): Project | null {
  if (!isPlainObject(v) || typeof v.id !== 'string' || v.id === '' || typeof v.name !== 'string') return null;
  const lists = Array.isArray(v.tabs) ? v.tabs : [];
  const left = parseTabs(lists[0]);
  if (left.length === 0) return null;
  const parsedRight = parseTabs(lists[1]);
  const right = parsedRight.length > 0 ? parsedRight : [{ ...left[0] }];
  const active = Array.isArray(v.active) ? v.active : [];
  return {
    id: v.id,
    name: v.name,
    tabs: [left, right],
    active: [clampIndex(active[0], left.length), clampIndex(active[1], right.length)],
    dual: v.dual !== false,
  };
}

export function parseProjects(v: unknown): Projects {
  if (!isPlainObject(v) || !Array.isArray(v.projects)) return { projects: [], current: null };
  const projects = v.projects.map(parseProject).filter((p) => p !== null);
  const current = typeof v.current === 'string' && projects.some((p) => p.id === v.current) ? v.current : null;
  return { projects, current };
}

// ---- the store ---------------------------------------------------------------------------------

let version = 0;
const listeners = new Set<() => void>();

export const readProjects = (): Projects => parseProjects(getJson(KEYS.projects));

export function commitProjects(p: Projects): void {
  setJson(KEYS.projects, p);
  version += 1;
  for (const l of listeners) l();
}

export function editProjects(edit: (p: Projects) => Projects): Projects {
  const next = edit(readProjects());
  commitProjects(next);
  return next;
}

const subscribe = (l: () => void) => {
  listeners.add(l);
  return () => listeners.delete(l);
};

export function useProjectsVersion(): number {
  return useSyncExternalStore(subscribe, () => version);
}

// ---- reading -------------------------------------------------------------------------------------

export const tabCount = (p: Project): number => p.tabs[0].length + (p.dual ? p.tabs[1].length : 0);

/** By id, else by whole name, else the only project whose name starts with the query. */
export function findProject(list: readonly Project[], query: string): Project | null {
  const q = query.trim().toLowerCase();
  if (q === '') return null;
  const byId = list.find((p) => p.id.toLowerCase() === q);
  if (byId) return byId;
  const byName = list.find((p) => p.name.trim().toLowerCase() === q);
  if (byName) return byName;
  const prefixed = list.filter((p) => p.name.trim().toLowerCase().startsWith(q));
  return prefixed.length === 1 ? prefixed[0] : null;
}

export function newProjectId(now = Date.now(), random = Math.random): string {
  return `w${now.toString(36)}${Math.floor(random() * 1_000_000).toString(36)}`;
}

/** The window's tabs as a layout to save. */
export function snapshot(lists: readonly [TabList, TabList], dual: boolean): Layout {
  const copy = (l: TabList) => l.tabs.map((x) => ({ cwd: x.cwd, lock: x.lock }));
  return { tabs: [copy(lists[0]), copy(lists[1])], active: [lists[0].active, lists[1].active], dual };
}

const sameLayout = (p: Project, l: Layout) => JSON.stringify([p.tabs, p.active, p.dual]) === JSON.stringify([l.tabs, l.active, l.dual]);

// ---- edits ---------------------------------------------------------------------------------------

const mapProject = (s: Projects, id: string, f: (p: Project) => Project): Projects => ({
  ...s,
  projects: s.projects.map((p) => (p.id === id ? f(p) : p)),
});

export function saveNew(s: Projects, name: string, layout: Layout, id = newProjectId()): Projects {
  return { projects: [...s.projects, { id, name, ...layout }], current: id };
}

export const updateLayout = (s: Projects, id: string, layout: Layout): Projects => mapProject(s, id, (p) => ({ ...p, ...layout }));

/** The current project's layout when it changed; the same value otherwise (nothing to write). */
export function followLayout(s: Projects, layout: Layout): Projects {
  const cur = s.projects.find((p) => p.id === s.current);
  return !cur || sameLayout(cur, layout) ? s : updateLayout(s, cur.id, layout);
}

export const renameProject = (s: Projects, id: string, name: string): Projects => mapProject(s, id, (p) => ({ ...p, name }));

export const deleteProject = (s: Projects, id: string): Projects => ({
  projects: s.projects.filter((p) => p.id !== id),
  current: s.current === id ? null : s.current,
});

export function moveProjectBy(s: Projects, id: string, delta: number): Projects {
  const i = s.projects.findIndex((p) => p.id === id);
  const j = i + delta;
  if (i < 0 || j < 0 || j >= s.projects.length) return s;
  const projects = [...s.projects];
  [projects[i], projects[j]] = [projects[j], projects[i]];
  return { ...s, projects };
}

/** Removes one tab of a side; never the only left tab. */
export function removeProjectTab(s: Projects, id: string, side: 0 | 1, index: number): Projects {
  return mapProject(s, id, (p) => {
    if (side === 0 && p.tabs[0].length <= 1) return p;
    const list = p.tabs[side].filter((_, i) => i !== index);
    const tabs: [StoredTab[], StoredTab[]] = side === 0 ? [list, p.tabs[1]] : [p.tabs[0], list];
    const active: [number, number] = [...p.active];
    active[side] = Math.max(0, Math.min(active[side], list.length - 1));
    return { ...p, tabs, active };
  });
}

export const setCurrent = (s: Projects, id: string | null): Projects => ({ ...s, current: id });
