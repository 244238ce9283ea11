// The board's keys (outside text fields): arrows nudge the selection, undo
// and redo, select all, and Delete or Escape on a selected connector. A key
// the board takes goes no further (the window's own keys never see it).
import type { BoardContent } from '../model/types';

export interface KeyActs {
  undo(): void;
  redo(): void;
  selectAll(): void;
  /** Moves the selection; false when nothing is selected. */
  nudge(dx: number, dy: number, big: boolean): boolean;
  edgeSelected(): boolean;
  deleteEdge(): void;
  deselectEdge(): void;
}

const ARROWS: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

const inField = (t: EventTarget | null) => !!(t as Element | null)?.closest?.('input, textarea, select, [contenteditable="true"]');

/** Handles a key press on the board; answers whether the board took it. */
export function boardKey(e: KeyboardEvent | React.KeyboardEvent, a: KeyActs): boolean {
  if (inField(e.target)) return false;
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (ctrl && !e.altKey) {
    if (key === 'z' && !e.shiftKey) return a.undo(), true;
    if (key === 'y' || (key === 'z' && e.shiftKey)) return a.redo(), true;
    if (key === 'a') return a.selectAll(), true;
    return false;
  }
  if (e.altKey) return false;
  const arrow = ARROWS[e.key];
  if (arrow) return a.nudge(arrow[0], arrow[1], e.shiftKey);
  if (a.edgeSelected() && (e.key === 'Delete' || e.key === 'Backspace')) return a.deleteEdge(), true;
  if (a.edgeSelected() && e.key === 'Escape') return a.deselectEdge(), true;
  return false;
}

/** An undo snapshot per run of nudges: only when more than 500 ms passed since the previous one. */
export function nudgeSnapshots(now: () => number = Date.now) {
  let last = -Infinity;
  return (_: BoardContent): boolean => {
    const t = now();
    const take = t - last > 500;
    last = t;
    return take;
  };
}
