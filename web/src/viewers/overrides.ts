// The user's extension → viewer overrides, cleaned once and replaced on change.

import { storedSetting } from '../settings/settings';
import { isPlainObject } from '../settings/storage';

export const OVERRIDE_KINDS = ['image', 'audio', 'video', 'pdf', 'text', 'code', 'markdown', 'csv'] as const;
export type OverrideKind = (typeof OVERRIDE_KINDS)[number];

let table: Map<string, OverrideKind> | null = null;

export function cleanOverrides(raw: unknown): Map<string, OverrideKind> {
  const out = new Map<string, OverrideKind>();
  if (!isPlainObject(raw)) return out;
  for (const [key, value] of Object.entries(raw)) {
    const ext = key.trim().toLowerCase().replace(/^\.+/, '');
    if (ext && (OVERRIDE_KINDS as readonly unknown[]).includes(value)) out.set(ext, value as OverrideKind);
  }
  return out;
}

export function setOverrides(raw: unknown): void {
  table = cleanOverrides(raw);
}

export function overrideFor(ext: string): OverrideKind | null {
  if (table === null) table = cleanOverrides(storedSetting('previewOverrides'));
  return table.get(ext) ?? null;
}
