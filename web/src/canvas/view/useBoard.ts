// Everything one board holds and does, put together for `CanvasView`: the
// document and its saves, the view, the cards with their selection, the
// gestures, keys and clicks, and the actions handed to the host.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { FileEntry } from '../../api/records';
import { t } from '../../i18n/lang';
import type { Row } from '../../main/types';
import { type BoardContent, type Box, type Viewport, itemKey } from '../model/types';
import { type BoardCore, type BoardLatest, type BoardUi, FRESH_UI, type NaturalSizes } from './boardCore';
import { cardsOf, isCardRow } from './cards';
import { NO_TRANSIENT, type Transient } from './pointer';
import { boardSettings } from './settings';
import { boardSlots } from './slots';
import type { CanvasViewProps } from './types';
import { keysOf, useBoardDoc } from './useBoardDoc';
import { useBoardEdits } from './useBoardEdits';
import { useBoardHost } from './useBoardHost';
import { useBoardInput } from './useBoardInput';
import { useBoardView } from './useBoardView';
import { useBoardZoom } from './useBoardZoom';
import { HOME_VIEW } from './viewport';

/** The box the scene draws for a connector end (`file:<key>` or `obj:<id>`), following a running drag or resize. */
function useBoxOf(content: BoardContent, boxes: ReadonlyMap<string, Box>, tr: Transient) {
  return useMemo(() => {
    const c = content;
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
  }, [boxes, content.groups, content.notes, tr.drag, tr.resize]);
}

/** The sizes the cards' content asks for, kept as one map that changes only when a size does. */
function useNaturalSizes() {
  const [natural, setNatural] = useState<NaturalSizes>(new Map());
  const onNatural = useCallback((key: string, w: number, h: number) => {
    setNatural((m) => {
      const old = m.get(key);
      if (old && old.w === w && old.h === h) return m;
      const next = new Map(m);
      next.set(key, { w, h });
      return next;
    });
  }, []);
  return { natural, setNatural, onNatural };
}

export function useBoard(props: CanvasViewProps) {
  const view = useBoardView();
  const propsRef = useRef(props);
  propsRef.current = props;
  const { natural, setNatural, onNatural } = useNaturalSizes();
  const [tr, setTr] = useState<Transient>(NO_TRANSIENT);
  const [ui, setUi] = useState<BoardUi>(FRESH_UI);
  const [penActive, setPenActive] = useState(false);
  const [fitWish, setFitWish] = useState(0);
  const pendingFit = useRef(false);
  const requestFit = () => {
    pendingFit.current = true;
    setFitWish((n) => n + 1);
  };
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
      else requestFit();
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

  const now = useRef<BoardLatest>(null!);
  now.current = { cards, boxes, sel, ui, natural };
  const core: BoardCore = {
    view, doc, props: propsRef, now, setUi, setTr, requestFit,
    focusBoard: () => view.board.current?.focus({ preventScroll: true }),
  };

  const { fit, zoomBy } = useBoardZoom(core, { pending: pendingFit, wish: fitWish }, cards);
  /** Opens an entry; the host asks about unsaved live editors before it leaves the folder. */
  const openEntry = useCallback((entry: FileEntry) => propsRef.current.onOpen(entry as Row), []);
  const { runTool, align, edits, pickColor, closeColors, layout } = useBoardEdits(core, { fit, zoomBy, setPenActive });
  const handlers = useBoardInput(core, penActive, openEntry);
  useBoardHost(core, layout);

  const boxOf = useBoxOf(doc.content, boxes, tr);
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
