// Live cards whose editor holds unsaved edits. Such a card is never taken
// off the board silently: culling keeps it, turning it off asks, and closing
// the window asks.
import { guardWindowClose } from '../../viewers/closeGuard';
import { UNSAVED_CLOSE, askYesNo } from '../../viewers/frame';

const dirty = new Set<string>();
let stopGuard: (() => void) | null = null;

export function setLiveDirty(path: string, on: boolean): void {
  if (on) dirty.add(path);
  else dirty.delete(path);
  if (dirty.size > 0 && !stopGuard) stopGuard = guardWindowClose(() => dirty.size > 0);
  if (dirty.size === 0 && stopGuard) {
    stopGuard();
    stopGuard = null;
  }
}

/** The card's editor holds unsaved edits: keep it mounted. */
export function isLiveDirty(path: string): boolean {
  return dirty.has(path);
}

/** Before a live card closes: true when nothing is lost or the user agreed to lose it. */
export function liveCardMayClose(path: string): boolean {
  if (!dirty.has(path)) return true;
  if (!askYesNo(UNSAVED_CLOSE())) return false;
  setLiveDirty(path, false);
  return true;
}

/** Before a board closes or changes folder: asks once when any of its live cards holds unsaved edits. */
export function liveCardsMayClose(paths?: Iterable<string>): boolean {
  const mine = paths ? [...paths].filter((p) => dirty.has(p)) : [...dirty];
  if (mine.length === 0) return true;
  if (!askYesNo(UNSAVED_CLOSE())) return false;
  for (const p of mine) setLiveDirty(p, false);
  return true;
}
