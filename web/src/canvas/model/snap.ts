// Snapping of a moved item: its left, centre and right (top, middle, bottom)
// lines meet the same lines of still items within 6 screen pixels; an axis
// without a guide rounds to the grid step.
import { type Box, SNAP_DISTANCE_PX } from './types';

export interface SnapResult {
  /** The item's position after snapping. */
  x: number;
  y: number;
  /** The guide lines that caught it, in board pixels, for drawing. */
  guideX?: number;
  guideY?: number;
}

/** The three lines of a box along one axis. */
function lines(start: number, size: number): number[] {
  return [start, start + size / 2, start + size];
}

/**
 * Snap `moving` (at its tentative position) against `still` (cards, then
 * groups, then notes: ties keep the first found). `scale` turns the 6 screen
 * pixels into board pixels; `step` 0 turns the grid off.
 */
export function snapPosition(moving: Box, still: readonly Box[], scale: number, step: number): SnapResult {
  const reach = SNAP_DISTANCE_PX / scale;
  const gx = snapAxis(lines(moving.x, moving.w), still.flatMap((b) => lines(b.x, b.w)), reach);
  const gy = snapAxis(lines(moving.y, moving.h), still.flatMap((b) => lines(b.y, b.h)), reach);
  const toGrid = (v: number) => (step > 0 ? Math.round(v / step) * step : v);
  const out: SnapResult = { x: gx ? moving.x + gx.shift : toGrid(moving.x), y: gy ? moving.y + gy.shift : toGrid(moving.y) };
  if (gx) out.guideX = gx.guide;
  if (gy) out.guideY = gy.guide;
  return out;
}

function snapAxis(own: number[], guides: number[], reach: number): { shift: number; guide: number } | null {
  let best: { shift: number; guide: number; dist: number } | null = null;
  for (const g of guides) {
    for (const line of own) {
      const dist = Math.abs(g - line);
      if (dist < reach && (!best || dist < best.dist)) best = { shift: g - line, guide: g, dist };
    }
  }
  return best && { shift: best.shift, guide: best.guide };
}

/** The grid step setting: 8 by default, 0 (off) or more. */
export function snapStepOf(v: string | undefined): number {
  const n = Number(v);
  return v !== undefined && v !== '' && Number.isFinite(n) && n >= 0 ? n : 8;
}

/** The pack gap setting: 16 when missing or not a number. */
export function packGapOf(v: string | undefined): number {
  const n = Number(v);
  return v !== undefined && v !== '' && Number.isFinite(n) ? Math.max(0, n) : 16;
}
