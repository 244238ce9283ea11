// The folder tree's rows from its roots, the listing cache, the expanded
// paths, the sort, the filter text and the focus mode. Pure: the view keeps
// the cache and asks for listings.
import type { FileEntry } from '../../api/records';
import { baseName, parentPath } from '../path/pathKinds';

export type TreeSort = 'name-asc' | 'name-desc' | 'mtime-desc';

export interface TreeRoot {
  path: string;
  label: string;
}

export interface TreeRow {
  path: string;
  name: string;
  depth: number;
  root: boolean;
  /** The twisty shows: a root, a folder not listed yet, or one with listed subfolders. */
  branch: boolean;
  expanded: boolean;
}

export type TreeCache = ReadonlyMap<string, readonly FileEntry[]>;

/** "/" and the home folder. */
export function treeRoots(home: string): TreeRoot[] {
  const roots = [{ path: '/', label: '/' }];
  if (home && home !== '/') roots.push({ path: home, label: `~ ${baseName(home)}` });
  return roots;
}

/** A folder's subfolders as the tree shows them. */
export function subfolders(entries: readonly FileEntry[], showHidden: boolean): FileEntry[] {
  return entries.filter((e) => e.isDir && (showHidden || !e.hidden));
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

export function sortFolders(list: readonly FileEntry[], sort: TreeSort): FileEntry[] {
  const out = [...list];
  if (sort === 'mtime-desc') return out.sort((a, b) => b.modified - a.modified || collator.compare(a.name, b.name));
  out.sort((a, b) => collator.compare(a.name, b.name));
  return sort === 'name-desc' ? out.reverse() : out;
}

const trimSlashes = (p: string) => (p.length > 1 ? p.replace(/\/+$/, '') : p);
export const sameFolder = (a: string, b: string) => trimSlashes(a) === trimSlashes(b);

/** The folder's ancestors from the deepest root holding it down to its parent (not the folder). */
export function ancestorsWithin(path: string, roots: readonly TreeRoot[]): string[] {
  const target = trimSlashes(path);
  const chain: string[] = [];
  for (let p = parentPath(target); p !== null; p = parentPath(p)) chain.unshift(p);
  const rootIndex = Math.max(...roots.map((r) => chain.indexOf(trimSlashes(r.path))));
  if (rootIndex < 0) return [];
  return chain.slice(rootIndex);
}

/** Focus mode: the kept folders (and their ancestors) and the ancestors to reveal. */
export function focusSets(paths: readonly string[], roots: readonly TreeRoot[]): { kept: Set<string>; revealed: Set<string> } {
  const kept = new Set<string>();
  const revealed = new Set<string>();
  for (const raw of paths) {
    if (!raw.startsWith('/')) continue;
    const p = trimSlashes(raw);
    kept.add(p);
    for (const a of ancestorsWithin(p, roots)) {
      kept.add(a);
      revealed.add(a);
    }
    for (const r of roots) if (p === trimSlashes(r.path)) revealed.add(p);
  }
  return { kept, revealed };
}

export interface TreeView {
  roots: readonly TreeRoot[];
  cache: TreeCache;
  expanded: ReadonlySet<string>;
  sort: TreeSort;
  showHidden: boolean;
  filter: string;
  focus: { kept: ReadonlySet<string>; revealed: ReadonlySet<string> } | null;
}

/** The rows the tree shows, in order. */
export function treeRows(v: TreeView): TreeRow[] {
  const needle = v.filter.trim().toLowerCase();
  const kids = (path: string) => {
    const listed = v.cache.get(path);
    return listed ? sortFolders(subfolders(listed, v.showHidden), v.sort) : null;
  };
  const hits = new Map<string, boolean>();
  // A folder matches when its name or a listed descendant's holds the text.
  const matches = (path: string, name: string, seen: Set<string>): boolean => {
    const known = hits.get(path);
    if (known !== undefined) return known;
    if (seen.has(path)) return false;
    seen.add(path);
    const own = name.toLowerCase().includes(needle);
    const hit = own || (kids(path) ?? []).some((k) => matches(k.path, k.name, seen));
    hits.set(path, hit);
    return hit;
  };
  const shown = (path: string, name: string) => {
    if (v.focus && !v.focus.kept.has(trimSlashes(path))) return false;
    return needle === '' || matches(path, name, new Set());
  };
  const rows: TreeRow[] = [];
  const walk = (path: string, name: string, depth: number, root: boolean, trail: Set<string>) => {
    const listed = kids(path);
    const visibleKids = (listed ?? []).filter((k) => shown(k.path, k.name));
    const branch = root || listed === null || listed.length > 0;
    const open = needle !== '' ? visibleKids.length > 0 : v.focus ? v.focus.revealed.has(trimSlashes(path)) : v.expanded.has(path);
    rows.push({ path, name, depth, root, branch, expanded: open && listed !== null });
    if (!open || trail.has(path)) return;
    trail.add(path);
    for (const k of visibleKids) walk(k.path, k.name, depth + 1, false, trail);
    trail.delete(path);
  };
  for (const r of v.roots) if (shown(r.path, r.label)) walk(r.path, r.label, 0, true, new Set());
  return rows;
}

/** The parent of a tree path (the root keeps its own). */
export const treeParent = (path: string): string => parentPath(path) ?? path;
