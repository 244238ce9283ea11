// Visit ranking of folders: how often and how lately each was shown.

export interface Visit {
  count: number;
  last: number;
}
export type Frecency = Record<string, Visit>;

export const FRECENCY_LIMIT = 300;
const DAY = 86_400_000;

export function visitScore(v: Visit, now: number): number {
  const age = now - v.last;
  const weight = age < DAY ? 100 : age < 7 * DAY ? 60 : age < 30 * DAY ? 30 : 10;
  return v.count * weight;
}

export function recordVisit(f: Frecency, path: string, now: number): Frecency {
  const prev = f[path];
  const next: Frecency = { ...f, [path]: { count: (prev?.count ?? 0) + 1, last: now } };
  const paths = Object.keys(next);
  if (paths.length <= FRECENCY_LIMIT) return next;
  const byScore = paths.sort((a, b) => visitScore(next[a], now) - visitScore(next[b], now));
  for (const p of byScore.slice(0, paths.length - FRECENCY_LIMIT)) delete next[p];
  return next;
}

export function topByScore(f: Frecency, n: number, now: number): string[] {
  return Object.keys(f)
    .sort((a, b) => visitScore(f[b], now) - visitScore(f[a], now))
    .slice(0, n);
}

export function mostRecent(f: Frecency, n: number): string[] {
  return Object.keys(f)
    .sort((a, b) => f[b].last - f[a].last)
    .slice(0, n);
}
