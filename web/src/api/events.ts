// Back-end events as the pages hear them. The pages emit none.

import { useEffect, useRef } from 'react';
import { listen, type Unlisten } from '../shell';
import type { FileEntry, FileOpProgress, LaunchRequest } from './records';

export interface EventPayloads {
  'search-hit': { searchId: string; hits: FileEntry[] };
  'search-done': { searchId: string; total: number; truncated: boolean; elapsedMs: number };
  /** `news` numbers the notices: a listing answers the last number sent before it read the folder. */
  'fs-changed': { panel: number; path: string; news?: number };
  'window-file-drop': { paths: string[]; position: { x: number; y: number } };
  'fileop-progress': FileOpProgress;
  'wfx-request': { id: number; kind: string; plugin: string; title: string; text: string; value: string };
  'wfx-log': { plugin: string; msgType: number; text: string };
  'cli-args': LaunchRequest;
  'term-data': { id: number; data: string };
  'term-exit': { id: number };
  'wlx-session': { name?: string; search?: boolean } | null;
  'wlx-focus-search': unknown;
  'wlx-find-next': boolean;
}
export type EventName = keyof EventPayloads;

/** Subscribes to one event; the answer removes the subscription. */
export function onEvent<E extends EventName>(name: E, handler: (payload: EventPayloads[E]) => void): Promise<Unlisten> {
  return listen<EventPayloads[E]>(name, (e) => handler(e.payload));
}

/**
 * Hears an event while the component is mounted. The latest handler is always
 * used, so callers need not memoise it.
 */
export function useEvent<E extends EventName>(name: E, handler: (payload: EventPayloads[E]) => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    let stop: Unlisten | undefined;
    let gone = false;
    onEvent(name, (p) => latest.current(p)).then((u) => {
      if (gone) u();
      else stop = u;
    }, (e) => console.error(e));
    return () => {
      gone = true;
      stop?.();
    };
  }, [name]);
}

/**
 * Calls `run(panel)` once `ms` after the last of a burst of calls for that
 * panel; each panel has its own timer.
 */
export function perPanelDebounce(ms: number, run: (panel: number) => void): (panel: number) => void {
  const timers = new Map<number, ReturnType<typeof setTimeout>>();
  return (panel) => {
    const old = timers.get(panel);
    if (old !== undefined) clearTimeout(old);
    timers.set(panel, setTimeout(() => {
      timers.delete(panel);
      run(panel);
    }, ms));
  };
}

export const FS_CHANGED_DELAY_MS = 400;

/** The toast a plug-in log line shows: errors (6) and information (1, 2); other types show nothing. */
export function wfxLogToast(p: EventPayloads['wfx-log']): { kind: 'error' | 'info'; text: string } | null {
  const text = `🌐 ${p.plugin}: ${p.text}`;
  if (p.msgType === 6) return { kind: 'error', text };
  if (p.msgType === 1 || p.msgType === 2) return { kind: 'info', text };
  return null;
}
