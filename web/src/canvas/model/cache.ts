// What every board of this page shares: the last known document per folder,
// and the boards listening for renames and for each other's saves.
import { itemTable, parseCanvas, serializeCanvas } from './document';
import type { CanvasDocument } from './types';
import { itemKey } from './types';

/** The back end's document storage; tests hand in their own. */
export interface CanvasIo {
  load(dir: string): Promise<string | null>;
  save(dir: string, json: string): Promise<unknown>;
}

export interface CanvasListener {
  /** Another board of the folder saved this document. */
  updated?(doc: CanvasDocument): void;
  /** An entry of the folder was renamed; keys are lower-cased names. */
  renamed?(fromKey: string, toKey: string): void;
}

const cache = new Map<string, CanvasDocument>();
const listeners = new Map<string, Set<CanvasListener>>();
const turns = new Map<string, Promise<unknown>>();

/** One spelling per folder: trailing separators do not make another folder. */
export function folderKey(dir: string): string {
  const trimmed = dir.replace(/[\\/]+$/, '');
  return trimmed === '' ? dir.slice(0, 1) : trimmed;
}

export function cachedDocument(dir: string): CanvasDocument | undefined {
  return cache.get(folderKey(dir));
}

export function cacheDocument(dir: string, doc: CanvasDocument): void {
  cache.set(folderKey(dir), doc);
}

/** Forget every cached document (tests; a page starting over). */
export function clearCanvasCache(): void {
  cache.clear();
}

/** Listen for the folder's renames and saves; answers the function that stops it. */
export function listenCanvas(dir: string, listener: CanvasListener): () => void {
  const key = folderKey(dir);
  let set = listeners.get(key);
  if (!set) listeners.set(key, (set = new Set()));
  set.add(listener);
  return () => {
    set.delete(listener);
    if (set.size === 0) listeners.delete(key);
  };
}

/**
 * Runs the saves of one folder one after another, whichever board makes them:
 * a save reads, merges, writes and announces before the next one reads, so
 * every board has heard the last save when its own begins.
 */
export function inTurn<T>(dir: string, run: () => Promise<T>): Promise<T> {
  const key = folderKey(dir);
  const done = (turns.get(key) ?? Promise.resolve()).then(run, run);
  const settled = done.then(() => undefined, () => undefined);
  turns.set(key, settled);
  void settled.then(() => {
    if (turns.get(key) === settled) turns.delete(key);
  });
  return done;
}

/** Tell every other board of the folder about a saved document; the sender hears nothing. */
export function announceCanvas(dir: string, doc: CanvasDocument, sender?: CanvasListener): void {
  for (const l of [...(listeners.get(folderKey(dir)) ?? [])]) if (l !== sender) l.updated?.(doc);
}

/** The document with one item key moved and `file:` ends re-pointed; null when nothing moves. */
export function renamedDocument(doc: CanvasDocument, fromKey: string, toKey: string): CanvasDocument | null {
  const has = (k: string) => Object.hasOwn(doc.items, k);
  const moveItem = has(fromKey) && !has(toKey);
  const from = `file:${fromKey}`;
  const to = `file:${toKey}`;
  const touchesEdge = doc.edges.some((e) => e.from === from || e.to === from);
  if (!moveItem && !touchesEdge) return null;
  const items = itemTable();
  for (const [k, v] of Object.entries(doc.items)) {
    if (moveItem && k === fromKey) items[toKey] = v;
    else items[k] = v;
  }
  const edges = doc.edges.map((e) => ({ ...e, from: e.from === from ? to : e.from, to: e.to === from ? to : e.to }));
  return { ...doc, items, edges };
}

/**
 * The host renamed `oldName` to `newName` in `dir`: the cache, the open boards
 * and the file follow. A change of letter case alone changes nothing. A file
 * that is not a valid document is left alone; failures are ignored. The file
 * is read and written in the folder's turn, after any save already running,
 * so that save cannot write the old name back over the new one.
 */
export async function canvasRenameItem(dir: string, oldName: string, newName: string, io: CanvasIo): Promise<void> {
  const fromKey = itemKey(oldName);
  const toKey = itemKey(newName);
  if (fromKey === toKey) return;
  const moveCached = () => {
    const cached = cachedDocument(dir);
    const moved = cached && renamedDocument(cached, fromKey, toKey);
    if (moved) cacheDocument(dir, moved);
  };
  moveCached();
  for (const l of [...(listeners.get(folderKey(dir)) ?? [])]) l.renamed?.(fromKey, toKey);
  await inTurn(dir, async () => {
    // A save that ran meanwhile cached what it wrote, maybe with the old key.
    moveCached();
    const disk = parseCanvas(await io.load(dir));
    if (disk.kind !== 'ok' || !Object.hasOwn(disk.doc.items, fromKey)) return;
    const next = renamedDocument(disk.doc, fromKey, toKey);
    if (next) await io.save(dir, serializeCanvas(next));
  }).catch(() => {
    // The next save of a board of this folder writes the moved key anyway.
  });
}
