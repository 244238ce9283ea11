// Pictures of paint documents for tiles and the paint view: the preview a
// paint document keeps (read by the back end), else the composite
// rendered in the page, one document at a time, stored in the disk cache.
import { api } from '../api/api';
import { kindOfName } from '../fileKinds';
import { baseName } from '../paths';
import { fileUrl } from '../shell';
import { diskFind, diskPut } from './disk';
import { KeyedMemo, Slots, nextFrame } from './memo';

export interface PaintPicture { src: string; label: string; w: number; h: number }

export const PSD_THUMB_MAX = 512;
export const PSD_FULL_MAX = 2560;
export const PSD_RENDER_LIMIT = 134_217_728;

/** A tile switches to the full view when shown this many times wider than its thumbnail's pixels. */
export const PSD_FULL_PAST = 1.15;

/**
 * The pixel width of a tile's picture: as the loaded picture reports it, else
 * the document's width fitted into 512 pixels on its longer side. `w` and `h`
 * of a picture are the document's size, which the thumbnail rarely has.
 */
export function psdThumbPixelWidth(thumb: { w: number; h: number }, loadedWidth = 0): number {
  if (loadedWidth > 0) return loadedWidth;
  if (!(thumb.w > 0)) return PSD_THUMB_MAX;
  return Math.round(thumb.w * Math.min(1, PSD_THUMB_MAX / Math.max(thumb.w, thumb.h || 0)));
}

/** The tile is shown (on-screen pixels) well past its thumbnail's own pixels: take the full view. */
export function psdWantsFull(shownWidth: number, thumbPixelWidth: number): boolean {
  return shownWidth > PSD_FULL_PAST * thumbPixelWidth;
}

const thumbs = new KeyedMemo<PaintPicture | null>();
const fulls = new KeyedMemo<PaintPicture | null>(8);
const oneAtATime = new Slots(1);

/** Documents whose only picture is the preview they keep (the page renders no composite of them). */
const storedOnly = (path: string) => kindOfName(baseName(path))?.paint === 'stored';
const sized = (src: string, w: number, h: number): PaintPicture => ({ src, w, h, label: `${w}×${h}` });

async function storedPreview(path: string, mtime: number, size: number): Promise<PaintPicture | null> {
  const a = await api.psdThumb(path, mtime, size).catch(() => null);
  return a?.src ? sized(fileUrl(a.src), a.w ?? 0, a.h ?? 0) : null;
}

async function render(path: string, max: number, full: boolean) {
  return oneAtATime.run(async () => {
    const res = await fetch(fileUrl(path));
    if (!res.ok) throw new Error(`HTTP ${res.status}`);
    const bytes = await res.arrayBuffer();
    await nextFrame();
    const { NoComposite, renderComposite } = await import('../render/psdComposite');
    try {
      return renderComposite(bytes, max, full);
    } catch (e) {
      if (e instanceof NoComposite) return null;
      throw e;
    }
  });
}

export function cachedPsdThumb(key: string): PaintPicture | null | undefined {
  return thumbs.peek(key);
}

/** A tile's picture of a paint document: stored preview, disk cache, else rendered (not over 128 MiB). */
export function renderPsdThumb(path: string, key: string, mtime: number, size: number): Promise<PaintPicture | null> {
  return thumbs.get(key, async () => {
    const stored = await storedPreview(path, mtime, size);
    if (stored) return stored;
    if (storedOnly(path)) return null;
    const disk = await diskFind(`psd:${key}`);
    if (disk) {
      const [w, h] = (disk.meta ?? '').split('×').map(Number);
      return { src: disk.src, label: disk.meta ?? '', w: w || 0, h: h || 0 };
    }
    if (size > PSD_RENDER_LIMIT) return null;
    const r = await render(path, PSD_THUMB_MAX, false);
    if (!r) return null;
    const label = `${r.w}×${r.h}`;
    await diskPut(`psd:${key}`, r.dataUrl, label);
    return { src: r.dataUrl, label, w: r.w, h: r.h };
  }, null);
}

export function cachedPsdFull(key: string): PaintPicture | null | undefined {
  return fulls.peek(key);
}

/** The paint view's picture: the stored preview of a document that has only that; else the disk cache, else the composite up to 2,560 pixels. */
export function renderPsdFull(path: string, key: string, size: number, mtime: number): Promise<PaintPicture | null> {
  return fulls.get(key, async () => {
    if (storedOnly(path)) return storedPreview(path, mtime, size);
    const disk = await diskFind(`psdfull:${key}`);
    const [w, h] = (disk?.meta ?? '').split(' ').map(Number);
    if (disk && w > 0) return sized(disk.src, w, h || 0);
    if (size > PSD_RENDER_LIMIT) return null;
    const r = await render(path, PSD_FULL_MAX, true);
    if (!r) return null;
    await diskPut(`psdfull:${key}`, r.dataUrl, `${r.w} ${r.h}`);
    return sized(r.dataUrl, r.w, r.h);
  });
}
