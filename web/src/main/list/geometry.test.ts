import { describe, expect, it } from 'vitest';
import {
  briefCapacity, briefColumnRange, briefGrid, briefLayout, briefPosition, detailCapacity, detailGrid, detailRange,
  moveCursor, scrollToShow, slotOrder, steadyRange, thumbCapacity, thumbGrid, thumbIconSize, thumbInnerHeight,
  thumbLayout, thumbPosition, thumbRange,
} from './geometry';

describe('details geometry', () => {
  it.each([
    [0, 260, 26, 100_000, { start: 0, end: 15 }],
    [26_000, 260, 26, 100_000, { start: 995, end: 1015 }],
    [2_599_740, 260, 26, 100_000, { start: 99_985, end: 100_000 }],
    [0, 260, 26, 3, { start: 0, end: 3 }],
    [0, 260, 26, 0, { start: 0, end: 0 }],
  ])('scrollTop %i h %i r %i of %i rows renders %j', (top, h, r, n, want) =>
    expect(detailRange(top, h, r, n)).toEqual(want));

  it('page size', () => {
    expect(detailGrid(260, 26)).toEqual({ cross: 0, page: 9 });
    expect(detailGrid(10, 26)).toEqual({ cross: 0, page: 1 });
  });
});

describe('brief geometry', () => {
  it('places rows in columns of T', () => {
    const l = briefLayout(260, 650, 26);
    expect(l).toEqual({ perColumn: 10, visibleColumns: 3 });
    expect(briefGrid(l)).toEqual({ cross: 10, page: 30 });
    expect(briefPosition(23, 10, 26)).toEqual({ left: 400, top: 78 });
  });
  it('renders the visible columns and one more on each side', () => {
    expect(briefColumnRange(0, 650, 10, 1000)).toEqual({ start: 0, end: 60 });
    expect(briefColumnRange(1000, 650, 10, 1000)).toEqual({ start: 40, end: 110 });
  });
});

describe('thumbnail geometry', () => {
  const t = thumbLayout(16 + 4 * 104 + 3 * 8, 400, 104);
  it('fits C tiles a line and V lines', () => {
    expect(t.perLine).toBe(4);
    expect(t.visibleLines).toBe(3);
    expect(thumbGrid(t)).toEqual({ cross: 4, page: 12 });
    expect(thumbPosition(5, t)).toEqual({ left: 8 + 112, top: 8 + 130 });
    expect(thumbInnerHeight(9, t)).toBe(16 + 3 * 130 - 8);
  });
  it('renders the visible lines and one more on each side', () => {
    expect(thumbRange(0, 400, t, 1000)).toEqual({ start: 0, end: 24 });
    expect(thumbRange(1300, 400, t, 1000)).toEqual({ start: 32, end: 64 });
  });
  it('narrow lists keep one tile a line', () => expect(thumbLayout(10, 10, 104).perLine).toBe(1));
  it.each([[56, 20], [104, 36], [320, 80]])('icon of a %i tile is %i', (s, icon) => expect(thumbIconSize(s)).toBe(icon));
});

describe('scrolling and cursor steps', () => {
  it.each([
    [100, 200, 50, 76, 50],
    [100, 200, 150, 176, 100],
    [100, 200, 290, 316, 116],
  ])('scroll %i size %i to show [%i,%i) gives %i', (s, size, a, b, want) =>
    expect(scrollToShow(s, size, a, b)).toBe(want));
  it.each([
    [0, -1, 10, 0],
    [5, 10, 10, 9],
    [5, -3, 10, 2],
    [0, 1, 0, 0],
  ])('cursor %i moved %i among %i is %i', (c, d, n, want) => expect(moveCursor(c, d, n)).toBe(want));
});

describe('recycled rows', () => {
  const size = (r: { start: number; end: number }) => r.end - r.start;
  // Every scroll offset over a few rows, columns or lines: odd sizes and offsets included.
  const offsets = Array.from({ length: 400 }, (_, i) => i * 1.7);

  it.each([[260, 26], [250, 26], [700, 22], [0, 26]])('details never need more rows than their capacity (h %i, r %i)', (h, r) => {
    for (const top of offsets) expect(size(detailRange(top, h, r, 100_000))).toBeLessThanOrEqual(detailCapacity(h, r));
  });
  it.each([[650, 10], [601, 7], [199, 3]])('brief never needs more rows than its capacity (w %i, %i a column)', (w, per) => {
    for (const left of offsets) expect(size(briefColumnRange(left * 3, w, per, 100_000))).toBeLessThanOrEqual(briefCapacity(w, per));
  });
  it.each([[400, 104], [333, 56], [900, 320]])('thumbnails never need more tiles than their capacity (h %i, tile %i)', (h, s) => {
    const t = thumbLayout(500, h, s);
    for (const top of offsets) expect(size(thumbRange(top * 3, h, t, 100_000))).toBeLessThanOrEqual(thumbCapacity(h, t));
  });

  it('keeps the count of rows steady while scrolling, and within the list at its ends', () => {
    expect(steadyRange({ start: 95, end: 115 }, 21, 100_000)).toEqual({ start: 95, end: 116 });
    expect(steadyRange({ start: 99_985, end: 100_000 }, 21, 100_000)).toEqual({ start: 99_979, end: 100_000 });
    expect(steadyRange({ start: 0, end: 3 }, 21, 3)).toEqual({ start: 0, end: 3 });
    expect(steadyRange({ start: 10, end: 40 }, 21, 100)).toEqual({ start: 10, end: 40 });
  });

  it('gives a row the same slot, of its own parity, while it stays in view', () => {
    const before = slotOrder({ start: 100, end: 121 }, 21);
    const after = slotOrder({ start: 103, end: 124 }, 21);
    const slotOf = (list: { index: number; slot: number }[], i: number) => list.find((x) => x.index === i)?.slot;
    for (let i = 103; i < 121; i++) expect(slotOf(after, i)).toBe(slotOf(before, i));
    for (const { index, slot } of after) expect(slot % 2).toBe(index % 2);
    expect(after.map((x) => x.index).sort((a, b) => a - b)).toEqual(Array.from({ length: 21 }, (_, i) => 103 + i));
    expect(new Set(after.map((x) => x.slot)).size).toBe(21);
  });

  it('lists an unscrolled view in order and handles an empty one', () => {
    expect(slotOrder({ start: 0, end: 4 }, 21).map((x) => x.index)).toEqual([0, 1, 2, 3]);
    expect(slotOrder({ start: 0, end: 0 }, 21)).toEqual([]);
    // A range longer than the capacity still gets a slot per row.
    expect(new Set(slotOrder({ start: 5, end: 40 }, 21).map((x) => x.slot)).size).toBe(35);
  });
});
