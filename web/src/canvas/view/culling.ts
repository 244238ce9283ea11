// What of the board is drawn, and in how much detail: cards far outside the
// view are left out, cards near it load their pictures, and a card's size on
// screen decides what it shows.
import type { Box, Viewport } from '../model/types';

/** Cards wholly outside the view widened by this many screen pixels are not drawn. */
export const DRAW_MARGIN = 600;
/** Cards within this many screen pixels of the view load pictures and live previews. */
export const NEAR_MARGIN = 200;

export interface ViewSize { w: number; h: number }

/** Whether the board box lies (partly) inside the view widened by `margin` screen pixels. */
export function inView(b: Box, v: Viewport, size: ViewSize, margin: number): boolean {
  const left = v.ox + b.x * v.scale;
  const top = v.oy + b.y * v.scale;
  const right = left + b.w * v.scale;
  const bottom = top + b.h * v.scale;
  return right >= -margin && bottom >= -margin && left <= size.w + margin && top <= size.h + margin;
}

/**
 * Detail by on-screen width: 0 an empty box (under 8 px), 1 icon and name,
 * 2 ports and buttons (from 24 px), 3 media, 3D and folder contents (from
 * 48 px), 4 the full picture of an image (above 480 px).
 */
export type Detail = 0 | 1 | 2 | 3 | 4;

export function detailOf(screenWidth: number): Detail {
  if (screenWidth < 8) return 0;
  if (screenWidth < 24) return 1;
  if (screenWidth < 48) return 2;
  if (screenWidth <= 480) return 3;
  return 4;
}
