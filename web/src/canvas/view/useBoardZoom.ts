// The board's view changes: fitting the content, zooming by the buttons and
// by the wheel (which scrolls a live card's content instead when that card is
// the only selected item and its content overflows).
import { useCallback, useEffect, useLayoutEffect } from 'react';
import type { Box } from '../model/types';
import type { BoardCore } from './boardCore';
import type { CardInfo } from './cards';
import { WHEEL_STEP, boundsOf, fitView, zoomAround } from './viewport';

/** The element between `from` and `body` whose content overflows vertically, if any. */
function scrollerOf(from: Element, body: Element): HTMLElement | null {
  for (let el: Element | null = from; el && body.contains(el); el = el.parentElement) {
    const h = el as HTMLElement;
    const style = getComputedStyle(h);
    if (h.scrollHeight > h.clientHeight + 1 && /(auto|scroll)/.test(style.overflowY)) return h;
  }
  return null;
}

/** A fit asked for before the board could measure itself: done by the next layout that can. */
export interface FitRequest {
  pending: { current: boolean };
  wish: number;
}

export function useBoardZoom(core: BoardCore, request: FitRequest, cards: CardInfo[]) {
  const { view, doc } = core;

  const fit = useCallback(() => {
    const c = doc.contentRef.current;
    const all: Box[] = [...core.now.current.cards.map((x) => x.box), ...c.groups, ...c.notes, ...c.draws];
    const v = fitView(boundsOf(all), view.board.current?.clientWidth ?? 0, view.board.current?.clientHeight ?? 0);
    if (v) view.show(v, true);
  }, []);

  useLayoutEffect(() => {
    if (!request.pending.current || !doc.ready || view.size.w === 0) return;
    request.pending.current = false;
    fit();
  }, [doc.ready, view.size, cards, request.wish]);

  const zoomBy = (factor: number) => {
    const el = view.board.current;
    view.show(zoomAround(view.live.current, factor, (el?.clientWidth ?? 0) / 2, (el?.clientHeight ?? 0) / 2));
    doc.markDirty();
  };

  useEffect(() => {
    const el = view.board.current;
    if (!el) return;
    const wheel = (e: WheelEvent) => {
      const scroller = liveCardScroller(core, e.target as Element | null);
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

  return { fit, zoomBy };
}

/** Over a live card that is the only selected item and whose content overflows: the element the wheel scrolls. */
function liveCardScroller(core: BoardCore, target: Element | null): HTMLElement | null {
  const body = target?.closest?.('[data-cv="card-body"]');
  const owner = body?.closest('[data-cv="card"]')?.getAttribute('data-key');
  const sel = core.now.current.sel;
  const only = sel.cards.size === 1 && sel.groups.size === 0 && !!owner && sel.cards.has(owner);
  return only && body ? scrollerOf(target!, body) : null;
}
