// Where each item of a board lands: the paint order (groups followed by their
// own children), world transforms composed down the group tree, and each
// item's drawing transform with its origin at its top-left corner. The board
// view and the flattening to one picture share it.
import { plainColour } from '../theme/plainColour';
import type { Mat, PurItem, PurStroke } from './purTypes';

export interface Size { w: number; h: number }
export interface Box { x: number; y: number; w: number; h: number }
export interface Placed { item: PurItem; mat: Mat; w: number; h: number }

export const IDENTITY: Mat = [1, 0, 0, 1, 0, 0];

/** `outer` after `inner`: the map that applies `inner` first (a c e / b d f). */
export function compose(outer: Mat, inner: Mat): Mat {
  const [a, b, c, d, e, f] = outer;
  const [a2, b2, c2, d2, e2, f2] = inner;
  return [a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2, a * e2 + c * f2 + e, b * e2 + d * f2 + f];
}

export function apply(m: Mat, x: number, y: number): [number, number] {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

/**
 * Board colours are #AARRGGBB; CSS wants #RRGGBBAA. Other plain colours pass
 * unchanged; anything that is not a colour (a url(), a second declaration) is dropped.
 */
export function argbToCss(color: string | undefined): string | undefined {
  if (color === undefined) return undefined;
  const m = /^#([0-9a-fA-F]{2})([0-9a-fA-F]{6})$/.exec(color);
  return m ? `#${m[2]}${m[1]}` : plainColour(color);
}

function childrenOf(items: readonly PurItem[]): Map<number, PurItem[]> {
  const out = new Map<number, PurItem[]>();
  for (const it of items) {
    const list = out.get(it.parent);
    if (list) list.push(it);
    else out.set(it.parent, [it]);
  }
  // Array sort is stable: equal z keeps the board's own order.
  for (const list of out.values()) list.sort((x, y) => x.z - y.z);
  return out;
}

/** Top-level items by z, each group followed at once by its own children (depth first). */
export function paintOrder(items: readonly PurItem[]): PurItem[] {
  const children = childrenOf(items);
  const out: PurItem[] = [];
  const seen = new Set<PurItem>();
  const visit = (list: PurItem[] | undefined) => {
    for (const it of list ?? []) {
      if (seen.has(it)) continue; // a board whose groups hold themselves must not loop
      seen.add(it);
      out.push(it);
      if (it.kind === 'group') visit(children.get(it.id));
    }
  };
  visit(children.get(-1));
  return out;
}

function cornersBox(m: Mat, w: number, h: number, x0 = 0, y0 = 0): Box {
  const pts = [apply(m, x0, y0), apply(m, x0 + w, y0), apply(m, x0, y0 + h), apply(m, x0 + w, y0 + h)];
  const xs = pts.map((p) => p[0]);
  const ys = pts.map((p) => p[1]);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
}

function union(boxes: Box[]): Box | null {
  if (boxes.length === 0) return null;
  const x = Math.min(...boxes.map((b) => b.x));
  const y = Math.min(...boxes.map((b) => b.y));
  const r = Math.max(...boxes.map((b) => b.x + b.w));
  const btm = Math.max(...boxes.map((b) => b.y + b.h));
  return { x, y, w: r - x, h: btm - y };
}

/** A non-group item's origin is its centre: move the translation back by half its transformed size. */
function centred(world: Mat, w: number, h: number): Mat {
  if (!(w > 0 && h > 0)) return world;
  const [a, b, c, d, e, f] = world;
  return [a, b, c, d, e - (a * w + c * h) / 2, f - (b * w + d * h) / 2];
}

/** Lays the board out: each item in paint order with its drawing transform and size. */
export function layoutScene(items: readonly PurItem[], sizeOf: (item: PurItem) => Size): Placed[] {
  const children = childrenOf(items);
  const groupBoxes = new Map<number, Box>();
  const visiting = new Set<number>();
  // A group's box in its own frame: the union of its children's boxes taken through their own `mat`.
  const groupBox = (group: PurItem): Box => {
    const known = groupBoxes.get(group.id);
    if (known) return known;
    if (visiting.has(group.id)) return { x: 0, y: 0, w: 0, h: 0 };
    visiting.add(group.id);
    const boxes = (children.get(group.id) ?? []).map((child) => {
      if (child.kind === 'group') {
        const inner = groupBox(child);
        return cornersBox(child.mat, inner.w, inner.h, inner.x, inner.y);
      }
      const { w, h } = sizeOf(child);
      return cornersBox(child.mat, w, h, -w / 2, -h / 2);
    });
    const box = union(boxes) ?? { x: 0, y: 0, w: 0, h: 0 };
    groupBoxes.set(group.id, box);
    visiting.delete(group.id);
    return box;
  };

  const byId = new Map(items.map((it) => [it.id, it]));
  const worlds = new Map<PurItem, Mat>();
  const worldOf = (it: PurItem, depth = 0): Mat => {
    const known = worlds.get(it);
    if (known) return known;
    const parent = it.parent === -1 || depth > 256 ? undefined : byId.get(it.parent);
    const m = parent && parent !== it ? compose(worldOf(parent, depth + 1), it.mat) : it.mat;
    worlds.set(it, m);
    return m;
  };

  return paintOrder(items).map((item) => {
    const world = worldOf(item);
    if (item.kind === 'group') {
      const box = groupBox(item);
      return { item, mat: compose(world, [1, 0, 0, 1, box.x, box.y]), w: Math.max(1, box.w), h: Math.max(1, box.h) };
    }
    const { w, h } = sizeOf(item);
    return { item, mat: centred(world, w, h), w, h };
  });
}

/**
 * The bounding box of every laid-out item of positive size; null when there is
 * none. Groups do not count: a group's box is its children's, and an empty
 * group is laid out 1 × 1 only so that it can be drawn.
 */
export function contentBox(placed: readonly Placed[]): Box | null {
  return union(placed.filter((p) => p.item.kind !== 'group' && p.w > 0 && p.h > 0).map((p) => cornersBox(p.mat, p.w, p.h)));
}

export function transformedBox(m: Mat, w: number, h: number): Box {
  return cornersBox(m, w, h);
}

/** The union of a drawing's stroke boxes, at least 1 × 1. */
export function strokesBox(strokes: readonly PurStroke[]): Box {
  const b = union(strokes.map((s) => ({ x: s.bbox[0], y: s.bbox[1], w: s.bbox[2] - s.bbox[0], h: s.bbox[3] - s.bbox[1] })))
    ?? { x: 0, y: 0, w: 1, h: 1 };
  return { x: b.x, y: b.y, w: Math.max(1, b.w), h: Math.max(1, b.h) };
}

/** The file name of a linked picture's source (after the last slash or backslash). */
export function sourceName(source: string): string {
  return source.slice(Math.max(source.lastIndexOf('/'), source.lastIndexOf('\\')) + 1);
}

export function cssMatrix(m: Mat): string {
  return `matrix(${m.join(',')})`;
}
