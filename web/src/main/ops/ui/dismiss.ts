import { useEffect } from 'react';

/** Closes an overlay on Escape (caught before the page) and on a mouse press outside its box. */
export function useDismiss(box: React.RefObject<HTMLElement | null>, close: () => void, extraKeys: readonly string[] = []) {
  useEffect(() => {
    const down = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) close();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape' || extraKeys.includes(e.key)) {
        e.preventDefault();
        e.stopPropagation();
        close();
      }
    };
    document.addEventListener('mousedown', down, true);
    window.addEventListener('keydown', key, true);
    return () => {
      document.removeEventListener('mousedown', down, true);
      window.removeEventListener('keydown', key, true);
    };
  }, [box, close, extraKeys]);
}

/** Escape (caught before the page) calls `close` while `enabled`. */
export function useEscape(close: () => void, enabled = true) {
  useEffect(() => {
    if (!enabled) return;
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      close();
    };
    window.addEventListener('keydown', key, true);
    return () => window.removeEventListener('keydown', key, true);
  }, [close, enabled]);
}

/**
 * A manager with an inner form: a press outside closes it; Escape (caught
 * before the page) goes back from the form when `back` is given, else closes.
 */
export function useLayeredDismiss(box: React.RefObject<HTMLElement | null>, close: () => void, back: (() => void) | null) {
  useEffect(() => {
    const down = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) close();
    };
    const key = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      (back ?? close)();
    };
    document.addEventListener('mousedown', down, true);
    window.addEventListener('keydown', key, true);
    return () => {
      document.removeEventListener('mousedown', down, true);
      window.removeEventListener('keydown', key, true);
    };
  }, [box, close, back]);
}
