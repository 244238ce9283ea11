// Fuzzy score of a query against a text, used by the palette and the key-map
// search. Higher is better; -Infinity means "does not match".

const WORD_STARTS = new Set([' ', '/', ':']);

const isWordStart = (s: string, i: number) => i === 0 || WORD_STARTS.has(s[i - 1]);

/** Index of the first word whose initials, with the following words', spell the query; -1 when none. */
function acronymWord(q: string, s: string): number {
  const initials: string[] = [];
  for (let i = 0; i < s.length; i++) if (isWordStart(s, i) && !WORD_STARTS.has(s[i])) initials.push(s[i]);
  return q.length < 2 ? -1 : initials.join('').indexOf(q);
}

export function fuzzyScore(query: string, text: string): number {
  const q = query.toLowerCase();
  const s = text.toLowerCase();
  if (q === '') return 0;
  // Initials typed on purpose ("nf" for "New folder") outrank letters that merely occur together.
  const word = acronymWord(q, s);
  if (word >= 0) return 2000 - word;
  const at = s.indexOf(q);
  if (at >= 0) return 1000 - at - 0.01 * s.length;
  let qi = 0;
  let run = 0;
  let score = 0;
  for (let i = 0; i < s.length && qi < q.length; i++) {
    if (s[i] === q[qi]) {
      run += 1;
      score += 2 + run;
      if (isWordStart(s, i)) score += 4;
      qi += 1;
    } else {
      run = 0;
      score -= 0.05;
    }
  }
  return qi === q.length ? score : -Infinity;
}

/** Items ranked best first by `score`; -Infinity drops an item; ties keep their order. */
export function rankBy<T>(items: readonly T[], score: (item: T) => number, limit: number): T[] {
  return items
    .map((item, i) => ({ item, i, s: score(item) }))
    .filter((x) => x.s !== -Infinity)
    .sort((a, b) => b.s - a.s || a.i - b.i)
    .slice(0, limit)
    .map((x) => x.item);
}
