// Finding a query in the text view: case-insensitive, left to right, each
// search going on after the end of the previous match, so matches never overlap.

export const MAX_MATCHES = 2000;

/** Start offsets of the matches (in the lower-cased text, which keeps the original's offsets for the texts we show). */
export function findMatches(text: string, query: string, max = MAX_MATCHES): number[] {
  if (query === '') return [];
  const hay = text.toLowerCase();
  const needle = query.toLowerCase();
  const out: number[] = [];
  let from = 0;
  while (out.length < max) {
    const at = hay.indexOf(needle, from);
    if (at < 0) break;
    out.push(at);
    from = at + needle.length;
  }
  return out;
}

/** "3/41", "3/2000+" at the cap; null without matches. */
export function matchCounter(current: number, count: number, max = MAX_MATCHES): string | null {
  if (count === 0) return null;
  return `${current + 1}/${count}${count >= max ? '+' : ''}`;
}

/** The next match index, wrapping at both ends. */
export function stepMatch(current: number, count: number, step: 1 | -1): number {
  if (count === 0) return 0;
  return (current + step + count) % count;
}
