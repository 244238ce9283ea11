// Selection rules of a panel. Every function takes the panel state and the
// rows it shows and answers the next state; nothing is changed in place.
import type { PanelState } from '../../panel/panelState';
import type { Row } from '../../types';

const withSelected = (p: PanelState, selected: Set<string>): PanelState => ({ ...p, selected });

/** The rows a file operation acts on: the selected visible rows, else the cursor row. */
export function actedOnRows(p: PanelState, rows: readonly Row[]): Row[] {
  const picked = rows.filter((r) => !r.isUp && p.selected.has(r.name));
  if (picked.length > 0) return picked;
  const cur = rows[p.cursor];
  return cur && !cur.isUp ? [cur] : [];
}

export function cursorRow(p: PanelState, rows: readonly Row[]): Row | undefined {
  return rows[p.cursor];
}

/** Toggles a name; with nothing selected in the active panel the cursor row joins first. */
export function toggleName(p: PanelState, rows: readonly Row[], name: string, isActive: boolean): PanelState {
  const selected = new Set(p.selected);
  const cur = rows[p.cursor];
  if (selected.size === 0 && isActive && cur && !cur.isUp && cur.name !== name) selected.add(cur.name);
  if (selected.has(name)) selected.delete(name);
  else selected.add(name);
  return withSelected(p, selected);
}

/** Adds every non-parent row between the cursor and `index`, both included. */
export function rangeTo(p: PanelState, rows: readonly Row[], index: number): PanelState {
  const [from, to] = p.cursor <= index ? [p.cursor, index] : [index, p.cursor];
  const selected = new Set(p.selected);
  for (let i = Math.max(0, from); i <= Math.min(rows.length - 1, to); i++) if (!rows[i].isUp) selected.add(rows[i].name);
  return withSelected(p, selected);
}

const names = (rows: readonly Row[]) => rows.filter((r) => !r.isUp).map((r) => r.name);

export const selectAll = (p: PanelState, rows: readonly Row[]): PanelState => withSelected(p, new Set(names(rows)));
export const selectNone = (p: PanelState): PanelState => (p.selected.size === 0 ? p : withSelected(p, new Set()));

/** The visible rows that were not selected; selected rows hidden by the filter drop out. */
export const invertSelection = (p: PanelState, rows: readonly Row[]): PanelState =>
  withSelected(p, new Set(names(rows).filter((n) => !p.selected.has(n))));

/** "*" any run, "?" one character, the whole name, case-insensitive; null for a blank pattern. */
export function wildcardRegex(pattern: string): RegExp | null {
  const p = pattern.trim();
  if (p === '') return null;
  const body = [...p]
    .map((ch) => (ch === '*' ? '.*' : ch === '?' ? '.' : ch.replace(/[.+^${}()|[\]\\]/g, '\\$&')))
    .join('');
  return new RegExp(`^${body}$`, 'is');
}

export function wildcardSelect(p: PanelState, rows: readonly Row[], pattern: string, select: boolean): PanelState {
  const re = wildcardRegex(pattern);
  if (!re) return p;
  const selected = new Set(p.selected);
  for (const r of rows) {
    if (r.isUp || !re.test(r.name)) continue;
    if (select) selected.add(r.name);
    else selected.delete(r.name);
  }
  return withSelected(p, selected);
}

/** With the cursor on a file, adds every visible file of the same extension. */
export function selectSameExt(p: PanelState, rows: readonly Row[]): PanelState {
  const cur = rows[p.cursor];
  if (!cur || cur.isUp || cur.isDir) return p;
  const ext = cur.ext.toLowerCase();
  const selected = new Set(p.selected);
  for (const r of rows) if (!r.isUp && !r.isDir && r.ext.toLowerCase() === ext) selected.add(r.name);
  return withSelected(p, selected);
}

export function clampIndex(i: number, count: number): number {
  return Math.max(0, Math.min(i, count - 1));
}

/** Moves the cursor; with `extend`, the rows passed over join the selection. */
export function moveCursor(p: PanelState, rows: readonly Row[], to: number, extend: boolean): PanelState {
  if (rows.length === 0) return p;
  const target = clampIndex(to, rows.length);
  const next = extend ? rangeTo(p, rows, target) : p;
  return next.cursor === target ? next : { ...next, cursor: target };
}

// ---- mouse ---------------------------------------------------------------------

export interface Modifiers {
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
  meta: boolean;
}

/** What a press remembers for the click that may follow it. */
export interface PressMemory {
  index: number;
  prevCursor: number;
  wasActive: boolean;
  deferredClear: boolean;
}

export function pressRow(
  p: PanelState, rows: readonly Row[], index: number, mods: Modifiers, opts: { wasActive: boolean; clearSelOnClick: boolean },
): { panel: PanelState; memory: PressMemory } {
  const row = rows[index];
  let next = p;
  let deferredClear = false;
  if (mods.ctrl) {
    // The press has made the panel active: a Ctrl-click into the other panel
    // with nothing selected takes its cursor row along too.
    if (row && !row.isUp) next = toggleName(p, rows, row.name, true);
  } else if (mods.shift) {
    next = rangeTo(p, rows, index);
  } else if (!mods.alt && !mods.meta && opts.clearSelOnClick) {
    if (row && p.selected.has(row.name)) deferredClear = true;
    else next = selectNone(p);
  }
  if (next.cursor !== index) next = { ...next, cursor: index };
  return { panel: next, memory: { index, prevCursor: p.cursor, wasActive: opts.wasActive, deferredClear } };
}

export interface ClickPlace {
  /** The panel shows an archive, a virtual folder or a remote folder. */
  special: boolean;
  renaming: boolean;
}

/** A plain click: the deferred clear, and whether a slow second click starts renaming. */
export function clickRow(
  p: PanelState, rows: readonly Row[], memory: PressMemory, place: ClickPlace,
): { panel: PanelState; startRename: boolean } {
  const panel = memory.deferredClear ? selectNone(p) : p;
  const row = rows[memory.index];
  const startRename = !!row && !row.isUp && !place.special && !place.renaming && memory.wasActive &&
    memory.prevCursor === memory.index;
  return { panel, startRename };
}

// ---- quick search -----------------------------------------------------------------

/** The first visible non-parent row starting with `query`, case-insensitive; -1 when none. */
export function quickSearchIndex(rows: readonly Row[], query: string): number {
  const q = query.toLowerCase();
  if (q === '') return -1;
  return rows.findIndex((r) => !r.isUp && r.name.toLowerCase().startsWith(q));
}

/** Filter text: only the rows whose names contain it; the cursor goes to the first non-parent row. */
export function setFilter(p: PanelState, text: string, rowsAfter: (p: PanelState) => readonly Row[]): PanelState {
  const next = { ...p, filter: text };
  const rows = rowsAfter(next);
  const first = rows.findIndex((r) => !r.isUp);
  return { ...next, cursor: first < 0 ? 0 : first };
}
