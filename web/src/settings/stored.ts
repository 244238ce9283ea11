// Readers of the page's remembered state under `vq-` keys. Each answers its
// default for a missing, unreadable or mis-shaped value and never throws.

import type { NetConfig } from '../api/records';
import { getFolderValue, readFolderMap, setFolderValue } from './bounded';
import { getFlag, getJson, getNumber, getRaw, isPlainObject, remove, setJson } from './storage';

export const KEYS = {
  uiZoom: 'vq-ui-zoom',
  keymap: 'vq-keymap',
  tabs: (panel: 0 | 1) => `vq-tabs-${panel}`,
  activeTab: 'vq-activetab',
  dualPane: 'vq-dualpane',
  panelSplit: 'vq-panel-split',
  winState: 'vq-win-state',
  sortPref: 'vq-sortpref',
  viewModePanels: 'vq-viewmode-panels',
  viewModes: 'vq-viewmodes',
  favorites: 'vq-favorites',
  projects: 'vq-projects',
  netConns: 'vq-net-conns',
  smartFolders: 'vq-smart-folders',
  frecency: 'vq-frecency',
  searchHistory: 'vq-search-history',
  cmdlineHist: 'vq-cmdline-hist',
  sidebarActive: 'vq-sidebar-active',
  sidebarCollapsed: 'vq-sidebar-collapsed',
  sidebarWidth: 'vq-sidebar-width',
  sidebarWidthOld: 'vq-tree-width',
  sidebarCalH: 'vq-sidebar-cal-h',
  treeExpanded: 'vq-tree-expanded',
  treeSort: 'vq-tree-sort',
  treeFocus: 'vq-tree-focus',
  // Exact paths: on this system /x/Repo and /x/repo are two repositories.
  vcsGraph: (repo: string) => `vq-vcsgraph:${repo}`,
  vcsGraphIndex: 'vq-vcsgraph-index',
  themeGallery: 'vq-theme-gallery',
  viewerScrollView: 'vq-viewer-scrollview',
  termHeight: 'vq-term-height',
  termFollow: 'vq-term-follow',
  onboarded: 'vq-onboarded',
  // Copies of archive entries opened for viewing, by copy path (shared by every window).
  archiveCopies: 'vq-archive-copies',
} as const;

const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);
const oneOf = <T extends string>(v: unknown, allowed: readonly T[], def: T): T =>
  (allowed as readonly unknown[]).includes(v) ? (v as T) : def;

export function readUiZoom(): number {
  return Math.round(getNumber(KEYS.uiZoom, 1, 0.5, 3) * 100) / 100;
}

export type TabLock = 'none' | 'allow' | 'tab';
export interface StoredTab { cwd: string; lock: TabLock }

export function readTabs(panel: 0 | 1): StoredTab[] {
  const v = getJson(KEYS.tabs(panel));
  if (!Array.isArray(v)) return [];
  return v.filter((x) => isPlainObject(x) && typeof x.cwd === 'string').map((x) => {
    const lock = oneOf(x.lock, ['none', 'allow', 'tab'] as const, x.pinned === true ? 'allow' : 'none');
    return { cwd: x.cwd as string, lock };
  });
}

/** Active tab indexes, each clamped to its panel's tab count. */
export function readActiveTabs(counts: [number, number]): [number, number] {
  const v = getJson(KEYS.activeTab);
  const pick = (x: unknown, n: number) => {
    const i = typeof x === 'number' && Number.isFinite(x) ? Math.trunc(x) : 0;
    return Math.max(0, Math.min(Math.max(0, n - 1), i));
  };
  return Array.isArray(v) ? [pick(v[0], counts[0]), pick(v[1], counts[1])] : [0, 0];
}

/** Two panels ("1") or one ("0"); null when not stored. */
export function readDualPane(): boolean | null {
  const v = getRaw(KEYS.dualPane);
  return v === '1' ? true : v === '0' ? false : null;
}

export interface WinState { x: number; y: number; w: number; h: number; max: boolean }

export function isValidWinState(v: unknown): v is WinState {
  if (!isPlainObject(v)) return false;
  const finite = (k: string) => typeof v[k] === 'number' && Number.isFinite(v[k]);
  return finite('x') && finite('y') && finite('w') && finite('h') && (v.w as number) > 0 && (v.h as number) > 0;
}

export function readWinState(): WinState | null {
  const v = getJson(KEYS.winState);
  return isValidWinState(v) ? { x: v.x, y: v.y, w: v.w, h: v.h, max: v.max === true } : null;
}

export type SortKey = 'name' | 'ext' | 'size' | 'modified';
export function readSortPref(): { key: SortKey; asc: boolean } {
  const v = getJson(KEYS.sortPref);
  if (!isPlainObject(v)) return { key: 'name', asc: true };
  return { key: oneOf(v.key, ['name', 'ext', 'size', 'modified'] as const, 'name'), asc: v.asc !== false };
}

export type ViewMode = 'detail' | 'brief' | 'thumbs' | 'canvas';
const VIEW_MODES = ['detail', 'brief', 'thumbs', 'canvas'] as const;

export function readViewModePanels(): [ViewMode, ViewMode] {
  const v = getJson(KEYS.viewModePanels);
  const arr = Array.isArray(v) ? v : [];
  return [oneOf(arr[0], VIEW_MODES, 'detail'), oneOf(arr[1], VIEW_MODES, 'detail')];
}

export function readFolderViewMode(folder: string): ViewMode | null {
  const v = getFolderValue(KEYS.viewModes, folder);
  return (VIEW_MODES as readonly unknown[]).includes(v) ? (v as ViewMode) : null;
}

export function writeFolderViewMode(folder: string, mode: ViewMode): void {
  setFolderValue(KEYS.viewModes, folder, mode);
}

export interface FavoriteItem {
  kind: 'folder' | 'file' | 'cli' | 'command';
  path: string;
  label?: string;
  icon?: string;
  params?: string;
  action?: string;
  other?: boolean;
}
export interface FavoriteGroup { name: string; items: FavoriteItem[]; link?: string }

export interface Project { id: string; name: string; tabs: [StoredTab[], StoredTab[]]; active: [number, number]; dual: boolean }
export function readProjects(): { projects: Project[]; current: string | null } {
  const v = getJson(KEYS.projects);
  if (!isPlainObject(v) || !Array.isArray(v.projects)) return { projects: [], current: null };
  const projects = v.projects.filter((p): p is Project => isPlainObject(p) && typeof p.id === 'string'
    && typeof p.name === 'string' && Array.isArray(p.tabs));
  return { projects, current: typeof v.current === 'string' ? v.current : null };
}

/** A built-in connection as the page keeps it: the back end's record plus a name. */
export interface StoredConnection extends NetConfig {
  name: string;
}
export function readNetConnections(): StoredConnection[] {
  const v = getJson(KEYS.netConns);
  if (!Array.isArray(v)) return [];
  return v.filter((c) => isPlainObject(c) && typeof c.id === 'string').map((c) => {
    const protocol = c.protocol === 'ftp' ? 'ftp' : 'sftp';
    const str = (k: string) => (typeof c[k] === 'string' ? (c[k] as string) : '');
    return {
      id: c.id as string, name: str('name'), protocol, host: str('host'),
      port: typeof c.port === 'number' ? c.port : protocol === 'ftp' ? 21 : 22,
      username: str('username'), authType: oneOf(c.authType, ['password', 'key', 'anonymous'] as const, 'password'),
      keyPath: str('keyPath'), remoteRoot: str('remoteRoot'),
    };
  });
}

export function readSmartFolders(): { id: string; name: string; query: string }[] {
  const v = getJson(KEYS.smartFolders);
  if (!Array.isArray(v)) return [];
  return v.filter((s): s is { id: string; name: string; query: string } => isPlainObject(s)
    && typeof s.id === 'string' && typeof s.name === 'string' && typeof s.query === 'string');
}

export function readFrecency(): Record<string, { count: number; last: number }> {
  const v = readFolderMap(KEYS.frecency);
  const out: Record<string, { count: number; last: number }> = {};
  for (const [k, e] of Object.entries(v)) {
    if (isPlainObject(e) && typeof e.count === 'number' && typeof e.last === 'number') out[k] = { count: e.count, last: e.last };
  }
  return out;
}

/** A newest-first history without duplicates, kept to `limit` entries. */
export function withHistoryEntry(list: string[], entry: string, limit: number): string[] {
  return [entry, ...list.filter((x) => x !== entry)].slice(0, limit);
}

export function readSearchHistory(): string[] {
  return strings(getJson(KEYS.searchHistory)).slice(0, 15);
}
export function pushSearchHistory(name: string): void {
  setJson(KEYS.searchHistory, withHistoryEntry(readSearchHistory(), name, 15));
}
export function readCmdlineHistory(): string[] {
  return strings(getJson(KEYS.cmdlineHist)).slice(0, 50);
}
/** A line typed again later stays at its older places too; only a repeat of the newest is left out. */
export function withCmdlineEntry(list: string[], line: string, limit: number): string[] {
  return (list[0] === line ? list : [line, ...list]).slice(0, limit);
}

export function pushCmdlineHistory(line: string): void {
  setJson(KEYS.cmdlineHist, withCmdlineEntry(readCmdlineHistory(), line, 50));
}

export function readSidebarActive(): string {
  return getRaw(KEYS.sidebarActive) || 'tree';
}
export const readSidebarCollapsed = () => getFlag(KEYS.sidebarCollapsed);
export function readSidebarWidth(): number {
  const key = getRaw(KEYS.sidebarWidth) !== null ? KEYS.sidebarWidth : KEYS.sidebarWidthOld;
  return getNumber(key, 220, 160, 480);
}
export const readSidebarCalendarHeight = () => getNumber(KEYS.sidebarCalH, 280, 150, 620);
export const readTreeExpanded = () => strings(getJson(KEYS.treeExpanded));
export const readTreeSort = () => oneOf(getRaw(KEYS.treeSort), ['name-asc', 'name-desc', 'mtime-desc'] as const, 'name-asc');
export const readTreeFocus = () => getFlag(KEYS.treeFocus);
/** A stored height outside 120 … 800 is ignored, not clamped. */
export function readTermHeight(): number {
  const n = Number(getRaw(KEYS.termHeight) ?? NaN);
  return Number.isFinite(n) && n >= 120 && n <= 800 ? n : 240;
}
/** Following is on unless switched off. */
export const readTermFollow = () => getRaw(KEYS.termFollow) !== '0';
export const readOnboarded = () => getRaw(KEYS.onboarded) === '1';

export const VCS_GRAPH_LIMIT = 20;

export function readVcsGraph(repo: string): unknown {
  return getJson(KEYS.vcsGraph(repo)) ?? null;
}

/** Stores one repository's graph as the newest and removes those beyond the limit. */
export function writeVcsGraph(repo: string, graph: unknown): void {
  const index = [repo, ...strings(getJson(KEYS.vcsGraphIndex)).filter((r) => r !== repo)];
  for (const old of index.slice(VCS_GRAPH_LIMIT)) remove(KEYS.vcsGraph(old));
  try {
    setJson(KEYS.vcsGraph(repo), graph);
    setJson(KEYS.vcsGraphIndex, index.slice(0, VCS_GRAPH_LIMIT));
  } catch {
    /* a full storage keeps the older cache */
  }
}
