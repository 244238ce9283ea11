import { useEffect } from 'react';
import type { GridInfo } from './geometry';
import type { Row } from '../types';

/** What every list view gets from its panel. */
export interface ListProps {
  side: 0 | 1;
  rows: Row[];
  cursor: number;
  selected: Set<string>;
  active: boolean;
  onCursor(index: number): void;
  onOpen(index: number): void;
  onGrid(info: GridInfo): void;
  onContextMenu?(index: number, x: number, y: number): void;
  /** Version-control letter by row name. */
  git?: Map<string, string>;
  /** Rows carry their full path as a tooltip (virtual folders, search results). */
  pathTips?: boolean;
}

/** Tells the panel the list's grid steps whenever they change; nothing while the list has no height. */
export function useGridReport(onGrid: (info: GridInfo) => void, info: GridInfo | null): void {
  useEffect(() => {
    if (info) onGrid(info);
  }, [info?.cross, info?.page, onGrid]);
}

/** Mouse handlers of a list's scrolling element: rows are found from the event target. */
export function rowMouseHandlers(p: ListProps) {
  const at = (e: { target: EventTarget | null }): number => {
    const el = (e.target as HTMLElement | null)?.closest?.('[data-index]');
    return el ? Number(el.getAttribute('data-index')) : -1;
  };
  return {
    onMouseDown(e: React.MouseEvent) {
      const i = at(e);
      if (i >= 0) p.onCursor(i);
    },
    onDoubleClick(e: React.MouseEvent) {
      const i = at(e);
      if (i >= 0) p.onOpen(i);
    },
    onContextMenu(e: React.MouseEvent) {
      const i = at(e);
      if (i >= 0 && p.onContextMenu) {
        e.preventDefault();
        p.onContextMenu(i, e.clientX, e.clientY);
      }
    },
  };
}

/** Lower-cased selection test, as rows are matched without regard to case. */
export function isSelected(selected: Set<string>, row: Row): boolean {
  return !row.isUp && selected.has(row.name);
}
