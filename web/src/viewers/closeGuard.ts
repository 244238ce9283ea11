// Closing a window asks first while something in it holds unsaved edits.
// The window host calls `window.__bmCloseRequested()` on every close request
// (the window manager's button, Alt+F4, the page's own close) and closes the
// window only when it answers true.
import { UNSAVED_CLOSE, askYesNo } from './frame';

declare global {
  interface Window {
    __bmCloseRequested?: () => boolean;
  }
}

const holders = new Set<() => boolean>();

/** Registers a test for unsaved edits; the returned function withdraws it. */
export function guardWindowClose(hasUnsaved: () => boolean): () => void {
  holders.add(hasUnsaved);
  installCloseHook();
  return () => {
    holders.delete(hasUnsaved);
  };
}

/** True when the window may close: nothing is unsaved, or the user agreed to lose it. */
export function windowMayClose(): boolean {
  for (const unsaved of holders) {
    if (unsaved()) return askYesNo(UNSAVED_CLOSE());
  }
  return true;
}

function installCloseHook() {
  if (typeof window !== 'undefined' && !window.__bmCloseRequested) window.__bmCloseRequested = windowMayClose;
}
