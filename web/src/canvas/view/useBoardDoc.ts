// The document side of one open board: loading the folder's document,
// placing new entries, the content with its undo stack, and the save
// pipeline (debounced saves merged with the file and with other boards).
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import type { Row } from '../../main/types';
import { type CanvasIo, renamedDocument } from '../model/cache';
import { canvasIo } from '../model/io';
import { CanvasSync, loadCanvasDocument } from '../model/sync';
import { type BoardContent, type CanvasDocument, type Viewport, emptyDocument, itemKey } from '../model/types';
import { UndoStack } from '../model/undo';
import { isCardRow, withPlaces } from './cards';
import { usableView } from './viewport';

const contentOf = (d: CanvasDocument): BoardContent => ({ items: d.items, groups: d.groups, notes: d.notes, edges: d.edges, draws: d.draws });
const EMPTY: BoardContent = contentOf(emptyDocument());

/** The item still holds only the place the grid gave it (unmoved, unsized, unmarked). */
const onlyGridPlaced = (i: BoardContent['items'][string] | undefined, p: { x: number; y: number }): boolean =>
  !!i && i.x === p.x && i.y === p.y && i.w === undefined && i.h === undefined && !i.live && !i.open;

export interface BoardDocDeps {
  cwd: string;
  /** The host's rows (filtered, maybe with the parent entry). */
  rows: readonly Row[];
  /** Every entry of the folder, also those a filter or the hidden setting leave out. */
  allNames(): ReadonlySet<string>;
  view(): Viewport;
  /** A folder opens: the view, the selections and the marks start afresh. */
  reset(): void;
  /** The folder's document is ready: its stored view, or null to fit. */
  opened(view: Viewport | null): void;
  /** The file is not a document the board may write (reason), or writable again. */
  blocked(reason: string | null): void;
  io?: CanvasIo;
}

/** Where the grid put entries that had no item: such a place never overrides a stored one in a merge. */
function useGridPlaces(contentRef: { readonly current: BoardContent }) {
  const places = useRef(new Map<string, { x: number; y: number }>());
  const place = useCallback((rows: readonly Row[], items: BoardContent['items'], opening: boolean) => {
    const out = withPlaces(rows, items, opening);
    if (out !== items) for (const [k, v] of Object.entries(out)) if (!Object.hasOwn(items, k)) places.current.set(k, { x: v.x, y: v.y });
    return out;
  }, []);
  /** Keys whose item is still only the grid's place (unmoved, unsized, unmarked). */
  const gridPlaced = useCallback((): ReadonlySet<string> => {
    const items = contentRef.current.items;
    const out = new Set<string>();
    for (const [k, p] of places.current) {
      const i = Object.hasOwn(items, k) ? items[k] : undefined;
      if (onlyGridPlaced(i, p)) out.add(k);
    }
    return out;
  }, []);
  /**
   * An entry the user has moved, sized or marked keeps its item from now on,
   * even when an undo brings it back to its grid place: a merge must not take
   * the file's place over it as it would over a place the grid only proposed.
   */
  const forgetChanged = useCallback(() => {
    const items = contentRef.current.items;
    for (const [k, p] of places.current) {
      const i = Object.hasOwn(items, k) ? items[k] : undefined;
      if (i && !onlyGridPlaced(i, p)) places.current.delete(k);
    }
  }, []);
  const clear = useCallback(() => {
    places.current = new Map();
  }, []);
  return { place, gridPlaced, forgetChanged, clear };
}

/** The undo stack with whether each way can step, as state the toolbar draws. */
function useUndoStack() {
  const undo = useRef(new UndoStack<BoardContent>());
  const [stacks, setStacks] = useState({ undo: false, redo: false });
  const noteStacks = useCallback(() => setStacks({ undo: undo.current.canUndo, redo: undo.current.canRedo }), []);
  return { undo, stacks, noteStacks };
}

export function useBoardDoc(d: BoardDocDeps) {
  const [content, setContentState] = useState<BoardContent>(EMPTY);
  const [ready, setReady] = useState(false);
  const [blocked, setBlocked] = useState<string | null>(null);
  const contentRef = useRef(content);
  const sync = useRef<CanvasSync | null>(null);
  const { undo, stacks, noteStacks } = useUndoStack();
  const deps = useRef(d);
  deps.current = d;
  const rowsRef = useRef(d.rows);
  rowsRef.current = d.rows;
  const grid = useGridPlaces(contentRef);
  const place = grid.place;

  const setContent = useCallback((c: BoardContent) => {
    contentRef.current = c;
    setContentState(c);
  }, []);

  const snapshotDoc = useCallback((): CanvasDocument => ({ version: 1, viewport: deps.current.view(), ...contentRef.current }), []);

  // The names as of the last commit: when the folder switches, the old board's last save must not see the new folder's entries.
  const committedNames = useRef(d.allNames);
  useLayoutEffect(() => {
    committedNames.current = d.allNames;
  });

  useLayoutEffect(() => {
    let live = true;
    deps.current.reset();
    grid.clear();
    const io = deps.current.io ?? canvasIo;
    setReady(false);
    setBlocked(null);
    undo.current.clear();
    noteStacks();
    setContent(EMPTY);
    // What the board held when it closed: the last save of a folder runs after the next one opened.
    let frozen: { doc: CanvasDocument; names: ReadonlySet<string>; placed: ReadonlySet<string> } | null = null;
    let opened: CanvasSync | null = null;
    void loadCanvasDocument(d.cwd, io).then((loaded) => {
      if (!live) return;
      const s = new CanvasSync(d.cwd, loaded, {
        snapshot: () => frozen?.doc ?? snapshotDoc(),
        listedKeys: () => frozen?.names ?? deps.current.allNames(),
        gridPlaced: () => frozen?.placed ?? grid.gridPlaced(),
        apply: (doc) => setContent({ ...contentOf(doc), items: place(rowsRef.current, doc.items, false) }),
        renamed: (from, to) => {
          const moved = renamedDocument(snapshotDoc(), from, to);
          if (moved) setContent(contentOf(moved));
        },
        blocked: (reason) => {
          setBlocked(reason);
          deps.current.blocked(reason);
        },
      }, io);
      sync.current = s;
      opened = s;
      const doc = s.document;
      setContent({ ...contentOf(doc), items: place(rowsRef.current, doc.items, true) });
      setBlocked(s.blocked);
      if (s.blocked) deps.current.blocked(s.blocked);
      setReady(true);
      deps.current.opened(usableView(doc.viewport));
    });
    return () => {
      live = false;
      if (!opened) return;
      // Switching folder (or closing) saves the old one at once.
      frozen = { doc: snapshotDoc(), names: committedNames.current(), placed: grid.gridPlaced() };
      void opened.close();
      if (sync.current === opened) sync.current = null;
    };
  }, [d.cwd]);

  // Entries that appear later take their stored place or the grid below the lowest card.
  useLayoutEffect(() => {
    if (!ready) return;
    const c = contentRef.current;
    const items = place(d.rows, c.items, false);
    if (items !== c.items) setContent({ ...c, items });
  }, [d.rows, ready]);

  /** A change by the user: items it moved, sized or marked leave the grid's places, and the sync saves soon. */
  const markDirty = useCallback(() => {
    grid.forgetChanged();
    sync.current?.markDirty();
  }, []);

  /** A change of the content: an undo snapshot first (unless `snapshot` is false), then dirty. */
  const change = useCallback((f: (c: BoardContent) => BoardContent, snapshot = true) => {
    const before = contentRef.current;
    const after = f(before);
    if (after === before) return;
    if (snapshot) {
      undo.current.push(before);
      noteStacks();
    }
    setContent(after);
    markDirty();
  }, []);

  /** Records the state before a change made elsewhere (a drag's start). */
  const pushUndo = useCallback((before: BoardContent) => {
    undo.current.push(before);
    noteStacks();
  }, []);

  const step = useCallback((redo: boolean) => {
    const cur = contentRef.current;
    const next = redo ? undo.current.redo(cur) : undo.current.undo(cur);
    noteStacks();
    if (!next) return;
    setContent({ ...next, items: place(rowsRef.current, next.items, false) });
    markDirty();
  }, []);

  return {
    content,
    contentRef,
    setContent,
    ready,
    blocked,
    canUndo: stacks.undo,
    canRedo: stacks.redo,
    change,
    pushUndo,
    markDirty,
    undo: () => step(false),
    redo: () => step(true),
    snapshotDoc,
  };
}

export type BoardDoc = ReturnType<typeof useBoardDoc>;

/** Lower-cased names of a folder's entries as the board keys them. */
export function keysOf(rows: readonly { name: string; isUp?: boolean }[]): Set<string> {
  const out = new Set<string>();
  for (const r of rows) if (isCardRow(r as Row)) out.add(itemKey(r.name));
  return out;
}
