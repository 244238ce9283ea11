// One terminal session of the pane: the back end's pseudo-terminal tied to an
// emulator. Output for other sessions is not shown; writes, resizes and the
// final kill never report failures (the session may already be gone).
import type { Api } from '../../api/api';
import { cdLine, quoterFor } from './shellText';

/** What the session needs of the terminal emulator. */
export interface Emulator {
  readonly cols: number;
  readonly rows: number;
  write(data: string): void;
  /** Fits the emulator to its box. */
  fit(): void;
  focus(): void;
  dispose(): void;
}

/** termOpen answers the base name of the shell program it started. */
export type SessionApi = Pick<Api, 'termOpen' | 'termWrite' | 'termResize' | 'termKill' | 'homeDir'> & {
  listen(name: 'term-data' | 'term-exit', handler: (p: { id: number; data?: string }) => void): Promise<() => void>;
};

export interface SessionHooks {
  /** The shell ended. */
  exited(): void;
  /** The session could not start. */
  failed(error: unknown): void;
}

export interface PaneSession {
  readonly id: number;
  /** Subscribes to the session's events, then opens it in `dir` (else the home folder, else "/"). */
  start(dir: string): Promise<void>;
  /** Types keyboard input unchanged; input before the shell runs is sent once it does. */
  type(data: string): void;
  /** Types a change of folder; otherwise says why nothing was typed. */
  cd(folder: string): CdResult;
  /** The base name of the shell program that runs ("" before it does). */
  shell(): string;
  /** Fits the emulator and tells the back end its size. */
  resize(): void;
  /** Unsubscribes, ends the shell and disposes of the emulator. */
  close(): void;
}

/** 'typed'; 'folder': the folder holds what cannot be typed; 'shell': the shell's quoting is not known. */
export type CdResult = 'typed' | 'folder' | 'shell';

/** The shell the back end starts is the user's login shell; this names it to the command. */
const SHELL = 'login';
const ignore = () => undefined;

let lastId = 0;
/** Session ids count from 1 across the page. */
export const nextSessionId = () => ++lastId;

export function createPaneSession(id: number, em: Emulator, api: SessionApi, hooks: SessionHooks): PaneSession {
  let closed = false;
  /** Keys typed before the shell is there wait for it, in order; null once it runs. */
  let waiting: string[] | null = [];
  let shellName = '';
  const stops: (() => void)[] = [];

  async function start(dir: string) {
    const subscriptions = await Promise.all([
      api.listen('term-data', (p) => {
        if (p.id === id && !closed && typeof p.data === 'string') em.write(p.data);
      }),
      api.listen('term-exit', (p) => {
        if (p.id === id && !closed) hooks.exited();
      }),
    ]);
    if (closed) {
      for (const stop of subscriptions) stop();
      return;
    }
    stops.push(...subscriptions);
    const folder = dir || (await api.homeDir().catch(() => '')) || '/';
    if (closed) return;
    try {
      const opened = await api.termOpen(id, folder, SHELL, em.cols, em.rows);
      shellName = typeof opened?.shell === 'string' ? opened.shell : '';
    } catch (e) {
      if (!closed) hooks.failed(e);
      return;
    }
    if (closed) return;
    const early = (waiting ?? []).join('');
    waiting = null;
    if (early !== '') write(early);
    em.focus();
  }

  // One write at a time: requests sent side by side may arrive in another
  // order, so keys wait for the write before them and go out together.
  let sending = false;
  let queued = '';
  const flush = () => {
    if (queued === '' || closed) {
      sending = false;
      return;
    }
    const data = queued;
    queued = '';
    sending = true;
    void api.termWrite(id, data).catch(ignore).finally(flush);
  };
  const write = (data: string) => {
    queued += data;
    if (!sending) flush();
  };
  const type = (data: string) => {
    if (closed) return;
    if (waiting) waiting.push(data);
    else write(data);
  };

  return {
    id,
    start,
    type,
    cd(folder) {
      // Before the shell runs its kind is not known; it starts in the folder anyway.
      if (quoterFor(shellName) === null) return 'shell';
      const line = cdLine(folder, shellName);
      if (line === null) return 'folder';
      type(line);
      return 'typed';
    },
    shell: () => shellName,
    resize() {
      if (closed) return;
      em.fit();
      api.termResize(id, em.cols, em.rows).catch(ignore);
    },
    close() {
      if (closed) return;
      closed = true;
      for (const stop of stops.splice(0)) stop();
      api.termKill(id).catch(ignore);
      em.dispose();
    },
  };
}
