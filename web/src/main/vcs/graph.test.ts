import { describe, expect, it } from 'vitest';
import { WORKING_HASH, graphWidth, layoutGraph, withWorkingTree } from './graph';
import type { GitCommit } from './vcsModel';

const c = (hash: string, parents: string[], refs: string[] = []): GitCommit => ({ hash, parents, refs, subject: hash, author: 'a', date: 'd' });
const lanesOf = (commits: GitCommit[]) => layoutGraph(commits).rows.map((r) => r.lane);

describe('the lane graph', () => {
  it('draws a linear history in one lane', () => {
    const g = layoutGraph([c('c', ['b']), c('b', ['a']), c('a', [])]);
    expect(g.lanes).toBe(1);
    expect(g.rows.map((r) => r.lane)).toEqual([0, 0, 0]);
    expect(g.rows[1].upper).toEqual([{ from: 0, to: 0, colour: 0 }]);
    expect(g.rows[2].lower).toEqual([]);
    expect(graphWidth(g.lanes)).toBe(20);
  });

  it('a merge opens a second lane that closes where the second parent appears', () => {
    // m merges x (side branch) into b.
    const g = layoutGraph([c('m', ['b', 'x']), c('x', ['a']), c('b', ['a']), c('a', [])]);
    expect(g.rows.map((r) => r.lane)).toEqual([0, 1, 0, 0]);
    expect(g.rows[0].lower).toEqual([{ from: 0, to: 0, colour: 0 }, { from: 0, to: 1, colour: 1 }]);
    // x's lane now expects a as well; both converge into a's node.
    expect(g.rows[3].upper).toEqual([{ from: 0, to: 0, colour: 0 }, { from: 1, to: 0, colour: 1 }]);
    expect(g.rows[3].width).toBe(2);
    expect(g.lanes).toBe(2);
  });

  it('a second parent already expected elsewhere takes a second slot, and both converge into its node', () => {
    // Lane 0 expects p (from t); m then also names p as its second parent.
    const g = layoutGraph([c('t', ['p']), c('m', ['q', 'p']), c('q', ['p']), c('p', [])]);
    expect(lanesOf([c('t', ['p']), c('m', ['q', 'p']), c('q', ['p']), c('p', [])])).toEqual([0, 1, 1, 0]);
    expect(g.rows[1].lower.map((s) => s.to)).toEqual([0, 1, 2]);
    expect(g.rows[3].upper).toEqual([
      { from: 0, to: 0, colour: 0 }, { from: 1, to: 0, colour: 1 }, { from: 2, to: 0, colour: 2 },
    ]);
  });

  it('puts the working tree above HEAD while changes are pending', () => {
    const commits = [c('b', ['a'], ['HEAD -> main']), c('a', [])];
    const drawn = withWorkingTree(commits, 2);
    expect(drawn[0]).toMatchObject({ hash: WORKING_HASH, parents: ['b'], refs: [], author: '', date: '' });
    expect(layoutGraph(drawn).rows[0].working).toBe(true);
    expect(withWorkingTree(commits, 0)).toHaveLength(2);
    expect(withWorkingTree([c('r2', ['r1'])], 3)).toHaveLength(1);
  });
});
