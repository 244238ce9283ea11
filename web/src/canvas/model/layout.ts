// Layout maths of the board: new cards on the grid, packing, alignment,
// equal spacing, equal sizes and fitting the view. Pure functions over boxes.
import { type Box, type Point, FILE_CARD, FOLDER_CARD, GRID_CELL, GRID_GAP_ABOVE, MIN_CARD } from './types';

/** A card with its key, for functions that answer new places by key. */
export interface KeyedBox extends Box {
  key: string;
}

export function boundingBox(boxes: readonly Box[]): Box | null {
  if (boxes.length === 0) return null;
  let left = Infinity, top = Infinity, right = -Infinity, bottom = -Infinity;
  for (const b of boxes) {
    left = Math.min(left, b.x);
    top = Math.min(top, b.y);
    right = Math.max(right, b.x + b.w);
    bottom = Math.max(bottom, b.y + b.h);
  }
  return { x: left, y: top, w: right - left, h: bottom - top };
}

export const centreOf = (b: Box): Point => ({ x: b.x + b.w / 2, y: b.y + b.h / 2 });
export const containsPoint = (b: Box, p: Point): boolean => p.x >= b.x && p.x <= b.x + b.w && p.y >= b.y && p.y <= b.y + b.h;
export const overlaps = (a: Box, b: Box): boolean => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/** Free space between grid neighbours: a file card's width within the plain cell of 176. */
const GRID_SPACE = GRID_CELL - FILE_CARD.w;

/**
 * The grid's cell for cards of these sizes: 176 pixels, or more where a card
 * would reach into its neighbour's cell (a file card is 178 high, a folder
 * card 200 wide), so that no two new cards overlap.
 */
export function gridCellFor(sizes: readonly { w: number; h: number }[]): { w: number; h: number } {
  const w = Math.max(0, ...sizes.map((s) => s.w));
  const h = Math.max(0, ...sizes.map((s) => s.h));
  return { w: Math.max(GRID_CELL, w + GRID_SPACE), h: Math.max(GRID_CELL, h + GRID_SPACE) };
}

/** The cell of a grid of file cards: 176 × 194. */
const FILE_GRID = gridCellFor([FILE_CARD]);

/**
 * Places of cards with no stored item: in the given order, ceil(√count)
 * columns of `cell` (by default that of file cards), from the left edge of the
 * placed cards and 32 px below their lowest bottom, or from 0, 0 when nothing
 * is placed.
 */
export function gridPlaces(keys: readonly string[], placed: readonly Box[], cell: { w: number; h: number } = FILE_GRID): Map<string, Point> {
  const out = new Map<string, Point>();
  if (keys.length === 0) return out;
  const cols = Math.max(1, Math.ceil(Math.sqrt(keys.length)));
  const box = boundingBox(placed);
  const x0 = box ? box.x : 0;
  const y0 = box ? box.y + box.h + GRID_GAP_ABOVE : 0;
  keys.forEach((key, i) => out.set(key, { x: x0 + (i % cols) * cell.w, y: y0 + Math.floor(i / cols) * cell.h }));
  return out;
}

/**
 * Tight packing with gap `gap`: rows no wider than max(widest, √Σarea × 1.4),
 * tallest cards first, each card centred in its row's height; the block starts
 * at `origin` (by default the top-left of the cards' bounding box).
 */
export function packPlaces(cards: readonly KeyedBox[], gap: number, origin?: Point): Map<string, Point> {
  const out = new Map<string, Point>();
  const box = boundingBox(cards);
  if (!box) return out;
  const at = origin ?? { x: box.x, y: box.y };
  const widest = Math.max(...cards.map((c) => c.w));
  const limit = Math.max(widest, Math.sqrt(cards.reduce((s, c) => s + c.w * c.h, 0)) * 1.4);
  const sorted = cards.map((c, i) => ({ c, i })).sort((a, b) => b.c.h - a.c.h || a.i - b.i).map((e) => e.c);
  const rows: KeyedBox[][] = [];
  let row: KeyedBox[] = [];
  let rowWidth = 0;
  for (const c of sorted) {
    const width = row.length === 0 ? c.w : rowWidth + gap + c.w;
    if (row.length > 0 && width > limit) {
      rows.push(row);
      row = [c];
      rowWidth = c.w;
    } else {
      row.push(c);
      rowWidth = width;
    }
  }
  rows.push(row);
  let y = at.y;
  for (const r of rows) {
    const height = Math.max(...r.map((c) => c.h));
    let x = at.x;
    for (const c of r) {
      out.set(c.key, { x, y: y + (height - c.h) / 2 });
      x += c.w + gap;
    }
    y += height + gap;
  }
  return out;
}

export type AlignMode = 'left' | 'center' | 'right' | 'top' | 'middle' | 'bottom';

/** Align to an edge or centre of the joint bounding box. */
export function alignPlaces(cards: readonly KeyedBox[], mode: AlignMode): Map<string, Point> {
  const out = new Map<string, Point>();
  const box = boundingBox(cards);
  if (!box) return out;
  for (const c of cards) {
    const p = { x: c.x, y: c.y };
    if (mode === 'left') p.x = box.x;
    else if (mode === 'center') p.x = box.x + box.w / 2 - c.w / 2;
    else if (mode === 'right') p.x = box.x + box.w - c.w;
    else if (mode === 'top') p.y = box.y;
    else if (mode === 'middle') p.y = box.y + box.h / 2 - c.h / 2;
    else p.y = box.y + box.h - c.h;
    out.set(c.key, p);
  }
  return out;
}

/** Equal gaps along an axis; the first and last card (by position) stay. Needs three cards. */
export function distributePlaces(cards: readonly KeyedBox[], axis: 'x' | 'y'): Map<string, Point> {
  const out = new Map<string, Point>();
  if (cards.length < 3) return out;
  const size = axis === 'x' ? 'w' : 'h';
  const sorted = [...cards].sort((a, b) => a[axis] - b[axis]);
  const first = sorted[0];
  const last = sorted[sorted.length - 1];
  const span = last[axis] + last[size] - first[axis];
  const total = sorted.reduce((s, c) => s + c[size], 0);
  const gap = (span - total) / (sorted.length - 1);
  let at = first[axis];
  for (const c of sorted) {
    out.set(c.key, axis === 'x' ? { x: at, y: c.y } : { x: c.x, y: at });
    at += c[size] + gap;
  }
  return out;
}

/** A card to make equal in size: its name strip is left out of the picture's aspect. */
export interface SizedCard extends KeyedBox {
  isDir: boolean;
}

export const stripOf = (isDir: boolean): number => (isDir ? FOLDER_CARD.strip : FILE_CARD.strip);

/**
 * Every card to the average width (or average picture height), keeping the
 * picture's aspect and its old centre.
 */
export function normalisedBoxes(cards: readonly SizedCard[], dimension: 'width' | 'height'): Map<string, Box> {
  const out = new Map<string, Box>();
  if (cards.length === 0) return out;
  const pictureH = (c: SizedCard) => Math.max(1, c.h - stripOf(c.isDir));
  const target = dimension === 'width'
    ? cards.reduce((s, c) => s + c.w, 0) / cards.length
    : cards.reduce((s, c) => s + pictureH(c), 0) / cards.length;
  for (const c of cards) {
    const f = dimension === 'width' ? target / Math.max(1, c.w) : target / pictureH(c);
    const w = Math.max(MIN_CARD.w, c.w * f);
    const h = Math.max(MIN_CARD.h, pictureH(c) * f + stripOf(c.isDir));
    const centre = centreOf(c);
    out.set(c.key, { x: centre.x - w / 2, y: centre.y - h / 2, w, h });
  }
  return out;
}

/** The viewport that shows `box` at 95 % of the view, centred (no zoom clamp). */
export function fitViewport(box: Box, viewW: number, viewH: number): { scale: number; ox: number; oy: number } {
  const scale = 0.95 * Math.min(viewW / Math.max(1, box.w), viewH / Math.max(1, box.h));
  return { scale, ox: viewW / 2 - (box.x + box.w / 2) * scale, oy: viewH / 2 - (box.y + box.h / 2) * scale };
}

/** Zoom by `factor` around a screen point, the scale kept within 0.05 … 8. */
export function zoomAround(v: { scale: number; ox: number; oy: number }, factor: number, sx: number, sy: number) {
  const scale = Math.min(8, Math.max(0.05, v.scale * factor));
  const k = scale / v.scale;
  return { scale, ox: sx - (sx - v.ox) * k, oy: sy - (sy - v.oy) * k };
}

/** The box of a new group around cards: 24 px around, plus a 24 px header. */
export function groupAround(box: Box, minimum = { w: 0, h: 0 }): Box {
  return { x: box.x - 24, y: box.y - 48, w: Math.max(minimum.w, box.w + 48), h: Math.max(minimum.h, box.h + 72) };
}
