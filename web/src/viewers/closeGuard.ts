// Closing a window asks first while something in it holds unsaved edits.
// The window host calls `window.__bmCloseRequested()` on every close request
// (the window manager's button, Alt+F4, the page's own close) and closes the
// window only when it answers true. Edits that save by themselves are saved
// first: the close waits for their saves, then asks again.
import { UNSAVED_CLOSE, askYesNo } from './frame';
import { markPageLeaving, shellOp } from '../shell';

declare global {
  interface Window {
    __bmCloseRequested?: () => boolean;
  }
}

const holders = new Set<() => boolean>();
const flushers = new Set<() => Promise<unknown> | null>();

/** Registers a test for unsaved edits; the returned function withdraws it. */
export function guardWindowClose(hasUnsaved: () => boolean): () => void {
  holders.add(hasUnsaved);
  installCloseHook();
  return () => {
    holders.delete(hasUnsaved);
  };
}

/**
 * Registers a save that is waiting to run (an auto-save's timer): `flush`
 * starts it at once and answers its promise, or null when nothing waits.
 */
export function flushBeforeClose(flush: () => Promise<unknown> | null): () => void {
  flushers.add(flush);
  installCloseHook();
  return () => {
    flushers.delete(flush);
  };
}

function flushAll(): Promise<unknown>[] {
  const pending: Promise<unknown>[] = [];
  for (const flush of [...flushers]) {
    const p = flush();
    if (p) pending.push(p);
  }
  return pending;
}

/**
 * True when the window may close: nothing is unsaved, or the user agreed to
 * lose it. Saves still waiting start now and the window stays; it closes
 * itself once they end (asking then if one of them failed).
 */
export function windowMayClose(): boolean {
  const pending = flushAll();
  if (pending.length > 0) {
    void Promise.allSettled(pending).then(() => shellOp('window', 'close')).catch(() => undefined);
    return false;
  }
  for (const unsaved of holders) {
    if (unsaved()) return askYesNo(UNSAVED_CLOSE());
  }
  return true;
}

let hooked = false;

function installCloseHook() {
  if (typeof window === 'undefined' || hooked) return;
  hooked = true;
  if (!window.__bmCloseRequested) window.__bmCloseRequested = windowMayClose;
  // A page that goes without asking (a browser tab, a reload) still sends what waits.
  window.addEventListener('pagehide', () => {
    markPageLeaving();
    flushAll();
  });
}
