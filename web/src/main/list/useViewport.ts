import { type RefObject, useEffect, useState } from 'react';
import { flushSync } from 'react-dom';

export interface Viewport {
  w: number;
  h: number;
  top: number;
  left: number;
}

/**
 * Size and scroll position of a scrolling element, at most one update a frame.
 * The update is drawn in the frame that scrolled, before it is painted, so
 * rows never lag a frame behind the scroll position.
 */
export function useViewport(ref: RefObject<HTMLElement | null>): Viewport {
  const [vp, setVp] = useState<Viewport>({ w: 0, h: 0, top: 0, left: 0 });
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    let frame = 0;
    const measure = () => {
      setVp((prev) => {
        const next = { w: el.clientWidth, h: el.clientHeight, top: el.scrollTop, left: el.scrollLeft };
        return prev.w === next.w && prev.h === next.h && prev.top === next.top && prev.left === next.left ? prev : next;
      });
    };
    const inFrame = () => {
      frame = 0;
      flushSync(measure);
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(inFrame);
    };
    measure();
    el.addEventListener('scroll', schedule, { passive: true });
    const ro = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(schedule);
    ro?.observe(el);
    return () => {
      el.removeEventListener('scroll', schedule);
      ro?.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [ref]);
  return vp;
}
