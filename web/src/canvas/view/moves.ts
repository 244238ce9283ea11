// What moves, resizes and connects on the board: the set of items a press
// carries, shifting and scaling them, and the target under a dragged
// connector. Pure functions over the board's content and card boxes.
import { itemTable } from '../model/document';
import { centreOf, containsPoint } from '../model/layout';
import { type BoardContent, type Box, type Point, MIN_CARD, MIN_GROUP, MIN_NOTE } from '../model/types';

export interface MovingSet {
  cards: ReadonlySet<string>;
  groups: ReadonlySet<string>;
  notes: ReadonlySet<string>;
}

export type Pressed = { kind: 'card' | 'group' | 'note'; id: string };

export interface Selection {
  cards: ReadonlySet<string>;
  groups: ReadonlySet<string>;
}

export const EMPTY_SET: ReadonlySet<string> = new Set();

/** The cards and notes whose centres lie inside any of `groups`. */
function contentsOf(groups: Box[], content: BoardContent, boxes: ReadonlyMap<string, Box>) {
  const inside = (b: Box) => groups.some((g) => containsPoint(g, centreOf(b)));
  return {
    cards: new Set([...boxes].filter(([, b]) => inside(b)).map(([k]) => k)),
    notes: new Set(content.notes.filter((n) => inside(n)).map((n) => n.id)),
  };
}

/** What the selection moves as a whole: selected cards and groups, and the notes inside the groups. */
export function selectionSet(sel: Selection, content: BoardContent, boxes: ReadonlyMap<string, Box>): MovingSet {
  const groups = content.groups.filter((g) => sel.groups.has(g.id));
  if (sel.cards.size === 0 && groups.length === 1) return groupSet(groups[0].id, content, boxes);
  return { cards: sel.cards, groups: sel.groups, notes: contentsOf(groups, content, boxes).notes };
}

/** A group moved on its own carries the cards and notes whose centres lie inside it. */
function groupSet(id: string, content: BoardContent, boxes: ReadonlyMap<string, Box>): MovingSet {
  const g = content.groups.find((x) => x.id === id);
  if (!g) return { cards: EMPTY_SET, groups: new Set([id]), notes: EMPTY_SET };
  const inside = contentsOf([g], content, boxes);
  return { cards: inside.cards, groups: new Set([id]), notes: inside.notes };
}

/** What a press on an item moves. */
export function movingSet(p: Pressed, sel: Selection, content: BoardContent, boxes: ReadonlyMap<string, Box>): MovingSet {
  const many = sel.cards.size + sel.groups.size > 1;
  if (p.kind === 'card') {
    if (sel.cards.has(p.id) && many) return selectionSet(sel, content, boxes);
    return { cards: new Set([p.id]), groups: EMPTY_SET, notes: EMPTY_SET };
  }
  if (p.kind === 'group') {
    if (sel.groups.has(p.id) && many) return selectionSet(sel, content, boxes);
    return groupSet(p.id, content, boxes);
  }
  return { cards: EMPTY_SET, groups: EMPTY_SET, notes: new Set([p.id]) };
}

export const isEmptySet = (m: MovingSet) => m.cards.size + m.groups.size + m.notes.size === 0;

/** The content with the moving set shifted by (dx, dy). */
export function shifted(c: BoardContent, m: MovingSet, dx: number, dy: number): BoardContent {
  if (dx === 0 && dy === 0) return c;
  const items = itemTable();
  for (const [k, v] of Object.entries(c.items)) items[k] = m.cards.has(k) ? { ...v, x: v.x + dx, y: v.y + dy } : v;
  return {
    ...c,
    items,
    groups: c.groups.map((g) => (m.groups.has(g.id) ? { ...g, x: g.x + dx, y: g.y + dy } : g)),
    notes: c.notes.map((n) => (m.notes.has(n.id) ? { ...n, x: n.x + dx, y: n.y + dy } : n)),
  };
}

export type Corner = 'nw' | 'ne' | 'sw' | 'se';
export type ItemKind = 'card' | 'group' | 'note';

export const MIN_SIZE: Record<ItemKind, { w: number; h: number }> = { card: MIN_CARD, group: MIN_GROUP, note: MIN_NOTE };

/** The box resized by the pointer travel at `corner`, never below `min`; the opposite corner stays. */
export function resizedBox(b: Box, corner: Corner, dx: number, dy: number, min: { w: number; h: number }): Box {
  const west = corner === 'nw' || corner === 'sw';
  const north = corner === 'nw' || corner === 'ne';
  const w = Math.max(min.w, b.w + (west ? -dx : dx));
  const h = Math.max(min.h, b.h + (north ? -dy : dy));
  return { x: west ? b.x + b.w - w : b.x, y: north ? b.y + b.h - h : b.y, w, h };
}

/** The corner of `b` opposite `corner`. */
export function oppositeCorner(b: Box, corner: Corner): Point {
  const west = corner === 'nw' || corner === 'sw';
  const north = corner === 'nw' || corner === 'ne';
  return { x: west ? b.x + b.w : b.x, y: north ? b.y + b.h : b.y };
}

/** A box scaled by (fx, fy) about `anchor`, each side at least `min`. */
export function scaledAbout(b: Box, anchor: Point, fx: number, fy: number, min: { w: number; h: number }): Box {
  return {
    x: anchor.x + (b.x - anchor.x) * fx,
    y: anchor.y + (b.y - anchor.y) * fy,
    w: Math.max(min.w, b.w * fx),
    h: Math.max(min.h, b.h * fy),
  };
}

export interface Target { ref: string; box: Box }

/** The connector target under a point: notes (topmost first), cards (in list order), groups (topmost first); never `source`. */
export function targetAt(p: Point, source: string, notes: Target[], cards: Target[], groups: Target[]): Target | null {
  const hit = (t: Target) => t.ref !== source && containsPoint(t.box, p);
  return [...notes].reverse().find(hit) ?? cards.find(hit) ?? [...groups].reverse().find(hit) ?? null;
}
