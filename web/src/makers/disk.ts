// The thumbnail disk cache as the in-page makers use it: pictures they render
// are stored by the back end under a key (`pdf:`, `psd:`, `psdfull:`, `vid:`,
// `mdl:` and the tile key) and found again after a restart. Both steps do
// nothing while the disk cache setting is off, and never fail.
import { api } from '../api/api';
import { thumbCache } from '../caches/thumbs';
import { fileUrl } from '../shell';

export interface Stored { src: string; meta: string | null }

export function diskOn(): boolean {
  return thumbCache.diskThumbsOn();
}

export async function diskFind(key: string): Promise<Stored | null> {
  if (!diskOn()) return null;
  try {
    const found = await api.thumbFind(key) as { src?: string; meta?: string | null } | null;
    return found?.src ? { src: fileUrl(found.src), meta: found.meta ?? null } : null;
  } catch {
    return null;
  }
}

export async function diskPut(key: string, dataUrl: string, meta: string | null): Promise<void> {
  if (!diskOn()) return;
  await api.thumbPut(key, dataUrl, meta).catch(() => undefined);
}

/** The tile key of a file version: its path, a colon and its modification time. */
export function tileKey(path: string, mtime: number): string {
  return `${path}:${mtime}`;
}
