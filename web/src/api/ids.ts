// Ids the pages make up. Time-based ids carry a per-page counter so two ids
// made in the same millisecond still differ.

const counters = { job: 0, search: 0, viewerwin: 0 };

export function newJobId(now = Date.now()): string {
  return `job-${now}-${++counters.job}`;
}

export function newSearchId(now = Date.now()): string {
  return `search-${now}-${++counters.search}`;
}

export function newViewerWindowLabel(now = Date.now()): string {
  return `viewerwin-${now}-${++counters.viewerwin}`;
}

/** `n` random base-36 characters. */
export function randomBase36(n: number): string {
  let out = '';
  while (out.length < n) out += Math.floor(Math.random() * 36).toString(36);
  return out;
}

export function newConnectionId(now = Date.now()): string {
  return `c${randomBase36(8)}${now.toString(36)}`;
}

export function newSmartFolderId(now = Date.now()): string {
  return `s${randomBase36(8)}${now.toString(36)}`;
}

/** Column presets and projects: a letter, the time and a random number below 1,000,000, both in base 36. */
export function newTimedId(letter: string, now = Date.now()): string {
  return `${letter}${now.toString(36)}${Math.floor(Math.random() * 1_000_000).toString(36)}`;
}
