// The three-way merge that lets several boards (and windows) of one folder
// write one document: whatever this board changed since its base wins, and
// everything it did not touch is taken from the file.
import { itemTable } from './document';
import type { CanvasDocument, CanvasDrawing, CanvasEdge, CanvasGroup, CanvasItem, CanvasNote } from './types';

const sameItem = (a: CanvasItem, b: CanvasItem): boolean =>
  a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h && !!a.live === !!b.live && !!a.open === !!b.open;

const sameGroup = (a: CanvasGroup, b: CanvasGroup): boolean =>
  a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h && a.label === b.label && a.color === b.color;

const sameNote = (a: CanvasNote, b: CanvasNote): boolean =>
  a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h && a.text === b.text && a.color === b.color;

const sameEdge = (a: CanvasEdge, b: CanvasEdge): boolean =>
  a.from === b.from && a.fromSide === b.fromSide && a.to === b.to && a.toSide === b.toSide && (a.label ?? '') === (b.label ?? '');

const sameDrawing = (a: CanvasDrawing, b: CanvasDrawing): boolean =>
  a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h && a.strokes.length === b.strokes.length
  && a.strokes.every((s, i) => {
    const t = b.strokes[i];
    return s.color === t.color && s.size === t.size && s.pts.length === t.pts.length && s.pts.every((v, j) => v === t.pts[j]);
  });

/** One decision per key: mine where it changed since base, else theirs. */
function pick<T>(base: T | undefined, mine: T | undefined, theirs: T | undefined, same: (a: T, b: T) => boolean): T | undefined {
  if (mine !== undefined && base === undefined) return mine;
  if (mine === undefined && base !== undefined) return undefined;
  if (mine !== undefined && base !== undefined && !same(mine, base)) return mine;
  return theirs;
}

function mergeItems(base: CanvasDocument, mine: CanvasDocument, theirs: CanvasDocument, listed?: ReadonlySet<string>, gridOnly?: ReadonlySet<string>) {
  const out = itemTable();
  for (const [k, v] of Object.entries(theirs.items)) out[k] = v;
  const keys = new Set([...Object.keys(base.items), ...Object.keys(mine.items)]);
  for (const k of keys) {
    // A place the board's grid gave (never moved) yields to any stored place.
    if (gridOnly?.has(k) && own(theirs.items, k) !== undefined) continue;
    const got = pick(own(base.items, k), own(mine.items, k), own(theirs.items, k), sameItem);
    if (got === undefined) delete out[k];
    else out[k] = got;
  }
  if (listed) for (const k of Object.keys(out)) if (!listed.has(k)) delete out[k];
  return out;
}

const own = <T>(table: Record<string, T>, key: string): T | undefined => (Object.hasOwn(table, key) ? table[key] : undefined);

/** By id: mine's survivors in mine's order, then what only theirs has, in theirs' order. */
function mergeList<T extends { id: string }>(base: T[], mine: T[], theirs: T[], same: (a: T, b: T) => boolean): T[] {
  const byId = (list: T[]) => new Map(list.map((e) => [e.id, e]));
  const b = byId(base);
  const m = byId(mine);
  const t = byId(theirs);
  const out: T[] = [];
  for (const e of mine) {
    const got = pick(b.get(e.id), e, t.get(e.id), same);
    if (got !== undefined) out.push(got);
  }
  for (const e of theirs) {
    if (m.has(e.id)) continue;
    const got = pick(b.get(e.id), undefined, e, same);
    if (got !== undefined) out.push(got);
  }
  return out;
}

/** Drop connectors whose ends are gone: files not listed (when a listing is given), groups or notes not kept. */
export function liveEdges(doc: Pick<CanvasDocument, 'edges' | 'groups' | 'notes'>, listed?: ReadonlySet<string>): CanvasEdge[] {
  const objects = new Set([...doc.groups.map((g) => g.id), ...doc.notes.map((n) => n.id)]);
  const alive = (ref: string) => {
    if (ref.startsWith('file:')) return !listed || listed.has(ref.slice(5));
    if (ref.startsWith('obj:')) return objects.has(ref.slice(4));
    return false;
  };
  return doc.edges.filter((e) => alive(e.from) && alive(e.to));
}

/**
 * base: the document this board last loaded, saved or received; mine: the
 * board now; theirs: the file now (or another board's announcement).
 * `listed`: lower-cased names of the folder's entries, to drop what is gone.
 * `gridOnly`: keys of mine whose item is only the grid's place for an entry
 * that had none; another board's stored place of such an entry wins.
 * The viewport is this board's own.
 */
export function mergeDocuments(
  base: CanvasDocument, mine: CanvasDocument, theirs: CanvasDocument, listed?: ReadonlySet<string>, gridOnly?: ReadonlySet<string>,
): CanvasDocument {
  const merged: CanvasDocument = {
    version: 1,
    items: mergeItems(base, mine, theirs, listed, gridOnly),
    groups: mergeList(base.groups, mine.groups, theirs.groups, sameGroup),
    notes: mergeList(base.notes, mine.notes, theirs.notes, sameNote),
    edges: mergeList(base.edges, mine.edges, theirs.edges, sameEdge),
    draws: mergeList(base.draws, mine.draws, theirs.draws, sameDrawing),
  };
  const viewport = mine.viewport ?? theirs.viewport;
  if (viewport) merged.viewport = viewport;
  merged.edges = liveEdges(merged, listed);
  return merged;
}
