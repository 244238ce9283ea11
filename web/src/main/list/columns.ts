// Columns of the details view and their presets.
import { tx } from '../stopgap/text';

export type BuiltinColumn = 'name' | 'ext' | 'size' | 'date';

export interface ContentColumnDef {
  id: string;
  label: string;
  width: number;
  pluginPath: string;
  fieldIndex: number;
  unitIndex: number;
  [k: string]: unknown;
}

export type Column =
  | { kind: 'builtin'; builtin: BuiltinColumn; label: string; width: number }
  | { kind: 'wdx'; col: ContentColumnDef };

export interface ColumnPreset {
  id: string;
  name: string;
  columns: Column[];
  locked: boolean;
}

export const DEFAULT_WIDTHS: Record<BuiltinColumn, number> = { name: 200, ext: 52, size: 86, date: 118 };

export function builtinLabel(b: BuiltinColumn): string {
  switch (b) {
    case 'name':
      return tx('이름', 'Name');
    case 'ext':
      return tx('확장자', 'Ext');
    case 'size':
      return tx('크기', 'Size');
    case 'date':
      return tx('수정일', 'Modified');
  }
}

export function builtinColumns(): Column[] {
  return (['name', 'ext', 'size', 'date'] as BuiltinColumn[]).map((b) => ({
    kind: 'builtin',
    builtin: b,
    label: builtinLabel(b),
    width: DEFAULT_WIDTHS[b],
  }));
}

export function defaultPreset(customColumns: unknown = []): ColumnPreset {
  const extra = Array.isArray(customColumns)
    ? customColumns.filter(isContentColumn).map((col): Column => ({ kind: 'wdx', col }))
    : [];
  return { id: 'default', name: tx('기본', 'Default'), columns: [...builtinColumns(), ...extra], locked: true };
}

function isContentColumn(v: unknown): v is ContentColumnDef {
  const c = v as ContentColumnDef | null;
  return !!c && typeof c.id === 'string' && typeof c.pluginPath === 'string';
}

function isColumn(v: unknown): v is Column {
  const c = v as Column | null;
  if (!c) return false;
  if (c.kind === 'builtin') return ['name', 'ext', 'size', 'date'].includes(c.builtin);
  return c.kind === 'wdx' && isContentColumn(c.col);
}

export function parsePresets(raw: unknown, customColumns: unknown): ColumnPreset[] {
  const list = Array.isArray(raw)
    ? raw
        .filter((p) => p && typeof p.id === 'string' && Array.isArray(p.columns))
        .map((p) => ({ ...p, columns: (p.columns as unknown[]).filter(isColumn) }) as ColumnPreset)
    : [];
  return list.length > 0 ? list : [defaultPreset(customColumns)];
}

/** The preset with this id, else the first one. */
export function resolvePreset(presets: ColumnPreset[], id: string): ColumnPreset {
  return presets.find((p) => p.id === id) ?? presets[0] ?? defaultPreset();
}

export function columnKey(c: Column): string {
  return c.kind === 'builtin' ? `b:${c.builtin}` : `w:${c.col.id}`;
}

export function columnWidth(c: Column): number {
  return c.kind === 'builtin' ? c.width : c.col.width;
}

export function columnLabel(c: Column): string {
  return c.kind === 'builtin' ? builtinLabel(c.builtin) : c.col.label;
}

/** The preset list with one column's width changed. */
export function withColumnWidth(presets: ColumnPreset[], presetId: string, key: string, width: number): ColumnPreset[] {
  return presets.map((p) =>
    p.id !== presetId
      ? p
      : {
          ...p,
          columns: p.columns.map((c) =>
            columnKey(c) !== key ? c : c.kind === 'builtin' ? { ...c, width } : { ...c, col: { ...c.col, width } },
          ),
        },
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
