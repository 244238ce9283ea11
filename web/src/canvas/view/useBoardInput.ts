// The board's input: pointer gestures, keys, clicks on the objects' buttons,
// double clicks and the context menu. Fields and the content of live cards
// keep their own input.
import { useMemo } from 'react';
import type { FileEntry } from '../../api/records';
import { liveCardMayClose } from '../live';
import type { BoardCore } from './boardCore';
import type { CardInfo } from './cards';
import { deleteEdge, deleteGroup, deleteNote, fitGroup, toggleLive, toggleOpen } from './edits';
import { type KeyActs, boardKey, nudgeSnapshots } from './keys';
import { selectionSet, shifted } from './moves';
import { type BoardActs, type BoardNow, NO_TRANSIENT, createPointer } from './pointer';
import { bigNudge, boardSettings } from './settings';

const inField = (t0: EventTarget | null) => !!(t0 as Element | null)?.closest?.('input, textarea, select, [contenteditable="true"]');

/** The pointer handler over the board as it is at each event. */
function boardPointer(core: BoardCore) {
  const { view, doc, now, props, setUi, setTr } = core;
  const get = (): BoardNow => ({
    view: view.live.current,
    content: doc.contentRef.current,
    cards: now.current.cards,
    boxes: now.current.boxes,
    sel: now.current.sel,
    snap: { on: boardSettings().snap, step: boardSettings().step },
    local: view.local,
    zoomFactor: view.zoomFactor,
  });
  const acts: BoardActs = {
    showView: (v) => view.show(v),
    markDirty: doc.markDirty,
    transient: (part) => setTr((cur) => (part === NO_TRANSIENT ? NO_TRANSIENT : { ...cur, ...part })),
    commit: (before, after) => {
      doc.pushUndo(before);
      doc.setContent(after);
      doc.markDirty();
    },
    setCursor: (i) => props.current.onCursor(i),
    toggleSelect: (name) => props.current.onToggleSelect(name),
    selectMany: (names, additive) => props.current.onSelectMany(names, additive),
    clearSelect: () => props.current.onClearSelect(),
    setGroups: (ids) => setUi((u) => ({ ...u, groups: ids })),
    toggleEdge: (id) => setUi((u) => ({ ...u, edge: u.edge === id ? null : id })),
    selectEdge: (id) => setUi((u) => ({ ...u, edge: id })),
    clearDrawing: () => setUi((u) => ({ ...u, drawing: null })),
    focus: core.focusBoard,
  };
  return createPointer(get, acts);
}

/** What the board's keys do; `nudgeGate` tells which nudge starts a new undo step. */
function keyActs(core: BoardCore, nudgeGate: ReturnType<typeof nudgeSnapshots>): KeyActs {
  const { doc, now, props, setUi } = core;
  return {
    undo: doc.undo,
    redo: doc.redo,
    selectAll: () => {
      props.current.onSelectMany(now.current.cards.map((c) => c.row.name), false);
      setUi((u) => ({ ...u, groups: new Set(doc.contentRef.current.groups.map((g) => g.id)) }));
    },
    nudge: (dx: number, dy: number, big: boolean) => {
      const set = selectionSet(now.current.sel, doc.contentRef.current, now.current.boxes);
      if (set.cards.size + set.groups.size + set.notes.size === 0) return false;
      const step = big ? bigNudge(boardSettings()) : 1;
      doc.change((c) => shifted(c, set, dx * step, dy * step), nudgeGate(doc.contentRef.current));
      return true;
    },
    edgeSelected: () => now.current.ui.edge !== null,
    deleteEdge: () => {
      const id = now.current.ui.edge;
      if (id) doc.change((c) => deleteEdge(c, id));
      setUi((u) => ({ ...u, edge: null }));
    },
    deselectEdge: () => setUi((u) => ({ ...u, edge: null })),
  };
}

const cardOf = (core: BoardCore, el: Element): CardInfo | undefined => {
  const key = el.closest('[data-cv="card"]')?.getAttribute('data-key');
  return key ? core.now.current.cards.find((c) => c.key === key) : undefined;
};
const idOf = (el: Element) => el.closest('[data-cv="group"], [data-cv="note"]')?.getAttribute('data-id') ?? null;

/** A click on one of the objects' buttons; false when the element is no such button. */
function clickButton(core: BoardCore, el: Element): boolean {
  const { doc, now, setUi } = core;
  const kind = el.getAttribute('data-cv');
  const card = cardOf(core, el);
  const id = idOf(el);
  if (kind === 'card-live' && card) {
    if (card.live && !liveCardMayClose(card.row.path)) return true;
    doc.change((c) => toggleLive(c, card.key));
  }
  else if (kind === 'card-open' && card) doc.change((c) => toggleOpen(c, card));
  else if (kind === 'group-fit' && id) doc.change((c) => fitGroup(c, id, now.current.cards));
  else if (kind === 'group-delete' && id) doc.change((c) => deleteGroup(c, id));
  else if (kind === 'note-delete' && id) doc.change((c) => deleteNote(c, id));
  else if (kind === 'edge-delete') {
    const edge = el.getAttribute('data-id');
    if (edge) doc.change((c) => deleteEdge(c, edge));
    setUi((u) => ({ ...u, edge: null }));
  } else if (kind === 'color' && id) {
    const c = doc.contentRef.current;
    const color = [...c.groups, ...c.notes].find((x) => x.id === id)?.color;
    doc.pushUndo(c);
    setUi((u) => ({ ...u, colors: { id, anchor: el.getBoundingClientRect(), color } }));
  } else return false;
  return true;
}

/** A double click: a card opens its entry, a group's head or a connector takes its label field. */
function doubleClick(core: BoardCore, target: Element, openEntry: (entry: FileEntry) => void) {
  if (inField(target) || target.closest('button') || target.closest('[data-cv="card-body"]')) return;
  const mark = target.closest('[data-cv]');
  const kind = mark?.getAttribute('data-cv');
  if (kind === 'card' || kind === 'card-head' || (mark && mark.closest('[data-cv="card"]') && kind !== 'port' && kind !== 'resize')) {
    const card = cardOf(core, target);
    if (card) openEntry(card.row);
  } else if (kind === 'group-head') {
    const id = idOf(target);
    if (id) core.setUi((u) => ({ ...u, editing: { kind: 'group', id } }));
  } else if (kind === 'edge') {
    const id = mark!.getAttribute('data-id');
    if (id) core.setUi((u) => ({ ...u, editing: { kind: 'edge', id }, edge: id }));
  }
}

/** Follows a gesture begun on the board through the window until the button is released. */
function followGesture(pointer: ReturnType<typeof createPointer>) {
  const move = (ev: PointerEvent) => pointer.move(ev);
  const up = (ev: PointerEvent) => {
    window.removeEventListener('pointermove', move);
    window.removeEventListener('pointerup', up);
    window.removeEventListener('pointercancel', up);
    pointer.up(ev);
  };
  window.addEventListener('pointermove', move);
  window.addEventListener('pointerup', up);
  window.addEventListener('pointercancel', up);
}

/** The board element's handlers; while the pen draws, the board leaves presses and keys to it. */
export function useBoardInput(core: BoardCore, penActive: boolean, openEntry: (entry: FileEntry) => void) {
  const pointer = useMemo(() => boardPointer(core), []);
  const nudgeGate = useMemo(() => nudgeSnapshots(), []);
  const keys = keyActs(core, nudgeGate);

  return {
    onPointerDown(e: React.PointerEvent) {
      if (penActive) return;
      const target = e.target as Element;
      if (target.closest('[data-cv="ui"]')) return;
      if (!inField(target)) core.focusBoard();
      if (inField(target) || target.closest('[data-cv="card-body"]') || target.closest('button')) return;
      if (e.button === 1) e.preventDefault();
      if (pointer.down(e.nativeEvent, target)) followGesture(pointer);
    },
    onClick(e: React.MouseEvent) {
      const btn = (e.target as Element).closest('button[data-cv]');
      if (btn && clickButton(core, btn)) e.stopPropagation();
    },
    onDoubleClick(e: React.MouseEvent) {
      doubleClick(core, e.target as Element, openEntry);
    },
    onContextMenu(e: React.MouseEvent) {
      const target = e.target as Element;
      if (inField(target) || target.closest('[data-cv="card-body"]') || target.closest('[data-cv="ui"]')) return;
      e.preventDefault();
      e.stopPropagation();
      const card = cardOf(core, target);
      core.props.current.onRowContext(card?.row ?? null, e.clientX, e.clientY, e.shiftKey, e.ctrlKey || e.metaKey);
    },
    onKeyDown(e: React.KeyboardEvent) {
      if (penActive) return;
      if (boardKey(e, keys)) {
        e.preventDefault();
        e.stopPropagation();
      }
    },
  };
}
