// Pictures of 3D models for tiles: the preview a SketchUp or Blender file
// keeps, else the disk cache, else a render in the page (one at a time for
// the whole page). Blender files are never rendered here.
import { api } from '../api/api';
import { settingsStore } from '../settings/store';
import { fileUrl } from '../shell';
import { lightShown } from '../theme/shown';
import { diskFind, diskPut } from './disk';
import { KeyedMemo, Slots } from './memo';

export const MODEL_RENDER_LIMIT = 40 * 1024 * 1024;

const memo = new KeyedMemo<string | null>();
const oneAtATime = new Slots(1);

export function cachedModelThumb(key: string): string | null | undefined {
  return memo.peek(key);
}

async function storedPreview(path: string, ext: string): Promise<string | null | undefined> {
  if (ext === 'skp') {
    const src = await api.skpThumb(path).catch(() => null);
    return src ? fileUrl(src) : undefined;
  }
  if (ext === 'blend') {
    const src = await api.blendThumb(path).catch(() => null) as string | null;
    return src ? fileUrl(src) : null;
  }
  return undefined;
}

/** A picture URL of the model for the tile key `key`, or null. */
export function renderModelThumb(path: string, ext: string, key: string, size: number): Promise<string | null> {
  const kind = ext.toLowerCase();
  return memo.get(key, async () => {
    const stored = await storedPreview(path, kind);
    if (stored !== undefined) return stored;
    const diskKey = `mdl:${key}${kind === 'skp' ? '|skp3' : ''}`;
    const found = await diskFind(diskKey);
    if (found) return found.src;
    if (kind !== 'skp' && size > MODEL_RENDER_LIMIT) return null;
    const dataUrl = await oneAtATime.run(async () => {
      const { renderThumb } = await import('../render/model/thumb');
      return renderThumb(path, kind, !lightShown(), settingsStore.get().blenderPath ?? '');
    });
    if (dataUrl) await diskPut(diskKey, dataUrl, null);
    return dataUrl;
  }, null);
}
