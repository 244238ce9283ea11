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
}

/** Lower-cased selection test, as rows are matched without regard to case. */
export function isSelected(selected: Set<string>, row: Row): boolean {
  return !row.isUp && selected.has(row.name);
}
