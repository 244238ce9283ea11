// The board's edits as functions from content to content: packing, reset,
// alignment, groups, notes, colours, card toggles and connectors.
import { itemTable } from '../model/document';
import { alignPlaces, type AlignMode, boundingBox, centreOf, containsPoint, distributePlaces, groupAround, normalisedBoxes, packPlaces } from '../model/layout';
import { type BoardContent, type Box, type CanvasItem, type Point, MIN_GROUP, MIN_OPEN_FOLDER } from '../model/types';
import { type CardInfo, unsizedCard } from './cards';

type Places = ReadonlyMap<string, Point>;

/** The items with new places (and sizes when given). */
function placed(c: BoardContent, places: Places, sizes?: ReadonlyMap<string, Box>): BoardContent {
  if (places.size === 0 && !sizes?.size) return c;
  const items = itemTable();
  for (const [k, v] of Object.entries(c.items)) {
    const p = places.get(k);
    const s = sizes?.get(k);
    items[k] = s ? { ...v, x: s.x, y: s.y, w: s.w, h: s.h } : p ? { ...v, x: p.x, y: p.y } : v;
  }
  return { ...c, items };
}

const keyed = (cards: readonly CardInfo[]) => cards.map((c) => ({ key: c.key, ...c.box }));

/** Packs the cards (keeping their sizes) at the top-left of their bounding box. */
export function packCards(c: BoardContent, cards: readonly CardInfo[], gap: number): BoardContent {
  return placed(c, packPlaces(keyed(cards), gap));
}

/** Every card at its default size, packed from 0, 0; custom sizes and the live and expanded marks dropped. */
export function resetCards(c: BoardContent, cards: readonly CardInfo[], gap: number, natural: ReadonlyMap<string, { w: number; h: number }>): BoardContent {
  const boxes = cards.map((card) => ({ key: card.key, x: card.box.x, y: card.box.y, ...unsizedCard(card.row, natural.get(card.key)) }));
  const places = packPlaces(boxes, gap, { x: 0, y: 0 });
  const items = itemTable();
  for (const [k, v] of Object.entries(c.items)) {
    const p = places.get(k);
    items[k] = p ? { x: p.x, y: p.y } : v;
  }
  return { ...c, items };
}

export type AlignAction = AlignMode | 'dist-h' | 'dist-v' | 'norm-w' | 'norm-h';

export function alignCards(c: BoardContent, cards: readonly CardInfo[], how: AlignAction): BoardContent {
  if (how === 'dist-h' || how === 'dist-v') return placed(c, distributePlaces(keyed(cards), how === 'dist-h' ? 'x' : 'y'));
  if (how === 'norm-w' || how === 'norm-h') {
    const sized = cards.map((card) => ({ key: card.key, isDir: card.row.isDir, ...card.box }));
    return placed(c, new Map(), normalisedBoxes(sized, how === 'norm-w' ? 'width' : 'height'));
  }
  return placed(c, alignPlaces(keyed(cards), how));
}

/** A group around `cards`, or `fallback` (a box centred in the view) when none are given. */
export function addGroup(c: BoardContent, id: string, label: string, cards: readonly CardInfo[], fallback: Box): BoardContent {
  const box = boundingBox(cards.map((x) => x.box));
  const g = box ? groupAround(box) : fallback;
  return { ...c, groups: [...c.groups, { id, label, ...g }] };
}

/** The group fitted to the cards and notes whose centres lie inside it; the same content when nothing changes. */
export function fitGroup(c: BoardContent, id: string, cards: readonly CardInfo[]): BoardContent {
  const g = c.groups.find((x) => x.id === id);
  if (!g) return c;
  const inside = [...cards.map((x) => x.box), ...c.notes].filter((b) => containsPoint(g, centreOf(b)));
  const box = boundingBox(inside);
  if (!box) return c;
  const next = groupAround(box, MIN_GROUP);
  if (next.x === g.x && next.y === g.y && next.w === g.w && next.h === g.h) return c;
  return { ...c, groups: c.groups.map((x) => (x.id === id ? { ...x, ...next } : x)) };
}

const ref = (id: string) => `obj:${id}`;
const withoutEdgesTo = (c: BoardContent, r: string) => c.edges.filter((e) => e.from !== r && e.to !== r);

/** Deleting a group keeps what lies inside it; its connectors go. */
export function deleteGroup(c: BoardContent, id: string): BoardContent {
  return { ...c, groups: c.groups.filter((g) => g.id !== id), edges: withoutEdgesTo(c, ref(id)) };
}

export function deleteNote(c: BoardContent, id: string): BoardContent {
  return { ...c, notes: c.notes.filter((n) => n.id !== id), edges: withoutEdgesTo(c, ref(id)) };
}

export function setColor(c: BoardContent, id: string, color: string | null): BoardContent {
  const paint = <T extends { id: string; color?: string }>(x: T): T => {
    if (x.id !== id) return x;
    const { color: _old, ...rest } = x;
    return (color ? { ...rest, color } : rest) as T;
  };
  return { ...c, groups: c.groups.map(paint), notes: c.notes.map(paint) };
}

function withItem(c: BoardContent, key: string, f: (i: CanvasItem) => CanvasItem): BoardContent {
  if (!Object.hasOwn(c.items, key)) return c;
  const items = itemTable();
  for (const [k, v] of Object.entries(c.items)) items[k] = k === key ? f(v) : v;
  return { ...c, items };
}

export function toggleLive(c: BoardContent, key: string): BoardContent {
  return withItem(c, key, ({ live, ...rest }) => (live ? rest : { ...rest, live: true }));
}

/** Expands a folder card (at least 360 × 300) or folds it back to a folder card of the default size. */
export function toggleOpen(c: BoardContent, card: CardInfo): BoardContent {
  return withItem(c, card.key, (i) => {
    if (i.open) return { x: i.x, y: i.y, ...(i.live ? { live: true as const } : {}) };
    return { ...i, open: true, w: Math.max(card.box.w, MIN_OPEN_FOLDER.w), h: Math.max(card.box.h, MIN_OPEN_FOLDER.h) };
  });
}

/** The trimmed label (empty removes it). */
export function labelEdge(c: BoardContent, id: string, text: string): BoardContent {
  const label = text.trim();
  return {
    ...c,
    edges: c.edges.map((e) => {
      if (e.id !== id) return e;
      const { label: _old, ...rest } = e;
      return label ? { ...rest, label } : rest;
    }),
  };
}

export const deleteEdge = (c: BoardContent, id: string): BoardContent => ({ ...c, edges: c.edges.filter((e) => e.id !== id) });
