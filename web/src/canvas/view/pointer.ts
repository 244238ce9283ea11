// The board's pointer gestures: panning with the middle button, the marquee,
// clicking and moving cards, groups and notes (with snapping and guide
// lines), resizing by the corner handles, and dragging a connector from a
// port. One handler serves the whole board; what was pressed is read from
// the `data-cv` marks of the elements.
import { facingSide, nearestSide, anchorOf } from '../model/connectors';
import { itemTable } from '../model/document';
import { centreOf, containsPoint, overlaps } from '../model/layout';
import { newObjectId } from '../model/ids';
import { snapPosition } from '../model/snap';
import { type BoardContent, type Box, type Point, type Side, type Viewport, DRAG_THRESHOLD_PX, fileRef, objRef } from '../model/types';
import type { CardInfo } from './cards';
import type { EdgePreview } from './Edges';
import {
  type Corner, type ItemKind, type MovingSet, MIN_SIZE, type Selection, isEmptySet, movingSet, oppositeCorner, resizedBox, scaledAbout,
  shifted, targetAt,
} from './moves';
import { boundsOf } from './viewport';

/** What the board shows only while a gesture runs. */
export interface Transient {
  drag: { set: MovingSet; dx: number; dy: number } | null;
  resize: ReadonlyMap<string, Box> | null;
  guides: { x?: number; y?: number } | null;
  marquee: Box | null;
  preview: EdgePreview | null;
  dropGroup: string | null;
}

export const NO_TRANSIENT: Transient = { drag: null, resize: null, guides: null, marquee: null, preview: null, dropGroup: null };

/** The board as it is now. */
export interface BoardNow {
  view: Viewport;
  content: BoardContent;
  cards: CardInfo[];
  boxes: ReadonlyMap<string, Box>;
  sel: Selection;
  snap: { on: boolean; step: number };
  local(clientX: number, clientY: number): Point;
  zoomFactor(): number;
}

/** What gestures change. */
export interface BoardActs {
  showView(v: Viewport): void;
  markDirty(): void;
  transient(t: Partial<Transient>): void;
  /** A finished change: `before` goes on the undo stack. */
  commit(before: BoardContent, after: BoardContent): void;
  setCursor(index: number): void;
  toggleSelect(name: string): void;
  selectMany(names: string[], additive: boolean): void;
  clearSelect(): void;
  setGroups(ids: ReadonlySet<string>): void;
  toggleEdge(id: string): void;
  selectEdge(id: string | null): void;
  clearDrawing(): void;
  focus(): void;
}

type Mods = { ctrl: boolean; shift: boolean };
type Owner = { kind: ItemKind; id: string };

type Gesture =
  | { kind: 'pan'; start: Point; from: Viewport; moved: boolean }
  | { kind: 'marquee'; start: Point; mods: Mods; started: boolean }
  | { kind: 'move'; start: Point; pressed: { kind: ItemKind; id: string }; box: Box; mods: Mods; started: boolean; set: MovingSet | null;
    before: BoardContent; dx: number; dy: number }
  | { kind: 'resize'; start: Point; owner: { kind: ItemKind; id: string }; corner: Corner; before: BoardContent; boxes: Map<string, Box> }
  | { kind: 'connect'; start: Point; source: string; side: Side; from: Point; target: { ref: string; side: Side } | null }
  | { kind: 'edge'; start: Point; id: string };

type Step<K extends Gesture['kind']> = Extract<Gesture, { kind: K }>;

const travel = (a: Point, b: Point) => Math.abs(a.x - b.x) + Math.abs(a.y - b.y);

/** The item an element belongs to: a card, group or note with its id. */
function ownerOf(el: Element): Owner | null {
  const o = el.closest('[data-cv="card"], [data-cv="group"], [data-cv="note"]');
  if (!o) return null;
  const kind = o.getAttribute('data-cv') as ItemKind;
  const id = kind === 'card' ? o.getAttribute('data-key') : o.getAttribute('data-id');
  return id === null ? null : { kind, id };
}

export const refOf = (o: { kind: ItemKind; id: string }) => (o.kind === 'card' ? fileRef(o.id) : objRef(o.id));

/** The box of an item of the board now. */
export function boxOfItem(now: BoardNow, o: { kind: ItemKind; id: string }): Box | null {
  if (o.kind === 'card') return now.boxes.get(o.id) ?? null;
  const list: (Box & { id: string })[] = o.kind === 'group' ? now.content.groups : now.content.notes;
  return list.find((x) => x.id === o.id) ?? null;
}

/** The content with the given boxes (by `kind:id`) written into items, groups and notes. */
export function withBoxes(c: BoardContent, boxes: ReadonlyMap<string, Box>): BoardContent {
  const items = itemTable();
  for (const [k, v] of Object.entries(c.items)) {
    const b = boxes.get(`card:${k}`);
    items[k] = b ? { ...v, x: b.x, y: b.y, w: b.w, h: b.h } : v;
  }
  const take = <T extends { id: string }>(kind: string, list: T[]) => list.map((x) => {
    const b = boxes.get(`${kind}:${x.id}`);
    return b ? { ...x, x: b.x, y: b.y, w: b.w, h: b.h } : x;
  });
  return { ...c, items, groups: take('group', c.groups), notes: take('note', c.notes) };
}

const boardPoint = (p: Point, v: Viewport) => ({ x: (p.x - v.ox) / v.scale, y: (p.y - v.oy) / v.scale });

/** The gesture a press starts, or null when the press starts none. */
function startGesture(now: BoardNow, e: PointerEvent, el: Element, act: BoardActs): Gesture | null {
  const at = now.local(e.clientX, e.clientY);
  const mods = { ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey };
  if (e.button === 1) return { kind: 'pan', start: at, from: now.view, moved: false };
  if (e.button !== 0) return null;
  const mark = el.closest('[data-cv]');
  const kind = mark?.getAttribute('data-cv') ?? null;
  const owner = mark ? ownerOf(mark) : null;
  if (kind === 'port' && owner) {
    const box = boxOfItem(now, owner);
    const side = mark!.getAttribute('data-side') as Side;
    if (!box) return null;
    return { kind: 'connect', start: at, source: refOf(owner), side, from: anchorOf(box, side), target: null };
  }
  if (kind === 'resize' && owner) return resizeGesture(now, at, owner, mark!.getAttribute('data-corner') as Corner);
  if (kind === 'edge') return { kind: 'edge', start: at, id: mark!.getAttribute('data-id') ?? '' };
  if ((kind === 'card' || kind === 'card-head' || kind === 'group-head' || kind === 'note-head') && owner) {
    if (owner.kind === 'card') {
      const card = now.cards.find((c) => c.key === owner.id);
      if (card) act.setCursor(card.index);
    }
    const box = boxOfItem(now, owner);
    if (!box) return null;
    return { kind: 'move', start: at, pressed: owner, box, mods, started: false, set: null, before: now.content, dx: 0, dy: 0 };
  }
  if (kind === null || kind === 'group') return { kind: 'marquee', start: at, mods, started: false };
  return null;
}

/** A resize from one corner: of the owner alone, or of the whole selection when the owner is part of a larger one. */
function resizeGesture(now: BoardNow, at: Point, owner: Owner, corner: Corner): Gesture | null {
  const boxes = new Map<string, Box>();
  const own = boxOfItem(now, owner);
  if (!own) return null;
  boxes.set(`${owner.kind}:${owner.id}`, own);
  const inSel = owner.kind === 'card' ? now.sel.cards.has(owner.id) : owner.kind === 'group' && now.sel.groups.has(owner.id);
  if (inSel && now.sel.cards.size + now.sel.groups.size > 1) {
    for (const k of now.sel.cards) {
      const b = now.boxes.get(k);
      if (b) boxes.set(`card:${k}`, b);
    }
    for (const grp of now.content.groups) if (now.sel.groups.has(grp.id)) boxes.set(`group:${grp.id}`, grp);
  }
  return { kind: 'resize', start: at, owner, corner, before: now.content, boxes };
}

/** One pointer move of a running gesture. */
function moveGesture(g: Gesture, now: BoardNow, at: Point, act: BoardActs) {
  const v = now.view;
  if (g.kind === 'pan') {
    g.moved = true;
    act.showView({ scale: g.from.scale, ox: g.from.ox + at.x - g.start.x, oy: g.from.oy + at.y - g.start.y });
    return;
  }
  if (g.kind === 'marquee') {
    if (!g.started && travel(at, g.start) < DRAG_THRESHOLD_PX) return;
    g.started = true;
    marquee(now, g, at, act);
    return;
  }
  if (g.kind === 'move') {
    if (!g.started && travel(at, g.start) < DRAG_THRESHOLD_PX) return;
    g.started = true;
    dragMove(now, g, at, act);
    return;
  }
  if (g.kind === 'resize') {
    act.transient({ resize: resizeBoxes(g, at, v.scale) });
    return;
  }
  if (g.kind === 'connect') connectMove(now, g, at, act);
}

function connectMove(now: BoardNow, g: Step<'connect'>, at: Point, act: BoardActs) {
  const p = boardPoint(at, now.view);
  const target = connectTarget(now, g.source, p);
  g.target = target && { ref: target.ref, side: nearestSide(target.box, p) };
  const to = target ? anchorOf(target.box, g.target!.side) : p;
  const toSide = target ? g.target!.side : facingSide(p.x - g.from.x, p.y - g.from.y);
  act.transient({ preview: { from: g.from, fromSide: g.side, to, toSide } });
}

function marquee(now: BoardNow, m: Step<'marquee'>, at: Point, act: BoardActs) {
  const a = boardPoint(m.start, now.view);
  const b = boardPoint(at, now.view);
  const box = { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), w: Math.abs(a.x - b.x), h: Math.abs(a.y - b.y) };
  act.transient({ marquee: box });
  const additive = m.mods.ctrl || m.mods.shift;
  const hit = now.cards.filter((c) => overlaps(c.box, box));
  const names = hit.map((c) => c.row.name);
  const keys = new Set(hit.map((c) => c.key));
  const inside = (g2: Box) => g2.x >= box.x && g2.y >= box.y && g2.x + g2.w <= box.x + box.w && g2.y + g2.h <= box.y + box.h;
  const groups = new Set(now.content.groups.filter(inside).map((x) => x.id));
  if (additive) {
    for (const id of now.sel.groups) groups.add(id);
    for (const c of now.cards) if (now.sel.cards.has(c.key) && !keys.has(c.key)) names.push(c.row.name), keys.add(c.key);
  }
  const same = keys.size === now.sel.cards.size && [...keys].every((k) => now.sel.cards.has(k));
  if (!same) act.selectMany(names, false);
  const sameGroups = groups.size === now.sel.groups.size && [...groups].every((k) => now.sel.groups.has(k));
  if (!sameGroups) act.setGroups(groups);
}

function dragMove(now: BoardNow, m: Step<'move'>, at: Point, act: BoardActs) {
  m.set ??= movingSet(m.pressed, now.sel, m.before, now.boxes);
  const f = now.view.scale;
  let dx = (at.x - m.start.x) / f;
  let dy = (at.y - m.start.y) / f;
  let guides: { x?: number; y?: number } | null = null;
  if (now.snap.on) {
    const moving = m.set;
    const still: Box[] = [
      ...now.cards.filter((c) => !moving.cards.has(c.key)).map((c) => c.box),
      ...m.before.groups.filter((x) => !moving.groups.has(x.id)),
      ...m.before.notes.filter((x) => !moving.notes.has(x.id)),
    ];
    const s = snapPosition({ ...m.box, x: m.box.x + dx, y: m.box.y + dy }, still, f, now.snap.step);
    dx = s.x - m.box.x;
    dy = s.y - m.box.y;
    guides = s.guideX !== undefined || s.guideY !== undefined ? { x: s.guideX, y: s.guideY } : null;
  }
  m.dx = dx;
  m.dy = dy;
  let dropGroup: string | null = null;
  if (m.pressed.kind === 'card' && m.set.cards.size === 1 && m.set.groups.size === 0) {
    const c = centreOf({ ...m.box, x: m.box.x + dx, y: m.box.y + dy });
    dropGroup = [...m.before.groups].reverse().find((x) => containsPoint(x, c))?.id ?? null;
  }
  act.transient({ drag: { set: m.set, dx, dy }, guides, dropGroup });
}

/** The boxes of a resize with the pointer at `at`. */
function resizeBoxes(r: Step<'resize'>, at: Point, scale: number): Map<string, Box> {
  const ownKey = `${r.owner.kind}:${r.owner.id}`;
  const own = r.boxes.get(ownKey)!;
  const next = resizedBox(own, r.corner, (at.x - r.start.x) / scale, (at.y - r.start.y) / scale, MIN_SIZE[r.owner.kind]);
  const out = new Map<string, Box>();
  if (r.boxes.size === 1) return out.set(ownKey, next);
  const anchor = oppositeCorner(boundsOf(r.boxes.values())!, r.corner);
  const fx = next.w / Math.max(1, own.w);
  const fy = next.h / Math.max(1, own.h);
  for (const [k, b] of r.boxes) out.set(k, scaledAbout(b, anchor, fx, fy, MIN_SIZE[k.startsWith('group:') ? 'group' : 'card']));
  return out;
}

function connectTarget(now: BoardNow, source: string, p: Point) {
  return targetAt(
    p,
    source,
    now.content.notes.map((n) => ({ ref: objRef(n.id), box: n as Box })),
    now.cards.map((c) => ({ ref: fileRef(c.key), box: c.box })),
    now.content.groups.map((x) => ({ ref: objRef(x.id), box: x as Box })),
  );
}

/** The end of a gesture: what it leaves behind on release. */
function finishGesture(cur: Gesture, e: PointerEvent, now: BoardNow, act: BoardActs) {
  if (cur.kind === 'pan') {
    if (cur.moved) act.markDirty();
    return;
  }
  if (cur.kind === 'marquee') {
    if (!cur.started && !cur.mods.ctrl && !cur.mods.shift) {
      act.clearSelect();
      act.setGroups(new Set());
      act.selectEdge(null);
      act.clearDrawing();
    }
    return;
  }
  if (cur.kind === 'move') {
    if (!cur.started) return click(now, cur.pressed, cur.mods, act);
    if (cur.set && !isEmptySet(cur.set) && (cur.dx !== 0 || cur.dy !== 0)) act.commit(cur.before, shifted(cur.before, cur.set, cur.dx, cur.dy));
    return;
  }
  if (cur.kind === 'resize') {
    const at = now.local(e.clientX, e.clientY);
    if (travel(at, cur.start) > 0) act.commit(cur.before, withBoxes(cur.before, resizeBoxes(cur, at, now.view.scale)));
    return;
  }
  if (cur.kind === 'connect') {
    if (!cur.target) return;
    const id = newObjectId('edge');
    const edge = { id, from: cur.source, fromSide: cur.side, to: cur.target.ref, toSide: cur.target.side };
    act.commit(now.content, { ...now.content, edges: [...now.content.edges, edge] });
    act.selectEdge(id);
    return;
  }
  if (cur.kind === 'edge') {
    if (travel(now.local(e.clientX, e.clientY), cur.start) < DRAG_THRESHOLD_PX) act.toggleEdge(cur.id);
  }
}

/** A press without a drag on a card or group: the selection it makes. */
function click(now: BoardNow, pressed: Owner, mods: Mods, act: BoardActs) {
  const total = now.sel.cards.size + now.sel.groups.size;
  if (pressed.kind === 'card') {
    const card = now.cards.find((c) => c.key === pressed.id);
    if (!card) return;
    if (mods.ctrl) return act.toggleSelect(card.row.name);
    if (total === 1 && now.sel.cards.has(card.key)) return act.clearSelect();
    act.selectMany([card.row.name], false);
    act.setGroups(new Set());
    return;
  }
  if (pressed.kind === 'group') {
    const groups = new Set(now.sel.groups);
    if (mods.ctrl) {
      if (groups.has(pressed.id)) groups.delete(pressed.id);
      else groups.add(pressed.id);
      return act.setGroups(groups);
    }
    if (total === 1 && groups.has(pressed.id)) return act.setGroups(new Set());
    act.setGroups(new Set([pressed.id]));
    act.clearSelect();
  }
}

/** One handler for the whole board's pointer: at most one gesture runs at a time. */
export function createPointer(get: () => BoardNow, act: BoardActs) {
  let g: Gesture | null = null;
  return {
    down(e: PointerEvent, el: Element) {
      const next = startGesture(get(), e, el, act);
      if (!next) return false;
      g = next;
      return true;
    },
    move(e: PointerEvent) {
      if (!g) return;
      const now = get();
      moveGesture(g, now, now.local(e.clientX, e.clientY), act);
    },
    up(e: PointerEvent) {
      const cur = g;
      g = null;
      if (!cur) return;
      const now = get();
      act.transient(NO_TRANSIENT);
      finishGesture(cur, e, now, act);
    },
    cancel: () => {
      g = null;
      act.transient(NO_TRANSIENT);
    },
    busy: () => g !== null,
  };
}
