import { describe, expect, it } from 'vitest';
import { fuzzyScore, rankBy } from './fuzzy';

describe('fuzzy score', () => {
  it.each([
    ['empty query', '', 'anything', 0],
    ['substring at the start', 'new', 'New folder', 1000 - 0 - 0.1],
    ['substring later', 'fold', 'New folder', 1000 - 4 - 0.1],
    // n: first char 2+1+4; e,w: misses; " " miss; f: 2+1+4 (after a space)
    ['subsequence with word starts', 'nf', 'New folder', 7 - 0.05 * 3 + 7],
    ['consecutive run grows', 'ne', 'nXe', 7 - 0.05 + 3],
    ['not every character matched', 'zq', 'New folder', -Infinity],
  ])('%s', (_, q, text, want) => expect(fuzzyScore(q, text)).toBeCloseTo(want, 6));

  it('"nf" ranks New folder above other commands that merely contain n and f', () => {
    const titles = ['Toggle Favorites', 'Select: same extension', 'New folder', 'Refresh', 'Network (WFX mounts)', 'View: details'];
    expect(rankBy(titles, (t) => fuzzyScore('nf', t), 60)[0]).toBe('New folder');
  });

  it('rank keeps the order of equal scores and drops non-matches', () => {
    expect(rankBy(['b1', 'a', 'b2'], (x) => (x.startsWith('b') ? 1 : -Infinity), 10)).toEqual(['b1', 'b2']);
  });
});
