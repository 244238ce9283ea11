// The plain glyph of a row where no picture stands for it.
import type { Row } from '../main/types';

export function iconOf(row: Row): string {
  if (row.isUp) return '⤴';
  return row.isDir ? '📁' : '📄';
}
