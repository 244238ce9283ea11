// What a panel shows of its rows: the cursor, the selection, the sort, the
// view mode and the thumbnail size, with the folder memories of the last two.
import type { Settings } from '../../settings/settings';
import { KEYS, readFolderViewMode, writeFolderViewMode } from '../../settings/stored';
import { setJson } from '../../settings/storage';
import { THUMB_CLASS_PX, clampThumbSize, getFolderThumbSize, setFolderThumbSize } from '../../settings/thumbsizes';
import { boardMayLeave } from '../panel/canvasActions';
import { indexOfName } from '../panel/panelState';
import { nextSort } from '../list/sort';
import { nextViewMode } from '../list/viewMemory';
import { setAt } from '../services/store';
import type { Side, SortKey, ViewMode } from '../types';
import type { Core } from './core';
import { panelCan } from '../places';

const defaultThumbSize = (s: Settings) => THUMB_CLASS_PX[s.thumbSize] ?? THUMB_CLASS_PX.m;

export function createViewState(c: Core) {
  const { d, panel, rowsOf, updatePanel } = c;

  function applyFolderThumbSize(side: Side, path: string) {
    const size = getFolderThumbSize(path) ?? defaultThumbSize(d.settings());
    setAt(d.thumbSizes, side, () => size);
  }

  /** A folder's remembered view mode and thumbnail size, when it has them. */
  function applyFolderMemories(side: Side, path: string) {
    const mode = readFolderViewMode(path);
    if (mode) setAt(d.viewModes, side, () => mode);
    applyFolderThumbSize(side, path);
  }

  function setCursor(side: Side, index: number) {
    updatePanel(side, (p) => (p.cursor === index ? p : { ...p, cursor: Math.max(0, index) }));
  }

  function toggleSelected(side: Side, name: string) {
    updatePanel(side, (p) => {
      const selected = new Set(p.selected);
      if (selected.has(name)) selected.delete(name);
      else selected.add(name);
      return { ...p, selected };
    });
  }

  function sortBy(side: Side, key: SortKey) {
    const p = panel(side);
    const curName = rowsOf(side)[p.cursor]?.name;
    const next = nextSort(p.sortKey, p.sortAsc, key);
    setJson(KEYS.sortPref, next);
    updatePanel(side, (q) => ({ ...q, sortKey: next.key, sortAsc: next.asc }));
    const at = indexOfName(rowsOf(side), curName);
    if (at >= 0) setCursor(side, at);
  }

  /** Another view mode; leaving the board asks first while a live card holds unsaved edits. */
  function setViewMode(side: Side, mode: ViewMode) {
    if (d.viewModes.get()[side] !== mode && !boardMayLeave(side)) return;
    setAt(d.viewModes, side, () => mode);
    setJson(KEYS.viewModePanels, d.viewModes.get());
    const p = panel(side);
    if (panelCan(p, 'listing') && p.cwd !== '') writeFolderViewMode(p.cwd, mode);
  }

  function cycleViewMode(side: Side) {
    setViewMode(side, nextViewMode(d.viewModes.get()[side]));
  }

  function setThumbSize(side: Side, size: number) {
    const s = clampThumbSize(size);
    setAt(d.thumbSizes, side, () => s);
    const p = panel(side);
    if (panelCan(p, 'listing') && p.cwd !== '') setFolderThumbSize(p.cwd, s);
  }

  return {
    applyFolderMemories,
    setCursor,
    toggleSelected,
    sortBy,
    setViewMode,
    cycleViewMode,
    setThumbSize,
    /** The default thumbnail size changed: both panels take it unless their folder remembers one. */
    reapplyThumbSizes: () => ([0, 1] as const).forEach((side) => applyFolderThumbSize(side, panel(side).cwd)),
  };
}

export type ViewState = ReturnType<typeof createViewState>;
