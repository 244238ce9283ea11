// Export of every `vq-` key as one JSON file, and its import.

import { t } from '../i18n/lang';
import { isPlainObject, PREFIX } from './storage';

export interface ExportFile {
  app: 'brindlemoss';
  version: 1;
  exportedAt: string;
  data: Record<string, string>;
}

export function exportSettings(storage: Storage = localStorage, now = new Date()): string {
  const data: Record<string, string> = {};
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key === null || !key.startsWith(PREFIX)) continue;
    const value = storage.getItem(key);
    if (value !== null) data[key] = value;
  }
  const file: ExportFile = { app: 'brindlemoss', version: 1, exportedAt: now.toISOString(), data };
  return JSON.stringify(file, null, 2);
}

export type ImportResult = { ok: true; count: number } | { ok: false; error: string };

/** Writes the file's `vq-` string entries; other keys keep their values. */
export function importSettings(text: string, storage: Storage = localStorage): ImportResult {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = null;
  }
  if (!isPlainObject(parsed) || parsed.app !== 'brindlemoss' || !isPlainObject(parsed.data)) {
    return { ok: false, error: t('brindlemoss 설정 파일이 아닙니다', 'Not a brindlemoss settings file') };
  }
  let count = 0;
  for (const [key, value] of Object.entries(parsed.data)) {
    if (!key.startsWith(PREFIX) || typeof value !== 'string') continue;
    storage.setItem(key, value);
    count++;
  }
  if (count === 0) return { ok: false, error: t('가져올 항목이 없습니다', 'Nothing to import') };
  return { ok: true, count };
}

/** Largest settings file the import reads. */
export const IMPORT_MAX_BYTES = 4_194_304;
