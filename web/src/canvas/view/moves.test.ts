import { describe, expect, it } from 'vitest';
import { emptyDocument } from '../model/types';
import { movingSet, resizedBox, scaledAbout, shifted, targetAt } from './moves';

const content = () => {
  const d = emptyDocument();
  d.items.a = { x: 0, y: 0 };
  d.items.b = { x: 500, y: 0 };
  d.groups.push({ id: 'g', x: -20, y: -40, w: 300, h: 300, label: '' });
  d.notes.push({ id: 'n', x: 10, y: 100, w: 100, h: 60, text: '' });
  return d;
};
const boxes = new Map([['a', { x: 0, y: 0, w: 160, h: 178 }], ['b', { x: 500, y: 0, w: 160, h: 178 }]]);
const none = { cards: new Set<string>(), groups: new Set<string>() };

describe('what a press moves', () => {
  it('a card alone, or the whole selection when it is part of one', () => {
    expect([...movingSet({ kind: 'card', id: 'a' }, none, content(), boxes).cards]).toEqual(['a']);
    const sel = { cards: new Set(['a', 'b']), groups: new Set<string>() };
    expect([...movingSet({ kind: 'card', id: 'a' }, sel, content(), boxes).cards]).toEqual(['a', 'b']);
  });

  it('a group alone carries the cards and notes whose centres are inside it', () => {
    const m = movingSet({ kind: 'group', id: 'g' }, none, content(), boxes);
    expect([...m.cards]).toEqual(['a']);
    expect([...m.notes]).toEqual(['n']);
    const moved = shifted(content(), m, 10, 5);
    expect(moved.items.a).toEqual({ x: 10, y: 5 });
    expect(moved.items.b).toEqual({ x: 500, y: 0 });
    expect(moved.groups[0]).toMatchObject({ x: -10, y: -35 });
    expect(moved.notes[0]).toMatchObject({ x: 20, y: 105 });
  });
});

describe('resizing', () => {
  it.each([
    ['se', 10, 20, { x: 0, y: 0, w: 110, h: 120 }],
    ['nw', 10, 20, { x: 10, y: 20, w: 90, h: 80 }],
    ['nw', 90, 90, { x: 40, y: 50, w: 60, h: 50 }],
    ['ne', -70, 0, { x: 0, y: 0, w: 60, h: 100 }],
  ] as const)('corner %s by %i, %i', (corner, dx, dy, want) => {
    expect(resizedBox({ x: 0, y: 0, w: 100, h: 100 }, corner, dx, dy, { w: 60, h: 50 })).toEqual(want);
  });

  it('scales about an anchor, each side at least its minimum', () => {
    expect(scaledAbout({ x: 100, y: 100, w: 100, h: 100 }, { x: 0, y: 0 }, 2, 0.5, { w: 60, h: 60 })).toEqual({ x: 200, y: 50, w: 200, h: 60 });
  });
});

describe('connector targets', () => {
  const box = { x: 0, y: 0, w: 100, h: 100 };
  it('takes notes before cards before groups, topmost first, never the source', () => {
    const notes = [{ ref: 'obj:n1', box }, { ref: 'obj:n2', box }];
    const cards = [{ ref: 'file:a', box }];
    const groups = [{ ref: 'obj:g', box }];
    expect(targetAt({ x: 5, y: 5 }, 'file:a', notes, cards, groups)?.ref).toBe('obj:n2');
    expect(targetAt({ x: 5, y: 5 }, 'file:a', [], cards, groups)?.ref).toBe('obj:g');
    expect(targetAt({ x: 5, y: 5 }, 'file:b', [], cards, groups)?.ref).toBe('file:a');
    expect(targetAt({ x: 500, y: 5 }, 'file:b', notes, cards, groups)).toBeNull();
  });
});
