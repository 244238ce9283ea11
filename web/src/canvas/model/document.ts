// Reading and writing the board document. Reading validates every element on
// its own: a bad element is dropped, the rest kept. A file that is not a
// document of ours at all is answered as "invalid", never as "absent", so that
// nobody writes over what may be a newer or hand-made file.
import { plainColour } from '../../theme/plainColour';
import {
  type CanvasDocument, type CanvasDrawing, type CanvasEdge, type CanvasGroup, type CanvasItem, type CanvasNote,
  type CanvasStroke, type Side, type Viewport, SIDES, emptyDocument, round2,
} from './types';

export type ParseResult =
  | { kind: 'ok'; doc: CanvasDocument }
  | { kind: 'absent' }
  | { kind: 'invalid'; reason: string };

type Json = Record<string, unknown>;

const isObject = (v: unknown): v is Json => typeof v === 'object' && v !== null && !Array.isArray(v);
const isNum = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const num = (v: unknown, fallback: number): number => (isNum(v) ? v : fallback);
const str = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);
const side = (v: unknown, fallback: Side): Side => (SIDES.includes(v as Side) ? (v as Side) : fallback);

/** A table of items without a prototype: an entry named `__proto__` or `constructor` is an ordinary key. */
export function itemTable(): Record<string, CanvasItem> {
  return Object.create(null) as Record<string, CanvasItem>;
}

/** The document text as `canvas_load` answered it: null (no file) is absent. */
export function parseCanvas(text: string | null): ParseResult {
  // A zero-length file holds nothing that a save could lose.
  if (text === null || text.trim() === '') return { kind: 'absent' };
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch (e) {
    return { kind: 'invalid', reason: e instanceof Error ? e.message : String(e) };
  }
  if (!isObject(raw)) return { kind: 'invalid', reason: 'not a JSON object' };
  if (raw.version !== 1) return { kind: 'invalid', reason: `version ${JSON.stringify(raw.version) ?? 'missing'}` };
  return { kind: 'ok', doc: readDocument(raw) };
}

function readDocument(raw: Json): CanvasDocument {
  const doc = emptyDocument();
  const viewport = readViewport(raw.viewport);
  if (viewport) doc.viewport = viewport;
  doc.items = readItems(raw.items);
  doc.groups = readList(raw.groups, readGroup);
  doc.notes = readList(raw.notes, readNote);
  doc.edges = readList(raw.edges, readEdge);
  doc.draws = readList(raw.draws, readDrawing);
  return doc;
}

function readViewport(v: unknown): Viewport | undefined {
  if (!isObject(v) || !isNum(v.scale) || !isNum(v.ox) || !isNum(v.oy)) return undefined;
  // A zero or negative zoom would hide the whole board.
  if (v.scale <= 0) return undefined;
  return { scale: v.scale, ox: v.ox, oy: v.oy };
}

function readItems(v: unknown): Record<string, CanvasItem> {
  const items = itemTable();
  if (!isObject(v)) return items;
  for (const [key, value] of Object.entries(v)) {
    const item = readItem(value);
    const lower = key.toLowerCase();
    // Keys are lower-cased names; a hand-written key in capitals still finds its entry.
    if (item && !Object.hasOwn(items, lower)) items[lower] = item;
  }
  return items;
}

export function readItem(v: unknown): CanvasItem | null {
  if (!isObject(v) || !isNum(v.x) || !isNum(v.y)) return null;
  const item: CanvasItem = { x: v.x, y: v.y };
  if (isNum(v.w)) item.w = v.w;
  if (isNum(v.h)) item.h = v.h;
  if (v.live === true) item.live = true;
  if (v.open === true) item.open = true;
  return item;
}

/** Elements in order; a bad one or a second one with the same id is dropped. */
function readList<T extends { id: string }>(v: unknown, read: (e: Json, id: string) => T | null): T[] {
  if (!Array.isArray(v)) return [];
  const seen = new Set<string>();
  const out: T[] = [];
  for (const e of v) {
    if (!isObject(e)) continue;
    const id = str(e.id);
    if (id === undefined || seen.has(id)) continue;
    const el = read(e, id);
    if (!el) continue;
    seen.add(id);
    out.push(el);
  }
  return out;
}

function readGroup(e: Json, id: string): CanvasGroup {
  const g: CanvasGroup = { id, x: num(e.x, 0), y: num(e.y, 0), w: num(e.w, 200), h: num(e.h, 140), label: str(e.label) ?? '' };
  const color = plainColour(e.color);
  if (color !== undefined) g.color = color;
  return g;
}

function readNote(e: Json, id: string): CanvasNote {
  const n: CanvasNote = { id, x: num(e.x, 0), y: num(e.y, 0), w: num(e.w, 200), h: num(e.h, 120), text: str(e.text) ?? '' };
  const color = plainColour(e.color);
  if (color !== undefined) n.color = color;
  return n;
}

function readEdge(e: Json, id: string): CanvasEdge | null {
  const from = str(e.from);
  const to = str(e.to);
  if (from === undefined || to === undefined) return null;
  const edge: CanvasEdge = { id, from, to, fromSide: side(e.fromSide, 'right'), toSide: side(e.toSide, 'left') };
  const label = str(e.label);
  if (label) edge.label = label;
  return edge;
}

function readDrawing(e: Json, id: string): CanvasDrawing | null {
  const strokes = Array.isArray(e.strokes) ? e.strokes.map(readStroke).filter((s): s is CanvasStroke => s !== null) : [];
  if (strokes.length === 0) return null;
  return { id, x: num(e.x, 0), y: num(e.y, 0), w: num(e.w, 100), h: num(e.h, 100), strokes };
}

export function readStroke(v: unknown): CanvasStroke | null {
  if (!isObject(v) || !Array.isArray(v.pts)) return null;
  const numbers = v.pts.filter(isNum);
  const pts = numbers.slice(0, numbers.length - (numbers.length % 3));
  if (pts.length < 3) return null;
  // Colours reach SVG fill attributes and style properties: only plain colours are taken.
  return { color: plainColour(v.color) ?? '#888888', size: num(v.size, 4), pts };
}

/** Compact JSON, keys in the document's fixed order; numbers that are not finite never reach the file. */
export function serializeCanvas(doc: CanvasDocument): string {
  const out: Record<string, unknown> = { version: 1 };
  if (doc.viewport) out.viewport = { scale: doc.viewport.scale, ox: doc.viewport.ox, oy: doc.viewport.oy };
  const items: Record<string, unknown> = {};
  for (const [key, it] of Object.entries(doc.items)) {
    Object.defineProperty(items, key, { value: writeItem(it), enumerable: true, writable: true, configurable: true });
  }
  out.items = items;
  out.groups = doc.groups.map((g) => withColor({ id: g.id, x: g.x, y: g.y, w: g.w, h: g.h, label: g.label }, g.color));
  out.notes = doc.notes.map((n) => withColor({ id: n.id, x: n.x, y: n.y, w: n.w, h: n.h, text: n.text }, n.color));
  out.edges = doc.edges.map(writeEdge);
  out.draws = doc.draws.map(writeDrawing);
  return JSON.stringify(out, (_k, v) => (typeof v === 'number' && !Number.isFinite(v) ? 0 : v));
}

function writeItem(it: CanvasItem): Record<string, unknown> {
  const o: Record<string, unknown> = { x: it.x, y: it.y };
  if (it.w !== undefined) o.w = it.w;
  if (it.h !== undefined) o.h = it.h;
  if (it.live) o.live = true;
  if (it.open) o.open = true;
  return o;
}

function withColor(o: Record<string, unknown>, color: string | undefined): Record<string, unknown> {
  if (color !== undefined) o.color = color;
  return o;
}

function writeEdge(e: CanvasEdge): Record<string, unknown> {
  const o: Record<string, unknown> = { id: e.id, from: e.from, to: e.to, fromSide: e.fromSide, toSide: e.toSide };
  if (e.label) o.label = e.label;
  return o;
}

function writeDrawing(d: CanvasDrawing): Record<string, unknown> {
  return {
    id: d.id, x: round2(d.x), y: round2(d.y), w: round2(d.w), h: round2(d.h),
    strokes: d.strokes.map((s) => ({ color: s.color, size: round2(s.size), pts: s.pts.map(round2) })),
  };
}
