// The board's view while the user pans and zooms: the scene's transform is
// set at once on the element (no re-render), marked for fast transforms, and
// the cards are drawn again for the new view 200 ms after the last change.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { Viewport } from '../model/types';
import { HOME_VIEW, sceneTransform } from './viewport';

export const SETTLE_MS = 200;

export function useBoardView() {
  const scene = useRef<HTMLDivElement | null>(null);
  const board = useRef<HTMLDivElement | null>(null);
  const live = useRef<Viewport>(HOME_VIEW);
  const [settled, setSettled] = useState<Viewport>(HOME_VIEW);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const paint = (v: Viewport, moving: boolean) => {
    if (scene.current) scene.current.style.transform = sceneTransform(v, moving);
  };
  // The inverse scale reaches every card's ports and handles: set once the view rests, never per frame.
  const settle = (v: Viewport) => {
    const el = scene.current;
    el?.classList.remove('cv-fast');
    paint(v, false);
    el?.style.setProperty('--cv-inv', String(1 / v.scale));
    setSettled(v);
  };

  /** Shows `v` at once; the cards follow after the view has rested. */
  const show = useCallback((v: Viewport, now = false) => {
    live.current = v;
    paint(v, !now);
    if (now) {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
      settle(v);
      return;
    }
    if (!timer.current) scene.current?.classList.add('cv-fast');
    else clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      settle(live.current);
    }, SETTLE_MS);
  }, []);

  useEffect(() => {
    const el = board.current;
    if (!el) return;
    const measure = () => setSize((s) => (s.w === el.clientWidth && s.h === el.clientHeight ? s : { w: el.clientWidth, h: el.clientHeight }));
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => {
      ro.disconnect();
      if (timer.current) clearTimeout(timer.current);
    };
  }, []);

  /** The page's interface zoom: on-screen width over layout width of the board. */
  const zoomFactor = useCallback(() => {
    const el = board.current;
    if (!el || el.offsetWidth === 0) return 1;
    const f = el.getBoundingClientRect().width / el.offsetWidth;
    return f > 0 ? f : 1;
  }, []);

  /** A client point as a point of the board's element in layout pixels. */
  const local = useCallback((clientX: number, clientY: number) => {
    const el = board.current;
    if (!el) return { x: clientX, y: clientY };
    const r = el.getBoundingClientRect();
    const f = zoomFactor();
    return { x: (clientX - r.left) / f, y: (clientY - r.top) / f };
  }, []);

  return { scene, board, live, settled, size, show, zoomFactor, local };
}

export type BoardView = ReturnType<typeof useBoardView>;
