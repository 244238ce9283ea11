import { describe, expect, it } from 'vitest';
import { findMatches, matchCounter, stepMatch } from './textSearch';

describe('text search', () => {
  it.each([
    ['aaaa', 'aa', [0, 2]],
    ['Hello hello HELLO', 'hello', [0, 6, 12]],
    ['abc', '', []],
    ['abc', 'x', []],
  ])('%s / %s', (text, query, want) => {
    expect(findMatches(text, query)).toEqual(want);
  });

  it('stops at 2,000 matches and marks the counter', () => {
    const m = findMatches('x'.repeat(5000), 'x');
    expect(m).toHaveLength(2000);
    expect(matchCounter(0, m.length)).toBe('1/2000+');
    expect(matchCounter(2, 41)).toBe('3/41');
    expect(matchCounter(0, 0)).toBeNull();
  });

  it('wraps at both ends', () => {
    expect(stepMatch(2, 3, 1)).toBe(0);
    expect(stepMatch(0, 3, -1)).toBe(2);
  });
});
