import { describe, expect, it } from 'vitest';
import { HISTORY_LIMIT, emptyHistory, pushVisit, stepBack, stepForward } from './history';

describe('panel history', () => {
  it('a visit equal to the last back entry is not repeated and clears forward', () => {
    const h = pushVisit({ back: ['/a'], forward: ['/z'] }, '/a');
    expect(h).toEqual({ back: ['/a'], forward: [] });
  });

  it('keeps at most the limit, dropping the oldest', () => {
    let h = emptyHistory();
    for (let i = 0; i <= HISTORY_LIMIT; i++) h = pushVisit(h, `/d${i}`);
    expect(h.back).toHaveLength(HISTORY_LIMIT);
    expect(h.back[0]).toBe('/d1');
  });

  it('back then forward returns to the start', () => {
    const h = pushVisit(emptyHistory(), '/a');
    const b = stepBack(h, '/b')!;
    expect(b.target).toBe('/a');
    const f = stepForward(b.history, '/a')!;
    expect(f.target).toBe('/b');
    expect(f.history).toEqual({ back: ['/a'], forward: [] });
    expect(stepBack(emptyHistory(), '/x')).toBeNull();
    expect(stepForward(emptyHistory(), '/x')).toBeNull();
  });
});
