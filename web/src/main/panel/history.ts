// Back and forward lists of one panel. Plain arrays, newest last.

export interface History {
  back: string[];
  forward: string[];
}

export const HISTORY_LIMIT = 200;

export const emptyHistory = (): History => ({ back: [], forward: [] });

/** Leaving `cwd` for another folder: remember it and forget the forward list. */
export function pushVisit(h: History, cwd: string): History {
  const back = h.back[h.back.length - 1] === cwd ? h.back : [...h.back, cwd];
  return { back: back.length > HISTORY_LIMIT ? back.slice(back.length - HISTORY_LIMIT) : back, forward: [] };
}

/** Going back from `cwd`: the target and the lists afterwards, or null when empty. */
export function stepBack(h: History, cwd: string): { target: string; history: History } | null {
  if (h.back.length === 0) return null;
  const target = h.back[h.back.length - 1];
  return { target, history: { back: h.back.slice(0, -1), forward: [...h.forward, cwd] } };
}

export function stepForward(h: History, cwd: string): { target: string; history: History } | null {
  if (h.forward.length === 0) return null;
  const target = h.forward[h.forward.length - 1];
  return { target, history: { back: [...h.back, cwd], forward: h.forward.slice(0, -1) } };
}
