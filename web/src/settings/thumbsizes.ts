// Thumbnail sizes: size classes, per-folder sizes and list thumbnails.

import type { ListThumbs, ThumbSizeClass } from './settings';
import { getFolderValue, setFolderValue } from './bounded';

export const THUMB_CLASS_PX: Record<ThumbSizeClass, number> = { s: 72, m: 104, l: 144, xl: 192 };
export const LIST_THUMB_PX: Record<ListThumbs, number> = { off: 0, s: 24, m: 32, l: 48 };
export const THUMB_MIN = 56;
export const THUMB_MAX = 320;
const THUMB_SIZES_KEY = 'vq-thumbsizes';

export function clampThumbSize(px: number): number {
  return Math.min(THUMB_MAX, Math.max(THUMB_MIN, Math.round(px)));
}

/** Row height of the detail and brief lists with list thumbnails of the class. */
export function listRowHeight(c: ListThumbs): number {
  return Math.max(26, LIST_THUMB_PX[c] + 6);
}

export function getFolderThumbSize(folder: string): number | null {
  const v = getFolderValue(THUMB_SIZES_KEY, folder);
  return typeof v === 'number' && Number.isFinite(v) ? clampThumbSize(v) : null;
}

export function setFolderThumbSize(folder: string, px: number): void {
  setFolderValue(THUMB_SIZES_KEY, folder, clampThumbSize(px));
}
