import { describe, expect, it } from 'vitest';
import { mergeDocuments } from './merge';
import { emptyDocument } from './types';

describe('grid places in the merge', () => {
  // Two boards opened a folder without a document: both placed a and b on the grid.
  const placed = () => {
    const d = emptyDocument();
    d.items.a = { x: 0, y: 0 };
    d.items.b = { x: 176, y: 0 };
    return d;
  };

  it('a card this board left where its grid put it takes the other board\'s move', () => {
    const theirs = placed();
    theirs.items.a = { x: 0, y: 300 };
    const mine = placed();
    mine.items.b = { x: 176, y: 200 };
    const merged = mergeDocuments(emptyDocument(), mine, theirs, undefined, new Set(['a']));
    expect(merged.items.a).toEqual({ x: 0, y: 300 });
    expect(merged.items.b).toEqual({ x: 176, y: 200 });
  });

  it('without a stored place the grid place is written; without the set, mine wins as before', () => {
    const mine = placed();
    expect(mergeDocuments(emptyDocument(), mine, emptyDocument(), undefined, new Set(['a', 'b'])).items).toEqual(mine.items);
    const theirs = placed();
    theirs.items.a = { x: 0, y: 300 };
    expect(mergeDocuments(emptyDocument(), placed(), theirs).items.a).toEqual({ x: 0, y: 0 });
  });
});
