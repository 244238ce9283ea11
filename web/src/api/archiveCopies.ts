// Files extracted from a ZIP archive so that a viewer can show them. A save
// of such a copy, in any window, puts it back into its archive (as editing
// with F4 does), so that no view says "Saved" while the archive is unchanged;
// when that fails, the save fails with the reason.
import { shownErrorText } from '../i18n/backendText';
import { t } from '../i18n/lang';
import { KEYS } from '../settings/stored';
import { getJson, isPlainObject, setJson } from '../settings/storage';
import { call } from './call';

export interface ArchiveCopy {
  /** The archive's local path. */
  archive: string;
  /** The entry's archive path ('/' between names). */
  entry: string;
  /** A format whose entries cannot be replaced (packer plug-ins). */
  readOnly?: boolean;
}

/** Copies remembered at most; the oldest are forgotten first. */
const MAX_COPIES = 64;

function readCopies(): [string, ArchiveCopy][] {
  const v = getJson(KEYS.archiveCopies);
  if (!Array.isArray(v)) return [];
  return v.filter((item): item is [string, ArchiveCopy] => Array.isArray(item) && typeof item[0] === 'string' &&
    isPlainObject(item[1]) && typeof item[1].archive === 'string' && typeof item[1].entry === 'string');
}

/** Remembers that the file `copy` holds an entry of an archive. */
export function rememberArchiveCopy(copy: string, origin: ArchiveCopy): void {
  const copies = readCopies().filter(([path]) => path !== copy);
  copies.push([copy, origin]);
  setJson(KEYS.archiveCopies, copies.slice(-MAX_COPIES));
}

export function archiveCopyOf(path: string): ArchiveCopy | null {
  return readCopies().find(([copy]) => copy === path)?.[1] ?? null;
}

const folderOf = (entry: string) => (entry.includes('/') ? entry.slice(0, entry.lastIndexOf('/')) : '');

/** Waits for a save of `path`; a copy of an archive entry then goes back into its archive. */
export async function putBackAfterSave<T>(path: string, written: Promise<T>): Promise<T> {
  const result = await written;
  const origin = archiveCopyOf(path);
  if (!origin) return result;
  try {
    if (origin.readOnly) throw t('이 압축 형식은 안의 내용을 고칠 수 없습니다 (ZIP만 지원)', 'This archive format is read-only inside (ZIP only)');
    await call('zip_add', { archivePath: origin.archive, sources: [path], inner: folderOf(origin.entry), replace: true });
  } catch (e) {
    const reason = shownErrorText(e);
    throw t('사본은 저장했지만 압축에 반영하지 못했습니다: {reason}', 'Saved the copy, but could not put it back into the archive: {reason}', { reason });
  }
  return result;
}
