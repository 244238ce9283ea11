// The bookmarks: groups of items kept under `vq-favorites`, read on every use
// and written after every change. A change counter lets the bar, the manager,
// the palette and the tree follow each other. The edits are pure functions
// over the groups; `commit` stores their answer.
import { useSyncExternalStore } from 'react';
import { t } from '../../i18n/lang';
import { KEYS } from '../../settings/stored';
import { getJson, isPlainObject, setJson } from '../../settings/storage';

export type BookmarkKind = 'folder' | 'file' | 'cli' | 'command';
export const BOOKMARK_KINDS: readonly BookmarkKind[] = ['folder', 'file', 'cli', 'command'];

export interface BookmarkItem {
  kind: BookmarkKind;
  path: string;
  label?: string;
  icon?: string;
  params?: string;
  /** A key-map action id ("command" only). */
  action?: string;
  /** A folder for the other panel ("folder" only). */
  other?: string;
}

export interface BookmarkGroup {
  name: string;
  items: BookmarkItem[];
  /** Set when the group is a direct link; its items then play no part. */
  link?: BookmarkItem;
}

export type Groups = readonly BookmarkGroup[];

const favoritesName = () => t('즐겨찾기', 'Favorites');
const filled = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** An item as stored, or null when it is not one. */
export function parseItem(v: unknown): BookmarkItem | null {
  if (!isPlainObject(v) || typeof v.path !== 'string') return null;
  const kind = (BOOKMARK_KINDS as readonly unknown[]).includes(v.kind) ? (v.kind as BookmarkKind) : 'folder';
  if (v.path === '' && !(kind === 'command' && filled(v.action))) return null;
  const item: BookmarkItem = { kind, path: v.path };
  if (filled(v.label)) item.label = v.label;
  if (filled(v.icon)) item.icon = v.icon;
  if (filled(v.params)) item.params = v.params;
  if (kind === 'command' && filled(v.action)) item.action = v.action;
  if (kind === 'folder' && filled(v.other)) item.other = v.other;
  return item;
}

/** The stored value as groups; `legacy` when it was the older array of paths. */
export function parseBookmarks(v: unknown): { groups: BookmarkGroup[]; legacy: boolean } {
  if (Array.isArray(v)) {
    const paths = v.filter(filled);
    const groups = paths.length === 0 ? [] : [{ name: favoritesName(), items: paths.map((path): BookmarkItem => ({ kind: 'folder', path })) }];
    return { groups, legacy: true };
  }
  if (!isPlainObject(v) || !Array.isArray(v.groups)) return { groups: [], legacy: false };
  const groups: BookmarkGroup[] = [];
  for (const g of v.groups) {
    if (!isPlainObject(g) || typeof g.name !== 'string' || !Array.isArray(g.items)) continue;
    const group: BookmarkGroup = { name: g.name, items: g.items.map(parseItem).filter((i) => i !== null) };
    const link = g.link === undefined ? null : parseItem(g.link);
    if (link) group.link = link;
    groups.push(group);
  }
  return { groups, legacy: false };
}

// ---- the store and its change counter ------------------------------------------------------

let version = 0;
const listeners = new Set<() => void>();

export function readBookmarks(): BookmarkGroup[] {
  const { groups, legacy } = parseBookmarks(getJson(KEYS.favorites));
  if (legacy) setJson(KEYS.favorites, { groups });
  return groups;
}

/** Stores the groups and tells every view. */
export function commitBookmarks(groups: Groups): void {
  setJson(KEYS.favorites, { groups });
  version += 1;
  for (const l of listeners) l();
}

/** Applies an edit to the stored groups. */
export function editBookmarks(edit: (g: Groups) => Groups): void {
  commitBookmarks(edit(readBookmarks()));
}

/** Applies an edit that may decline (null); true when it changed the store. */
export function editBookmarksIf(edit: (g: Groups) => Groups | null): boolean {
  const next = edit(readBookmarks());
  if (next) commitBookmarks(next);
  return next !== null;
}

const subscribe = (l: () => void) => {
  listeners.add(l);
  return () => listeners.delete(l);
};

/** The change counter, for views that re-read the store when it moves. */
export function useBookmarkVersion(): number {
  return useSyncExternalStore(subscribe, () => version);
}

// ---- reading -----------------------------------------------------------------------------------

/** The last segment of a path, split at "\" or "/" after trailing separators. */
export function lastSegment(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  const i = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
  return trimmed.slice(i + 1);
}

export function displayName(item: BookmarkItem): string {
  return item.label || lastSegment(item.path) || item.path;
}

/** Every group's items in order; a link group gives its link labelled with the group's name. */
export function flatten(groups: Groups): BookmarkItem[] {
  return groups.flatMap((g) => (g.link ? [{ ...g.link, label: g.name }] : g.items));
}

const same = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

export function isBookmarked(groups: Groups, path: string): boolean {
  return flatten(groups).some((i) => same(i.path, path));
}

// ---- edits ---------------------------------------------------------------------------------------

const replaceAt = <T>(list: readonly T[], i: number, v: T): T[] => list.map((x, j) => (j === i ? v : x));
const removeAt = <T>(list: readonly T[], i: number): T[] => list.filter((_, j) => j !== i);
const insertAt = <T>(list: readonly T[], i: number, ...v: T[]): T[] => [...list.slice(0, i), ...v, ...list.slice(i)];

function swap<T>(list: readonly T[], i: number, delta: number): T[] {
  const j = i + delta;
  if (i < 0 || j < 0 || i >= list.length || j >= list.length) return [...list];
  const out = [...list];
  [out[i], out[j]] = [out[j], out[i]];
  return out;
}

export const addGroup = (g: Groups, name: string): BookmarkGroup[] => [...g, { name, items: [] }];
export const renameGroup = (g: Groups, gi: number, name: string): BookmarkGroup[] => replaceAt(g, gi, { ...g[gi], name });
export const removeGroup = (g: Groups, gi: number): BookmarkGroup[] => removeAt(g, gi);
export const moveGroupBy = (g: Groups, gi: number, delta: number): BookmarkGroup[] => swap(g, gi, delta);

const withItems = (g: Groups, gi: number, f: (items: BookmarkItem[]) => BookmarkItem[]): BookmarkGroup[] =>
  replaceAt(g, gi, { ...g[gi], items: f(g[gi].items) });

export const addItem = (g: Groups, gi: number, item: BookmarkItem): BookmarkGroup[] => withItems(g, gi, (l) => [...l, item]);
export const removeItem = (g: Groups, gi: number, ii: number): BookmarkGroup[] => withItems(g, gi, (l) => removeAt(l, ii));
export const moveItemBy = (g: Groups, gi: number, ii: number, delta: number): BookmarkGroup[] => withItems(g, gi, (l) => swap(l, ii, delta));
export const replaceItem = (g: Groups, gi: number, ii: number, item: BookmarkItem): BookmarkGroup[] =>
  withItems(g, gi, (l) => replaceAt(l, ii, item));

/** Sets or (with an empty text) removes an item's label. */
export function relabelItem(g: Groups, gi: number, ii: number, label: string): BookmarkGroup[] {
  const { label: _old, ...rest } = g[gi].items[ii];
  return replaceItem(g, gi, ii, label.trim() ? { ...rest, label: label.trim() } : rest);
}

export const linkGroup = (name: string, link: BookmarkItem): BookmarkGroup => ({ name, items: [], link });

/** Index of the first group without a link, creating "Favorites" at the end when there is none. */
function plainGroup(g: Groups): { groups: BookmarkGroup[]; index: number } {
  const index = g.findIndex((x) => !x.link);
  if (index >= 0) return { groups: [...g], index };
  return { groups: addGroup(g, favoritesName()), index: g.length };
}

/** Adds a folder to the first plain group; null when that group already holds it. */
export function addFolder(g: Groups, path: string, label?: string): BookmarkGroup[] | null {
  const { groups, index } = plainGroup(g);
  if (groups[index].items.some((i) => same(i.path, path))) return null;
  return addItem(groups, index, label ? { kind: 'folder', path, label } : { kind: 'folder', path });
}

/** Removes the folder (its first link group, else its first item) or adds it; `added` tells which. */
export function toggleFolder(g: Groups, path: string): { groups: BookmarkGroup[]; added: boolean } {
  const link = g.findIndex((x) => x.link && same(x.link.path, path));
  if (link >= 0) return { groups: removeGroup(g, link), added: false };
  for (let gi = 0; gi < g.length; gi++) {
    if (g[gi].link) continue;
    const ii = g[gi].items.findIndex((i) => same(i.path, path));
    if (ii >= 0) return { groups: removeItem(g, gi, ii), added: false };
  }
  const { groups, index } = plainGroup(g);
  return { groups: addItem(groups, index, { kind: 'folder', path }), added: true };
}

// ---- drops on the bar ------------------------------------------------------------------------------

/** Where a drag would land: a place in a pop-up, a folder chip, or a place on the bar. */
export type DropTarget =
  | { kind: 'popup'; group: number; index: number }
  | { kind: 'chip'; group: number }
  | { kind: 'bar'; index: number };

export interface DroppedRow {
  name: string;
  path: string;
  isDir: boolean;
}

const rowItem = (r: DroppedRow): BookmarkItem => ({ kind: r.isDir ? 'folder' : 'file', path: r.path, label: r.name });
const hasLinkTo = (g: Groups, path: string) => g.some((x) => x.link && same(x.link.path, path));

/** Rows dragged from a panel. */
export function dropRows(g: Groups, rows: readonly DroppedRow[], to: DropTarget): BookmarkGroup[] {
  if (to.kind === 'bar') {
    const fresh = rows.filter((r, i) => !hasLinkTo(g, r.path) && rows.findIndex((x) => same(x.path, r.path)) === i);
    const made = fresh.map((r) => linkGroup(r.name || lastSegment(r.path), { kind: r.isDir ? 'folder' : 'file', path: r.path }));
    return insertAt(g, Math.min(to.index, g.length), ...made);
  }
  const held = g[to.group].items;
  const fresh = rows.filter((r) => !held.some((i) => same(i.path, r.path))).map(rowItem);
  return withItems(g, to.group, (l) => (to.kind === 'chip' ? [...l, ...fresh] : insertAt(l, Math.min(to.index, l.length), ...fresh)));
}

/** An item of a pop-up dragged elsewhere. */
export function dropItem(g: Groups, from: { group: number; index: number }, to: DropTarget): BookmarkGroup[] {
  const item = g[from.group]?.items[from.index];
  if (!item) return [...g];
  if (to.kind === 'bar') {
    if (hasLinkTo(g, item.path)) return [...g];
    const { label: _l, ...link } = item;
    const without = removeItem(g, from.group, from.index);
    return insertAt(without, Math.min(to.index, without.length), linkGroup(displayName(item), link));
  }
  if (to.kind === 'chip') {
    if (to.group === from.group) return [...g];
    return addItem(removeItem(g, from.group, from.index), to.group, item);
  }
  const without = removeItem(g, from.group, from.index);
  const index = to.group === from.group && to.index > from.index ? to.index - 1 : to.index;
  return withItems(without, to.group, (l) => insertAt(l, Math.min(index, l.length), item));
}

/** A whole group dragged: a link onto a folder chip joins it; any group onto the bar moves. */
export function dropGroup(g: Groups, from: number, to: DropTarget): BookmarkGroup[] {
  const group = g[from];
  if (!group) return [...g];
  if (to.kind === 'chip') {
    if (!group.link || to.group === from || g[to.group]?.link) return [...g];
    const joined = addItem(g, to.group, { ...group.link, label: group.name });
    return removeGroup(joined, from);
  }
  if (to.kind !== 'bar') return [...g];
  const without = removeGroup(g, from);
  const index = to.index > from ? to.index - 1 : to.index;
  return insertAt(without, Math.min(index, without.length), group);
}
