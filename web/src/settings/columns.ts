// Column presets of the detail list and the per-panel choice of preset.

import { newTimedId } from '../api/ids';
import { t, type TextPair } from '../i18n/lang';
import { getJson, setJson } from './storage';

export type BuiltinColumnName = 'name' | 'ext' | 'size' | 'date';

export interface CustomColumn {
  id: string;
  width: number;
  [key: string]: unknown;
}

export type Column =
  | { kind: 'builtin'; builtin: BuiltinColumnName; label: string; width: number }
  | { kind: 'wdx'; col: CustomColumn };

export interface ColumnPreset {
  id: string;
  name: string;
  columns: Column[];
  locked: boolean;
}

export const BUILTIN_COLUMNS: Record<BuiltinColumnName, { width: number; label: TextPair }> = {
  name: { width: 200, label: ['이름', 'Name'] },
  ext: { width: 52, label: ['확장자', 'Ext'] },
  size: { width: 86, label: ['크기', 'Size'] },
  date: { width: 118, label: ['수정일', 'Modified'] },
};

const BUILTIN_ORDER: BuiltinColumnName[] = ['name', 'ext', 'size', 'date'];

export function columnKey(c: Column): string {
  return c.kind === 'builtin' ? `b:${c.builtin}` : `w:${c.col.id}`;
}

function builtinColumn(name: BuiltinColumnName): Column {
  const b = BUILTIN_COLUMNS[name];
  return { kind: 'builtin', builtin: name, label: t(b.label[0], b.label[1]), width: b.width };
}

export function defaultPresets(customColumns: CustomColumn[]): ColumnPreset[] {
  return [{
    id: 'default',
    name: t('기본', 'Default'),
    columns: [...BUILTIN_ORDER.map(builtinColumn), ...customColumns.map((col): Column => ({ kind: 'wdx', col }))],
    locked: true,
  }];
}

/** The preset with the id, else the first one, else a fresh default. */
export function findPreset(presets: ColumnPreset[], id: string): ColumnPreset {
  return presets.find((p) => p.id === id) ?? presets[0] ?? defaultPresets([])[0];
}

/** The preset after the one in use, round; null with fewer than two presets. */
export function nextPresetId(presets: ColumnPreset[], id: string): string | null {
  if (presets.length < 2) return null;
  const at = presets.findIndex((p) => p.id === id);
  return presets[(at + 1) % presets.length].id;
}

export function newPresetId(now = Date.now()): string {
  return newTimedId('p', now);
}

export function withColumnWidth(c: Column, width: number): Column {
  return c.kind === 'builtin' ? { ...c, width } : { ...c, col: { ...c.col, width } };
}

/** Width a column returns to on reset; plug-in columns have none. */
export function resetWidth(c: Column): number | null {
  return c.kind === 'builtin' ? BUILTIN_COLUMNS[c.builtin].width : null;
}

const PANEL_PRESETS_KEY = 'vq-colpreset-panels';

export function loadPanelPresetIds(): [string, string] {
  const v = getJson(PANEL_PRESETS_KEY);
  const pick = (x: unknown) => (typeof x === 'string' && x ? x : 'default');
  return Array.isArray(v) ? [pick(v[0]), pick(v[1])] : ['default', 'default'];
}

export function savePanelPresetIds(ids: [string, string]): void {
  setJson(PANEL_PRESETS_KEY, ids);
}
