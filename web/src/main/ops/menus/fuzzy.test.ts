import { describe, expect, it } from 'vitest';
import { fuzzyScore, rankBy } from './fuzzy';

describe('fuzzy score', () => {
  it.each([
    ['empty query', '', 'anything', 0],
    ['substring at the start', 'new', 'New folder', 1000 - 0 - 0.1],
    ['substring later', 'fold', 'New folder', 1000 - 4 - 0.1],
    // n: first char 2+1+4; e,w: misses; " " miss; f: 2+1+4 (after a space)
    ['initials of consecutive words', 'nf', 'New folder', 2000],
    ['initials from a later word', 'nf', 'Create new folder', 1999],
    ['subsequence with a word start', 'nw', 'New folder', 7 - 0.05 + 3],
    ['subsequence after a word start', 'nd', 'New folder', 7 - 0.05 * 6 + 3],
    ['consecutive run grows', 'ne', 'nXe', 7 - 0.05 + 3],
    ['not every character matched', 'zq', 'New folder', -Infinity],
  ])('%s', (_, q, text, want) => expect(fuzzyScore(q, text)).toBeCloseTo(want, 6));

  it('"nf" ranks New folder above titles that merely contain the letters', () => {
    const titles = ['Normalize to NFC', 'Configure columns…', 'Toggle Favorites', 'New folder', 'Network (WFX mounts)'];
    expect(rankBy(titles, (t) => fuzzyScore('nf', t), 60)[0]).toBe('New folder');
  });

  it('rank keeps the order of equal scores and drops non-matches', () => {
    expect(rankBy(['b1', 'a', 'b2'], (x) => (x.startsWith('b') ? 1 : -Infinity), 10)).toEqual(['b1', 'b2']);
  });
});
