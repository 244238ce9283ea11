// The main window's place and size across runs.

import { onWindowMovedOrResized, win, type Monitor } from '../api/desktop';
import { storedSetting } from '../settings/settings';
import { remove, setJson } from '../settings/storage';
import { KEYS, readWinState, type WinState } from '../settings/stored';

export const RESTORE_LIMIT_MS = 1500;
const SAVE_DELAY_MS = 400;
const FALLBACK_STATE: WinState = { x: 100, y: 100, w: 1320, h: 840, max: false };

const rememberOn = () => storedSetting('rememberWindowState') === true;

/** Strict overlap of the rectangle with at least one monitor. */
export function isOnSomeMonitor(s: Pick<WinState, 'x' | 'y' | 'w' | 'h'>, monitors: Monitor[]): boolean {
  return monitors.some(({ position: p, size: z }) =>
    s.x < p.x + z.width && s.x + s.w > p.x && s.y < p.y + z.height && s.y + s.h > p.y);
}

export async function restoreWindowState(): Promise<void> {
  if (!rememberOn()) return;
  const s = readWinState();
  if (!s) return;
  try {
    await win.setSize({ width: s.w, height: s.h });
    let visible = true;
    try {
      visible = isOnSomeMonitor(s, await win.availableMonitors());
    } catch {
      visible = true;
    }
    if (visible) await win.setPosition({ x: s.x, y: s.y });
    else await win.center();
    if (s.max) await win.maximize();
  } catch {
    /* a failed restore leaves the window as the shell made it */
  }
}

/** Resolves when the restore ends or after the limit, whichever is first. */
export function restoreWithin(limitMs = RESTORE_LIMIT_MS, restore = restoreWindowState): Promise<void> {
  return Promise.race([
    restore().catch(() => {}),
    new Promise<void>((resolve) => setTimeout(resolve, limitMs)),
  ]);
}

/** The value to store: a maximised window keeps its last normal place and size. */
export function stateToStore(maximised: boolean, last: WinState | null, current: () => Promise<WinState>): Promise<WinState> {
  if (maximised) return Promise.resolve({ ...(last ?? FALLBACK_STATE), max: true });
  return current();
}

async function currentState(): Promise<WinState> {
  const [pos, size] = await Promise.all([win.outerPosition(), win.innerSize()]);
  return { x: pos.x, y: pos.y, w: size.width, h: size.height, max: false };
}

export async function saveWindowState(): Promise<void> {
  if (!rememberOn()) return;
  try {
    const value = await stateToStore(await win.isMaximized(), readWinState(), currentState);
    setJson(KEYS.winState, value);
  } catch {
    /* the next move or resize tries again */
  }
}

let timer: ReturnType<typeof setTimeout> | null = null;

/** Saves 400 ms after the last move or resize. */
export function installWindowStateListeners(): Promise<() => void> {
  return onWindowMovedOrResized(() => {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      void saveWindowState();
    }, SAVE_DELAY_MS);
  });
}

/** Turning the setting on saves at once; turning it off forgets the stored state. */
export function onRememberWindowStateChanged(on: boolean): Promise<void> {
  if (!on) {
    remove(KEYS.winState);
    return Promise.resolve();
  }
  return saveWindowState();
}
