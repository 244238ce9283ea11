import { describe, expect, it } from 'vitest';
import { FRECENCY_LIMIT, mostRecent, recordVisit, topByScore, visitScore } from './frecency';

const DAY = 86_400_000;
const now = 100 * DAY;

describe('frecency', () => {
  it.each([
    [0, 100],
    [DAY - 1, 100],
    [DAY, 60],
    [7 * DAY, 30],
    [30 * DAY, 10],
  ])('a visit %i ms old weighs %i per count', (age, weight) =>
    expect(visitScore({ count: 2, last: now - age }, now)).toBe(2 * weight));

  it('recording counts visits and ranks by score', () => {
    let f = recordVisit({}, '/a', now - 40 * DAY);
    f = recordVisit(f, '/a', now - 40 * DAY);
    f = recordVisit(f, '/b', now);
    expect(f['/a'].count).toBe(2);
    expect(topByScore(f, 2, now)).toEqual(['/b', '/a']);
    expect(mostRecent(f, 1)).toEqual(['/b']);
  });

  it('drops the lowest-scored beyond the limit', () => {
    let f = recordVisit({}, '/old', now - 60 * DAY);
    for (let i = 0; i < FRECENCY_LIMIT; i++) f = recordVisit(f, `/d${i}`, now);
    expect(Object.keys(f)).toHaveLength(FRECENCY_LIMIT);
    expect(f['/old']).toBeUndefined();
  });
});
