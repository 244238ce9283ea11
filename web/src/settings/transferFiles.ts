// Settings export and import through the native file dialogs.

import { api } from '../api/api';
import { dialogs } from '../api/desktop';
import { t, tp } from '../i18n/lang';
import { SETTINGS_EXPORT_FILE, TEXTS } from '../i18n/texts';
import { exportSettings, importSettings, IMPORT_MAX_BYTES, type ImportResult } from './transfer';

const filters = () => [{ name: tp(TEXTS.settingsFileFilter), extensions: ['json'] }];

/** Answers the written path, or null when the user cancelled. */
export async function exportSettingsToFile(): Promise<string | null> {
  const path = await dialogs.save({ title: tp(TEXTS.exportSettings), defaultPath: SETTINGS_EXPORT_FILE, filters: filters() });
  if (!path) return null;
  await api.writeTextFile(path, exportSettings());
  return path;
}

/** Answers null when the user cancelled; the caller reloads the page after a success. */
export async function importSettingsFromFile(): Promise<ImportResult | null> {
  const path = await dialogs.open({ title: tp(TEXTS.importSettings), filters: filters() });
  if (!path) return null;
  const preview = await api.readTextPreview(path, IMPORT_MAX_BYTES);
  if (preview.truncated) return { ok: false, error: t('설정 파일이 너무 큽니다', 'The settings file is too large') };
  return importSettings(preview.text);
}
