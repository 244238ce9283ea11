// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import type { Row } from '../../main/types';
import { emptyDocument } from '../model/types';
import { cardsOf } from './cards';
import { type BoardActs, type BoardNow, createPointer } from './pointer';

const row = (name: string): Row => ({ name, path: `/f/${name}`, isDir: false, size: 0, modified: 0, ext: 'txt', hidden: false, readonly: false });

function board(selected: string[] = []) {
  const content = emptyDocument();
  content.items['a.txt'] = { x: 0, y: 0 };
  content.items['b.txt'] = { x: 300, y: 0 };
  const cards = cardsOf([row('a.txt'), row('b.txt')], content.items, new Map());
  const now: BoardNow = {
    view: { scale: 1, ox: 0, oy: 0 },
    content,
    cards,
    boxes: new Map(cards.map((c) => [c.key, c.box])),
    sel: { cards: new Set(selected), groups: new Set() },
    snap: { on: true, step: 8 },
    local: (x, y) => ({ x, y }),
    zoomFactor: () => 1,
  };
  const acts = Object.fromEntries([
    'showView', 'markDirty', 'transient', 'commit', 'setCursor', 'toggleSelect', 'selectMany', 'clearSelect', 'setGroups', 'toggleEdge',
    'selectEdge', 'clearDrawing', 'focus',
  ].map((k) => [k, vi.fn()])) as unknown as BoardActs & Record<string, ReturnType<typeof vi.fn>>;
  return { now, acts, pointer: createPointer(() => now, acts) };
}

/** An element of a card, as the board marks it. */
function cardEl(key: string, part = 'card'): Element {
  const card = document.createElement('div');
  card.setAttribute('data-cv', 'card');
  card.setAttribute('data-key', key);
  if (part === 'card') return card;
  const inner = document.createElement('span');
  inner.setAttribute('data-cv', part);
  if (part === 'port') inner.setAttribute('data-side', 'right');
  card.appendChild(inner);
  return inner;
}

const ev = (x: number, y: number, extra: Partial<PointerEvent> = {}) => ({ clientX: x, clientY: y, button: 0, ctrlKey: false, metaKey: false, shiftKey: false, ...extra }) as PointerEvent;

describe('board pointer', () => {
  it('a click selects a card alone, a second click on the only selected card clears, Ctrl toggles', () => {
    let b = board();
    b.pointer.down(ev(10, 10), cardEl('a.txt'));
    b.pointer.up(ev(11, 11));
    expect(b.acts.setCursor).toHaveBeenCalledWith(0);
    expect(b.acts.selectMany).toHaveBeenCalledWith(['a.txt'], false);
    b = board(['a.txt']);
    b.pointer.down(ev(10, 10), cardEl('a.txt'));
    b.pointer.up(ev(10, 10));
    expect(b.acts.clearSelect).toHaveBeenCalled();
    b.pointer.down(ev(10, 10, { ctrlKey: true }), cardEl('b.txt'));
    b.pointer.up(ev(10, 10));
    expect(b.acts.toggleSelect).toHaveBeenCalledWith('b.txt');
  });

  it('a drag past 5 px moves the card, snapped to the grid, with one undo snapshot', () => {
    const b = board();
    b.pointer.down(ev(10, 10), cardEl('a.txt'));
    b.pointer.move(ev(12, 11));
    expect(b.acts.transient).not.toHaveBeenCalled();
    b.pointer.move(ev(113, 145));
    b.pointer.up(ev(113, 145));
    const [before, after] = vi.mocked(b.acts.commit).mock.calls[0];
    expect(before.items['a.txt']).toEqual({ x: 0, y: 0 });
    // 103, 135 → the grid (no guide within 6 px).
    expect(after.items['a.txt']).toEqual({ x: 104, y: 136 });
    expect(after.items['b.txt']).toEqual({ x: 300, y: 0 });
  });

  it('the marquee selects the cards it touches; a plain click on empty space clears everything', () => {
    const b = board();
    const empty = document.createElement('div');
    b.pointer.down(ev(-20, -20), empty);
    b.pointer.move(ev(50, 50));
    expect(b.acts.selectMany).toHaveBeenLastCalledWith(['a.txt'], false);
    b.pointer.up(ev(50, 50));
    b.pointer.down(ev(-20, -20), empty);
    b.pointer.up(ev(-20, -20));
    expect(b.acts.clearSelect).toHaveBeenCalled();
    expect(b.acts.selectEdge).toHaveBeenCalledWith(null);
  });

  it('a port dragged onto another card adds a connector to its nearest side', () => {
    const b = board();
    b.pointer.down(ev(160, 89), cardEl('a.txt', 'port'));
    b.pointer.move(ev(305, 80));
    b.pointer.up(ev(305, 80));
    const [, after] = vi.mocked(b.acts.commit).mock.calls[0];
    expect(after.edges).toEqual([expect.objectContaining({ from: 'file:a.txt', fromSide: 'right', to: 'file:b.txt', toSide: 'left' })]);
    expect(b.acts.selectEdge).toHaveBeenCalledWith(after.edges[0].id);
  });
});
