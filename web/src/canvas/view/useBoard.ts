// Everything one board holds and does, put together for `CanvasView`: the
// document and its saves, the view, the cards with their selection, the
// gestures, keys and clicks, and the actions handed to the host.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { FileEntry } from '../../api/records';
import { t } from '../../i18n/lang';
import { liveCardMayClose, liveCardsMayClose } from '../live';
import type { Row } from '../../main/types';
import { newObjectId } from '../model/ids';
import { type BoardContent, type Box, type Viewport, itemKey } from '../model/types';
import { type CardInfo, cardsOf, isCardRow } from './cards';
import { boardSlots } from './slots';
import { type AlignAction, addGroup, alignCards, deleteEdge, deleteGroup, deleteNote, fitGroup, labelEdge, packCards, resetCards, setColor, toggleLive, toggleOpen } from './edits';
import { boardKey, nudgeSnapshots } from './keys';
import { EMPTY_SET, selectionSet, shifted } from './moves';
import type { ObjectEdits } from './Objects';
import { type BoardActs, type BoardNow, NO_TRANSIENT, type Transient, createPointer } from './pointer';
import { bigNudge, boardSettings } from './settings';
import type { ToolId } from './Toolbar';
import type { BoardActions, CanvasViewProps } from './types';
import { keysOf, useBoardDoc } from './useBoardDoc';
import { useBoardView } from './useBoardView';
import { BUTTON_STEP, HOME_VIEW, WHEEL_STEP, boundsOf, fitView, toBoard, zoomAround } from './viewport';
import { boardExports } from './exports';

interface BoardUi {
  groups: ReadonlySet<string>;
  edge: string | null;
  drawing: string | null;
  editing: { kind: 'group' | 'edge'; id: string } | null;
  focusNote: string | null;
  colors: { id: string; anchor: DOMRect; color?: string } | null;
}

const FRESH_UI: BoardUi = { groups: EMPTY_SET, edge: null, drawing: null, editing: null, focusNote: null, colors: null };

/** The element between `from` and `body` whose content overflows vertically, if any. */
function scrollerOf(from: Element, body: Element): HTMLElement | null {
  for (let el: Element | null = from; el && body.contains(el); el = el.parentElement) {
    const h = el as HTMLElement;
    const style = getComputedStyle(h);
    if (h.scrollHeight > h.clientHeight + 1 && /(auto|scroll)/.test(style.overflowY)) return h;
  }
  return null;
}

const inField = (t0: EventTarget | null) => !!(t0 as Element | null)?.closest?.('input, textarea, select, [contenteditable="true"]');

export function useBoard(props: CanvasViewProps) {
  const view = useBoardView();
  const propsRef = useRef(props);
  propsRef.current = props;
  const [natural, setNatural] = useState<ReadonlyMap<string, { w: number; h: number }>>(new Map());
  const [tr, setTr] = useState<Transient>(NO_TRANSIENT);
  const [ui, setUi] = useState<BoardUi>(FRESH_UI);
  const [penActive, setPenActive] = useState(false);
  const [fitWish, setFitWish] = useState(0);
  const pendingFit = useRef(false);
  const settings = boardSettings();

  const allNames = useMemo(() => {
    const names = keysOf(props.state.entries ?? props.rows);
    return () => names;
  }, [props.state.entries, props.rows]);

  const doc = useBoardDoc({
    cwd: props.cwd,
    rows: props.rows,
    allNames,
    view: () => view.live.current,
    reset: () => {
      view.show(HOME_VIEW, true);
      setUi(FRESH_UI);
      setTr(NO_TRANSIENT);
      setNatural(new Map());
      setPenActive(false);
      pendingFit.current = false;
    },
    opened: (v) => {
      if (v) view.show(v, true);
      else {
        pendingFit.current = true;
        setFitWish((n) => n + 1);
      }
    },
    blocked: (reason) => {
      if (reason !== null) {
        propsRef.current.onNotice?.(t('캔버스 문서가 올바르지 않아 덮어쓰지 않습니다: {why}', 'The canvas document is not valid and is left untouched: {why}', { why: reason }), 'error');
      }
    },
  });

  const cards = useMemo(() => cardsOf(props.rows, doc.content.items, natural), [props.rows, doc.content.items, natural]);
  const boxes = useMemo(() => new Map(cards.map((c) => [c.key, c.box])), [cards]);
  const selCardsList = useMemo(() => cards.filter((c) => props.state.selected.has(c.row.name)), [cards, props.state.selected]);
  const sel = useMemo(() => ({ cards: new Set(selCardsList.map((c) => c.key)), groups: ui.groups }), [selCardsList, ui.groups]);
  const cursorRow = props.rows[props.state.cursor];
  const cursorKey = cursorRow && isCardRow(cursorRow) ? itemKey(cursorRow.name) : null;

  const now = useRef<{ cards: CardInfo[]; boxes: ReadonlyMap<string, Box>; sel: typeof sel; ui: BoardUi; natural: typeof natural }>(null!);
  now.current = { cards, boxes, sel, ui, natural };

  // ---- view -------------------------------------------------------------------------------------

  const fit = useCallback(() => {
    const c = doc.contentRef.current;
    const all: Box[] = [...now.current.cards.map((x) => x.box), ...c.groups, ...c.notes, ...c.draws];
    const v = fitView(boundsOf(all), view.board.current?.clientWidth ?? 0, view.board.current?.clientHeight ?? 0);
    if (v) view.show(v, true);
  }, []);

  useLayoutEffect(() => {
    if (!pendingFit.current || !doc.ready || view.size.w === 0) return;
    pendingFit.current = false;
    fit();
  }, [doc.ready, view.size, cards, fitWish]);

  const zoomBy = (factor: number) => {
    const el = view.board.current;
    view.show(zoomAround(view.live.current, factor, (el?.clientWidth ?? 0) / 2, (el?.clientHeight ?? 0) / 2));
    doc.markDirty();
  };

  useEffect(() => {
    const el = view.board.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      // Over a live card that is the only selected item and whose content overflows, the wheel scrolls that content.
      const target = e.target as Element | null;
      const body = target?.closest?.('[data-cv="card-body"]');
      const owner = body?.closest('[data-cv="card"]')?.getAttribute('data-key');
      const only = now.current.sel.cards.size === 1 && now.current.sel.groups.size === 0 && !!owner && now.current.sel.cards.has(owner);
      const scroller = only && body ? scrollerOf(target!, body) : null;
      if (scroller) {
        e.preventDefault();
        scroller.scrollTop += e.deltaY / view.live.current.scale;
        return;
      }
      e.preventDefault();
      if (e.deltaY === 0) return;
      const at = view.local(e.clientX, e.clientY);
      view.show(zoomAround(view.live.current, e.deltaY < 0 ? WHEEL_STEP : 1 / WHEEL_STEP, at.x, at.y));
      doc.markDirty();
    };
    el.addEventListener('wheel', wheel, { passive: false });
    return () => el.removeEventListener('wheel', wheel);
  }, []);

  // ---- changes ----------------------------------------------------------------------------------

  const centreBox = (w: number, h: number): Box => {
    const el = view.board.current;
    const c = toBoard(view.live.current, (el?.clientWidth ?? 0) / 2, (el?.clientHeight ?? 0) / 2);
    return { x: c.x - w / 2, y: c.y - h / 2, w, h };
  };
  const focusBoard = () => view.board.current?.focus({ preventScroll: true });

  const livePaths = () => now.current.cards.filter((c) => c.live).map((c) => c.row.path);
  /** Opens an entry; the host asks about unsaved live editors before it leaves the folder. */
  const openEntry = useCallback((entry: FileEntry) => propsRef.current.onOpen(entry as Row), []);

  const tidySelected = () => {
    const list = now.current.sel.cards.size > 0 ? now.current.cards.filter((c) => now.current.sel.cards.has(c.key)) : now.current.cards;
    doc.change((c) => packCards(c, list, boardSettings().gap));
    focusBoard();
  };
  const resetLayout = () => {
    if (!liveCardsMayClose(livePaths())) return;
    doc.change((c) => resetCards(c, now.current.cards, boardSettings().gap, now.current.natural));
    pendingFit.current = true;
    setFitWish((n) => n + 1);
  };
  const addNote = () => {
    const id = newObjectId('note');
    doc.change((c) => ({ ...c, notes: [...c.notes, { id, text: '', ...centreBox(200, 120) }] }));
    setUi((u) => ({ ...u, focusNote: id }));
  };
  const addGroupNow = () => {
    const id = newObjectId('grp');
    const selected = now.current.cards.filter((c) => now.current.sel.cards.has(c.key));
    doc.change((c) => addGroup(c, id, t('그룹', 'Group'), selected, centreBox(300, 200)));
    setUi((u) => ({ ...u, editing: { kind: 'group', id } }));
  };

  const runTool = (id: ToolId) => {
    if (id === 'zoom-in') zoomBy(BUTTON_STEP);
    else if (id === 'zoom-out') zoomBy(1 / BUTTON_STEP);
    else if (id === 'fit') fit();
    else if (id === 'pack') tidySelected();
    else if (id === 'reset') resetLayout();
    else if (id === 'undo') doc.undo();
    else if (id === 'redo') doc.redo();
    else if (id === 'note') addNote();
    else if (id === 'group') addGroupNow();
    else if (id === 'draw') setPenActive((on) => !on);
    else if (id === 'up') propsRef.current.onUp();
  };

  const align = (how: AlignAction) => doc.change((c) => alignCards(c, now.current.cards.filter((x) => now.current.sel.cards.has(x.key)), how));

  const edits: ObjectEdits & { edgeLabel(id: string, text: string | null): void } = useMemo(() => ({
    groupLabel(id, text) {
      setUi((u) => ({ ...u, editing: null }));
      const g = doc.contentRef.current.groups.find((x) => x.id === id);
      if (text === null || !g || text === g.label) return;
      doc.change((c) => ({ ...c, groups: c.groups.map((x) => (x.id === id ? { ...x, label: text } : x)) }));
    },
    noteFocus(id) {
      // A note just added took its snapshot when it was made.
      if (now.current.ui.focusNote !== id) doc.pushUndo(doc.contentRef.current);
      setUi((u) => (u.focusNote === null ? u : { ...u, focusNote: null }));
    },
    noteText(id, text) {
      const c = doc.contentRef.current;
      doc.setContent({ ...c, notes: c.notes.map((n) => (n.id === id ? { ...n, text } : n)) });
      doc.markDirty();
    },
    noteBlur() {},
    edgeLabel(id, text) {
      setUi((u) => ({ ...u, editing: null }));
      if (text === null) return;
      const before = doc.contentRef.current;
      const after = labelEdge(before, id, text);
      const was = before.edges.find((e) => e.id === id)?.label ?? '';
      if (was !== text.trim()) doc.change(() => after);
    },
  }), []);

  const pickColor = useCallback((color: string | null) => {
    const target = now.current.ui.colors;
    if (!target) return;
    doc.setContent(setColor(doc.contentRef.current, target.id, color));
    doc.markDirty();
    setUi((u) => (u.colors ? { ...u, colors: { ...u.colors, color: color ?? undefined } } : u));
  }, []);
  const closeColors = useCallback(() => setUi((u) => ({ ...u, colors: null })), []);

  const onNatural = useCallback((key: string, w: number, h: number) => {
    setNatural((m) => {
      const old = m.get(key);
      if (old && old.w === w && old.h === h) return m;
      const next = new Map(m);
      next.set(key, { w, h });
      return next;
    });
  }, []);

  // ---- gestures, clicks and keys ----------------------------------------------------------------

  const pointer = useMemo(() => {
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
      setCursor: (i) => propsRef.current.onCursor(i),
      toggleSelect: (name) => propsRef.current.onToggleSelect(name),
      selectMany: (names, additive) => propsRef.current.onSelectMany(names, additive),
      clearSelect: () => propsRef.current.onClearSelect(),
      setGroups: (ids) => setUi((u) => ({ ...u, groups: ids })),
      toggleEdge: (id) => setUi((u) => ({ ...u, edge: u.edge === id ? null : id })),
      selectEdge: (id) => setUi((u) => ({ ...u, edge: id })),
      clearDrawing: () => setUi((u) => ({ ...u, drawing: null })),
      focus: focusBoard,
    };
    return createPointer(get, acts);
  }, []);

  const nudgeGate = useMemo(() => nudgeSnapshots(), []);
  const keyActs = {
    undo: doc.undo,
    redo: doc.redo,
    selectAll: () => {
      propsRef.current.onSelectMany(now.current.cards.map((c) => c.row.name), false);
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

  const cardOf = (el: Element): CardInfo | undefined => {
    const key = el.closest('[data-cv="card"]')?.getAttribute('data-key');
    return key ? now.current.cards.find((c) => c.key === key) : undefined;
  };
  const idOf = (el: Element) => el.closest('[data-cv="group"], [data-cv="note"]')?.getAttribute('data-id') ?? null;

  const clickButton = (el: Element) => {
    const kind = el.getAttribute('data-cv');
    const card = cardOf(el);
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
  };

  const handlers = {
    onPointerDown(e: React.PointerEvent) {
      if (penActive) return;
      const target = e.target as Element;
      if (target.closest('[data-cv="ui"]')) return;
      if (!inField(target)) focusBoard();
      if (inField(target) || target.closest('[data-cv="card-body"]') || target.closest('button')) return;
      if (e.button === 1) e.preventDefault();
      if (!pointer.down(e.nativeEvent, target)) return;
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
    },
    onClick(e: React.MouseEvent) {
      const btn = (e.target as Element).closest('button[data-cv]');
      if (btn && clickButton(btn)) e.stopPropagation();
    },
    onDoubleClick(e: React.MouseEvent) {
      const target = e.target as Element;
      if (inField(target) || target.closest('button') || target.closest('[data-cv="card-body"]')) return;
      const mark = target.closest('[data-cv]');
      const kind = mark?.getAttribute('data-cv');
      if (kind === 'card' || kind === 'card-head' || (mark && mark.closest('[data-cv="card"]') && kind !== 'port' && kind !== 'resize')) {
        const card = cardOf(target);
        if (card) openEntry(card.row);
      } else if (kind === 'group-head') {
        const id = idOf(target);
        if (id) setUi((u) => ({ ...u, editing: { kind: 'group', id } }));
      } else if (kind === 'edge') {
        const id = mark!.getAttribute('data-id');
        if (id) setUi((u) => ({ ...u, editing: { kind: 'edge', id }, edge: id }));
      }
    },
    onContextMenu(e: React.MouseEvent) {
      const target = e.target as Element;
      if (inField(target) || target.closest('[data-cv="card-body"]') || target.closest('[data-cv="ui"]')) return;
      e.preventDefault();
      e.stopPropagation();
      const card = cardOf(target);
      propsRef.current.onRowContext(card?.row ?? null, e.clientX, e.clientY, e.shiftKey, e.ctrlKey || e.metaKey);
    },
    onKeyDown(e: React.KeyboardEvent) {
      if (penActive) return;
      if (boardKey(e, keyActs)) {
        e.preventDefault();
        e.stopPropagation();
      }
    },
  };

  // ---- what the host gets --------------------------------------------------------------------------

  const exportsOf = useMemo(() => boardExports(() => ({
    dir: propsRef.current.cwd,
    cards: now.current.cards.map((c) => ({ key: c.key, name: c.row.name, path: c.row.path, isDir: c.row.isDir, box: c.box })),
    groups: doc.contentRef.current.groups,
    notes: doc.contentRef.current.notes,
    edges: doc.contentRef.current.edges,
    draws: doc.contentRef.current.draws,
    selectedKeys: now.current.sel.cards,
    selectedGroups: now.current.sel.groups,
    edgeStyle: boardSettings().edgeStyle,
    boardEl: view.board.current,
  })), []);

  useEffect(() => {
    const register = propsRef.current.onRegisterActions;
    if (!register) return;
    const actions: BoardActions = {
      tidySelected: () => tidySelectedRef.current(),
      resetLayout: () => resetLayoutRef.current(),
      mayLeave: () => liveCardsMayClose(livePaths()),
      ...exportsOf,
    };
    register(actions);
    return () => register(null);
  }, []);
  const tidySelectedRef = useRef(tidySelected);
  tidySelectedRef.current = tidySelected;
  const resetLayoutRef = useRef(resetLayout);
  resetLayoutRef.current = resetLayout;

  // ---- what the scene draws ----------------------------------------------------------------------

  const boxOf = useMemo(() => {
    const c = doc.content;
    const shift = (b: Box, moved: boolean | undefined): Box => (moved && tr.drag ? { ...b, x: b.x + tr.drag.dx, y: b.y + tr.drag.dy } : b);
    return (ref: string): Box | null => {
      if (ref.startsWith('file:')) {
        const key = ref.slice(5);
        const b = tr.resize?.get(`card:${key}`) ?? boxes.get(key);
        return b ? shift(b, tr.drag?.set.cards.has(key)) : null;
      }
      const id = ref.slice(4);
      const g = c.groups.find((x) => x.id === id);
      if (g) return shift(tr.resize?.get(`group:${id}`) ?? g, tr.drag?.set.groups.has(id));
      const n = c.notes.find((x) => x.id === id);
      if (n) return shift(tr.resize?.get(`note:${id}`) ?? n, tr.drag?.set.notes.has(id));
      return null;
    };
  }, [boxes, doc.content.groups, doc.content.notes, tr.drag, tr.resize]);

  const slots = boardSlots;
  const liveView = useCallback((): Viewport => view.live.current, []);
  const setDrawing = useCallback((id: string | null) => setUi((u) => ({ ...u, drawing: id })), []);

  return {
    view, doc, tr, ui, sel, settings, cards, selCardsList, cursorKey, slots, onNatural, edits, boxOf, handlers, runTool, align, pickColor, closeColors,
    penActive, setPenActive, liveView, setDrawing, openEntry,
  };
}

export type Board = ReturnType<typeof useBoard>;
export type { BoardContent, Row };
