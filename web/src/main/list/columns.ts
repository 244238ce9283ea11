// What the details view adds to the shared column presets: labels as shown,
// width changes inside the preset list, and the drag rule of the grips.
import { t } from '../../i18n/lang';
import { BUILTIN_COLUMNS, type Column, type ColumnPreset, columnKey, withColumnWidth } from '../../settings/columns';

export function columnLabel(c: Column): string {
  if (c.kind === 'builtin') return t(...BUILTIN_COLUMNS[c.builtin].label);
  return typeof c.col.label === 'string' ? c.col.label : c.col.id;
}

export function columnWidth(c: Column): number {
  return c.kind === 'builtin' ? c.width : c.col.width;
}

/** The preset list with one column of one preset at a new width. */
export function withPresetColumnWidth(presets: ColumnPreset[], presetId: string, key: string, width: number): ColumnPreset[] {
  return presets.map((p) =>
    p.id !== presetId ? p : { ...p, columns: p.columns.map((c) => (columnKey(c) === key ? withColumnWidth(c, width) : c)) },
  );
}

/** Width while dragging a grip: never below the minimum. */
export function dragWidth(start: number, dx: number, direction: 1 | -1, minimum: number): number {
  return Math.max(minimum, Math.round(start + dx * direction));
}

export function minColumnWidth(setting: string): number {
  const n = Number(setting);
  return Number.isFinite(n) && n > 0 ? n : 24;
}
