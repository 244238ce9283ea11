// The board's view: a scale and the screen offset of the board origin. Pure
// maths for zooming around a point, fitting a box and mapping pointer
// positions into board coordinates.
import type { Box, Viewport } from '../model/types';

export const ZOOM_LIMITS = { min: 0.05, max: 8 } as const;
export const WHEEL_STEP = 1.1;
export const BUTTON_STEP = 1.25;
/** The share of the view a fitted board fills. */
export const FIT_SHARE = 0.95;

export const HOME_VIEW: Viewport = { scale: 1, ox: 0, oy: 0 };

export const clampScale = (s: number) => Math.min(ZOOM_LIMITS.max, Math.max(ZOOM_LIMITS.min, s));

/** Zooms by `factor` (clamped to the zoom range) keeping the screen point (px, py) over the same board point. */
export function zoomAround(v: Viewport, factor: number, px: number, py: number): Viewport {
  const scale = clampScale(v.scale * factor);
  const k = scale / v.scale;
  return { scale, ox: px - (px - v.ox) * k, oy: py - (py - v.oy) * k };
}

/** The view that shows `box` centred at 95 % of the smaller ratio (no clamp); null for an empty box. */
export function fitView(box: Box | null, viewW: number, viewH: number): Viewport | null {
  if (!box || viewW <= 0 || viewH <= 0) return null;
  const scale = FIT_SHARE * Math.min(viewW / Math.max(box.w, 1), viewH / Math.max(box.h, 1));
  return { scale, ox: viewW / 2 - (box.x + box.w / 2) * scale, oy: viewH / 2 - (box.y + box.h / 2) * scale };
}

/** The box around all of `boxes`, or null when there are none. */
export function boundsOf(boxes: Iterable<Box>): Box | null {
  let l = Infinity, t = Infinity, r = -Infinity, b = -Infinity;
  for (const x of boxes) {
    l = Math.min(l, x.x);
    t = Math.min(t, x.y);
    r = Math.max(r, x.x + x.w);
    b = Math.max(b, x.y + x.h);
  }
  return l === Infinity ? null : { x: l, y: t, w: r - l, h: b - t };
}

/** A screen point (relative to the board's element, in layout pixels) as a board point. */
export function toBoard(v: Viewport, sx: number, sy: number): { x: number; y: number } {
  return { x: (sx - v.ox) / v.scale, y: (sy - v.oy) / v.scale };
}

/**
 * The CSS transform of the scene. While the view moves, a 3D translation
 * keeps the scene on a layer of its own (measured about a third cheaper per
 * frame with 2,000 cards); at rest the plain form draws it sharp at its scale.
 */
export const sceneTransform = (v: Viewport, moving = false) =>
  moving ? `translate3d(${v.ox}px, ${v.oy}px, 0) scale(${v.scale})` : `translate(${v.ox}px, ${v.oy}px) scale(${v.scale})`;

/** A stored view is used only when its three values are numbers (and the scale positive). */
export function usableView(v: Viewport | undefined): Viewport | null {
  if (!v) return null;
  const ok = [v.scale, v.ox, v.oy].every((n) => typeof n === 'number' && Number.isFinite(n)) && v.scale > 0;
  return ok ? { scale: v.scale, ox: v.ox, oy: v.oy } : null;
}
