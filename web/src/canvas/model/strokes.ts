// Pen strokes: the filled outline drawn on screen and in the picture export,
// the pressure of a pointer, and finishing, moving and resizing a drawing.
import { type CanvasDrawing, type CanvasStroke, round2 } from './types';

/** A stroke while it is drawn: points in board coordinates. */
export type WorkingStroke = CanvasStroke;

const f = (v: number): string => String(round2(v));

/** Radius at a point: max(0.4, size × max(0.05, min(1, pressure)) ÷ 2). */
export function strokeRadius(size: number, pressure: number): number {
  return Math.max(0.4, (size * Math.max(0.05, Math.min(1, pressure))) / 2);
}

/**
 * The closed outline of a stroke as SVG path data (also fed to Path2D):
 * left edge points, an arc round the end, right edge points back, an arc
 * round the start. One point is a dot of two half arcs. `dx`, `dy` shift it.
 */
export function strokeOutline(pts: readonly number[], size: number, dx = 0, dy = 0): string {
  const n = Math.floor(pts.length / 3);
  if (n === 0) return '';
  const P = (i: number) => ({ x: pts[i * 3] + dx, y: pts[i * 3 + 1] + dy, r: strokeRadius(size, pts[i * 3 + 2]) });
  if (n === 1) {
    const p = P(0);
    return `M${f(p.x - p.r)} ${f(p.y)} A${f(p.r)} ${f(p.r)} 0 1 0 ${f(p.x + p.r)} ${f(p.y)} A${f(p.r)} ${f(p.r)} 0 1 0 ${f(p.x - p.r)} ${f(p.y)} Z`;
  }
  const points = Array.from({ length: n }, (_, i) => P(i));
  const left: { x: number; y: number }[] = [];
  const right: { x: number; y: number }[] = [];
  points.forEach((p, i) => {
    let dxs: number;
    let dys: number;
    if (i === n - 1) {
      dxs = p.x - points[i - 1].x;
      dys = p.y - points[i - 1].y;
    } else if (i === 0) {
      dxs = points[1].x - p.x;
      dys = points[1].y - p.y;
    } else {
      const a = unit(p.x - points[i - 1].x, p.y - points[i - 1].y);
      const b = unit(points[i + 1].x - p.x, points[i + 1].y - p.y);
      dxs = (a.x + b.x) / 2;
      dys = (a.y + b.y) / 2;
    }
    const len = Math.hypot(dxs, dys) || 1;
    const nx = -dys / len;
    const ny = dxs / len;
    left.push({ x: p.x + nx * p.r, y: p.y + ny * p.r });
    right.push({ x: p.x - nx * p.r, y: p.y - ny * p.r });
  });
  const first = points[0];
  const last = points[n - 1];
  const parts = [`M${f(left[0].x)} ${f(left[0].y)}`];
  for (let i = 1; i < n; i++) parts.push(`L${f(left[i].x)} ${f(left[i].y)}`);
  parts.push(`A${f(last.r)} ${f(last.r)} 0 0 1 ${f(right[n - 1].x)} ${f(right[n - 1].y)}`);
  for (let i = n - 2; i >= 0; i--) parts.push(`L${f(right[i].x)} ${f(right[i].y)}`);
  parts.push(`A${f(first.r)} ${f(first.r)} 0 0 1 ${f(left[0].x)} ${f(left[0].y)}`, 'Z');
  return parts.join(' ');
}

function unit(x: number, y: number): { x: number; y: number } {
  const len = Math.hypot(x, y) || 1;
  return { x: x / len, y: y / len };
}

/** 1 for a mouse; a pen's or finger's pressure capped at 1, or 0.5 when it reports none. */
export function pointerPressure(pointerType: string, pressure: number): number {
  if (pointerType === 'mouse') return 1;
  return pressure > 0 ? Math.min(1, pressure) : 0.5;
}

/** A new point counts only 0.75 ÷ scale board pixels or more from the last one. */
export function farEnough(pts: readonly number[], x: number, y: number, scale: number): boolean {
  if (pts.length < 3) return true;
  return Math.hypot(x - pts[pts.length - 3], y - pts[pts.length - 2]) >= 0.75 / scale;
}

/** A stored drawing's strokes in board coordinates, for editing it. */
export function workingStrokesOf(d: CanvasDrawing): WorkingStroke[] {
  return d.strokes.map((s) => ({ ...s, pts: s.pts.map((v, i) => (i % 3 === 0 ? v + d.x : i % 3 === 1 ? v + d.y : v)) }));
}

/**
 * The drawing made of the working strokes: its box is the extent of all
 * points widened by size ÷ 2 + 1 per stroke; points relative to the box;
 * everything to two decimals. Null when there is no stroke.
 */
export function finishDrawing(strokes: readonly WorkingStroke[], id: string): CanvasDrawing | null {
  if (strokes.length === 0) return null;
  let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity;
  for (const s of strokes) {
    const pad = s.size / 2 + 1;
    for (let i = 0; i + 2 < s.pts.length; i += 3) {
      left = Math.min(left, s.pts[i] - pad);
      right = Math.max(right, s.pts[i] + pad);
      top = Math.min(top, s.pts[i + 1] - pad);
      bottom = Math.max(bottom, s.pts[i + 1] + pad);
    }
  }
  if (!Number.isFinite(left)) return null;
  const x = round2(left);
  const y = round2(top);
  return {
    id, x, y, w: round2(right - left), h: round2(bottom - top),
    strokes: strokes.map((s) => ({ color: s.color, size: round2(s.size), pts: s.pts.map((v, i) => round2(i % 3 === 0 ? v - x : i % 3 === 1 ? v - y : v)) })),
  };
}

/** Resized by its bottom-right handle: at least 20 × 20, points scaled, pen sizes by the mean factor. */
export function resizeDrawing(d: CanvasDrawing, w: number, h: number): CanvasDrawing {
  const nw = Math.max(20, w);
  const nh = Math.max(20, h);
  const fx = nw / (d.w || 1);
  const fy = nh / (d.h || 1);
  return {
    ...d, w: round2(nw), h: round2(nh),
    strokes: d.strokes.map((s) => ({
      color: s.color, size: round2(s.size * ((fx + fy) / 2)),
      pts: s.pts.map((v, i) => round2(i % 3 === 0 ? v * fx : i % 3 === 1 ? v * fy : v)),
    })),
  };
}
