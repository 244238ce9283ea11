// The inner size of an element, followed while it changes.
import { type DependencyList, type RefObject, useEffect, useState } from 'react';

export function useElementSize<T extends { w: number; h: number } | null>(
  ref: RefObject<HTMLElement | null>, initial: T, deps: DependencyList = [],
): { w: number; h: number } | T {
  const [size, setSize] = useState<{ w: number; h: number } | T>(initial);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const ro = new ResizeObserver(() => setSize({ w: el.clientWidth, h: el.clientHeight }));
    ro.observe(el);
    return () => ro.disconnect();
  }, deps);
  return size;
}
