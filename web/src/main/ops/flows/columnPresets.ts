// The column-preset manager's changes as pure functions over the preset list:
// new, duplicate, rename and delete presets; add, remove, reorder and edit
// columns, built-in ones and content columns of WDX plug-in fields.
import type { PluginDef } from '../../../api/records';
import { t } from '../../../i18n/lang';
import {
  BUILTIN_COLUMNS, type BuiltinColumnName, type Column, type ColumnPreset, columnKey, newPresetId,
} from '../../../settings/columns';

export type WdxFieldDef = NonNullable<PluginDef['fields']>[number];

export const BUILTIN_NAMES: BuiltinColumnName[] = ['name', 'ext', 'size', 'date'];
export const CONTENT_WIDTH = 110;

/** A field type's label. */
export function fieldTypeLabel(ftype: number): string {
  switch (ftype) {
    case 1: case 2: return t('정수', 'integer');
    case 3: return t('실수', 'number');
    case 4: return t('날짜', 'date');
    case 5: return t('시간', 'time');
    case 6: return t('예/아니오', 'yes/no');
    case 7: return t('선택', 'choice');
    case 10: return t('날짜·시간', 'date·time');
    default: return t('문자열', 'text');
  }
}

/** A field's units: its text split at "|", empty parts dropped. */
export function fieldUnits(units: string): string[] {
  return units.split('|').filter((u) => u !== '');
}

export function builtinColumn(name: BuiltinColumnName): Column {
  const b = BUILTIN_COLUMNS[name];
  return { kind: 'builtin', builtin: name, label: t(...b.label), width: b.width };
}

export function contentColumn(plugin: Pick<PluginDef, 'id' | 'path'>, field: WdxFieldDef, unitIndex = 0): Column {
  const units = fieldUnits(field.units);
  const label = units.length > 1 ? `${field.name} (${units[unitIndex] ?? units[0]})` : field.name;
  return {
    kind: 'wdx',
    col: {
      id: `${plugin.id}:${field.index}:${unitIndex}`, pluginId: plugin.id, pluginPath: plugin.path,
      fieldIndex: field.index, unitIndex, label, width: CONTENT_WIDTH,
    },
  };
}

/** The same built-in name or the same content id. */
export function hasColumn(preset: ColumnPreset, c: Column): boolean {
  return preset.columns.some((x) => columnKey(x) === columnKey(c));
}

const mapPreset = (list: ColumnPreset[], id: string, f: (p: ColumnPreset) => ColumnPreset) => list.map((p) => (p.id === id ? f(p) : p));

/** Appends a column; null when the preset has it already. */
export function withColumnAdded(list: ColumnPreset[], presetId: string, c: Column): ColumnPreset[] | null {
  const preset = list.find((p) => p.id === presetId);
  if (!preset || hasColumn(preset, c)) return null;
  return mapPreset(list, presetId, (p) => ({ ...p, columns: [...p.columns, c] }));
}

export function withColumnRemoved(list: ColumnPreset[], presetId: string, index: number): ColumnPreset[] {
  return mapPreset(list, presetId, (p) => ({ ...p, columns: p.columns.filter((_, i) => i !== index) }));
}

/** Moves the column at `from` to the place of the column at `to`. */
export function withColumnMoved(list: ColumnPreset[], presetId: string, from: number, to: number): ColumnPreset[] {
  return mapPreset(list, presetId, (p) => {
    const columns = [...p.columns];
    const [moved] = columns.splice(from, 1);
    if (moved) columns.splice(to, 0, moved);
    return { ...p, columns };
  });
}

export function withColumnChanged(list: ColumnPreset[], presetId: string, index: number, c: Column): ColumnPreset[] {
  return mapPreset(list, presetId, (p) => ({ ...p, columns: p.columns.map((x, i) => (i === index ? c : x)) }));
}

/** A width typed in the manager: 50 to 400; empty or 0 means the content default. */
export function typedWidth(text: string): number {
  const n = Math.round(Number(text));
  if (!Number.isFinite(n) || n === 0) return CONTENT_WIDTH;
  return Math.min(400, Math.max(50, n));
}

export function newPreset(): ColumnPreset {
  return { id: newPresetId(), name: t('새 프리셋', 'New preset'), columns: BUILTIN_NAMES.map(builtinColumn), locked: false };
}

export function duplicatePreset(p: ColumnPreset): ColumnPreset {
  return { id: newPresetId(), name: `${p.name} ${t('복사', 'copy')}`, columns: p.columns.map((c) => structuredClone(c)), locked: false };
}

/** Whether the preset may be deleted: not a locked one, not the last one. */
export const deletable = (list: ColumnPreset[], p: ColumnPreset) => !p.locked && list.length > 1;
