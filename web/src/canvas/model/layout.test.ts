import { describe, expect, it } from 'vitest';
import { arrowHead, connectorPath } from './connectors';
import { alignPlaces, distributePlaces, fitViewport, gridCellFor, gridPlaces, normalisedBoxes, overlaps, packPlaces } from './layout';
import { FILE_CARD, FOLDER_CARD } from './types';
import { snapPosition, snapStepOf, packGapOf } from './snap';
import { UndoStack } from './undo';

const places = (m: Map<string, { x: number; y: number }>) => Object.fromEntries([...m].map(([k, p]) => [k, [p.x, p.y]]));

describe('grid placement', () => {
  it('five new files with nothing placed take 3 columns, 176 apart and rows 194 apart, from 0, 0', () => {
    expect(places(gridPlaces(['a', 'b', 'c', 'd', 'e'], []))).toEqual({
      a: [0, 0], b: [176, 0], c: [352, 0], d: [0, 194], e: [176, 194],
    });
  });

  it.each([
    ['files', [FILE_CARD], { w: 176, h: 194 }],
    ['folders', [FOLDER_CARD], { w: 216, h: 176 }],
    ['files and folders', [FILE_CARD, FOLDER_CARD], { w: 216, h: 194 }],
  ])('a grid of %s leaves every card inside its own cell', (_name, sizes, cell) => {
    expect(gridCellFor(sizes)).toEqual(cell);
    const at = gridPlaces(['a', 'b', 'c', 'd'], [], gridCellFor(sizes));
    const boxes = [...at.values()].map((p, i) => ({ ...p, ...sizes[i % sizes.length] }));
    for (const a of boxes) for (const b of boxes) if (a !== b) expect(overlaps(a, b)).toBe(false);
  });

  it('later entries start at the left edge, 32 px below the lowest card', () => {
    const placed = [{ x: 40, y: 10, w: 160, h: 178 }, { x: 300, y: 100, w: 200, h: 140 }];
    expect(places(gridPlaces(['n'], placed))).toEqual({ n: [40, 272] });
  });
});

describe('packing', () => {
  it('packs 160×178, 160×100 and 200×140 with gap 16 as two rows', () => {
    const cards = [
      { key: 'a', x: 0, y: 0, w: 160, h: 178 },
      { key: 'b', x: 500, y: 0, w: 160, h: 100 },
      { key: 'c', x: 0, y: 400, w: 200, h: 140 },
    ];
    expect(places(packPlaces(cards, 16))).toEqual({ a: [0, 0], c: [176, 19], b: [0, 194] });
  });

  it('places the block at the top-left of the old bounding box', () => {
    const cards = [{ key: 'a', x: 50, y: 70, w: 100, h: 100 }, { key: 'b', x: 500, y: 300, w: 100, h: 100 }];
    expect(places(packPlaces(cards, 10))).toEqual({ a: [50, 70], b: [50, 180] });
  });
});

describe('align, distribute, normalise', () => {
  const cards = [
    { key: 'a', x: 0, y: 0, w: 100, h: 50 },
    { key: 'b', x: 150, y: 40, w: 50, h: 100 },
    { key: 'c', x: 400, y: 10, w: 100, h: 20 },
  ];
  it.each([
    ['left', { a: [0, 0], b: [0, 40], c: [0, 10] }],
    ['center', { a: [200, 0], b: [225, 40], c: [200, 10] }],
    ['right', { a: [400, 0], b: [450, 40], c: [400, 10] }],
    ['top', { a: [0, 0], b: [150, 0], c: [400, 0] }],
    ['middle', { a: [0, 45], b: [150, 20], c: [400, 60] }],
    ['bottom', { a: [0, 90], b: [150, 40], c: [400, 120] }],
  ] as const)('align %s', (mode, want) => {
    expect(places(alignPlaces(cards, mode))).toEqual(want);
  });

  it('distributes with equal gaps, first and last kept', () => {
    expect(places(distributePlaces(cards, 'x'))).toEqual({ a: [0, 0], b: [225, 40], c: [400, 10] });
    expect(places(distributePlaces(cards.slice(0, 2), 'x'))).toEqual({});
  });

  it('normalises width keeping the picture aspect and the centre', () => {
    const out = normalisedBoxes([
      { key: 'a', x: 0, y: 0, w: 100, h: 118, isDir: false },
      { key: 'b', x: 0, y: 0, w: 300, h: 318, isDir: false },
    ], 'width');
    expect(out.get('a')).toEqual({ x: -50, y: -50, w: 200, h: 218 });
    expect(out.get('b')).toEqual({ x: 50, y: 50, w: 200, h: 218 });
  });

  it('fits a box into 95 % of the view, centred', () => {
    expect(fitViewport({ x: 0, y: 0, w: 200, h: 100 }, 400, 400)).toEqual({ scale: 1.9, ox: 10, oy: 105 });
  });
});

describe('snapping', () => {
  it('with no neighbour near, step 8: 103, 45 lands at 104, 48', () => {
    expect(snapPosition({ x: 103, y: 45, w: 160, h: 178 }, [{ x: 1000, y: 1000, w: 10, h: 10 }], 1, 8)).toEqual({ x: 104, y: 48 });
  });

  it('a guide within 6 screen pixels wins over the grid, the nearest first', () => {
    const r = snapPosition({ x: 103, y: 45, w: 100, h: 100 }, [{ x: 108, y: 500, w: 50, h: 50 }, { x: 0, y: 0, w: 105, h: 10 }], 1, 8);
    expect(r).toEqual({ x: 105, y: 48, guideX: 105 });
  });

  it('the reach is 6 screen pixels at any zoom', () => {
    const still = [{ x: 110, y: 900, w: 10, h: 10 }];
    expect(snapPosition({ x: 103, y: 45, w: 1, h: 1 }, still, 1, 0).x).toBe(103);
    expect(snapPosition({ x: 103, y: 45, w: 1, h: 1 }, still, 0.5, 0).x).toBe(109);
  });

  it.each([[undefined, 8, 16], ['0', 0, 0], ['abc', 8, 16], ['12', 12, 12]] as const)('settings %s', (v, step, gap) => {
    expect(snapStepOf(v)).toBe(step);
    expect(packGapOf(v)).toBe(gap);
  });
});

describe('connectors', () => {
  const a = { x: 0, y: 0, w: 100, h: 100 };
  const b = { x: 300, y: 200, w: 100, h: 100 };
  it.each([
    ['straight', 'M100 50 L300 250', { x: 200, y: 150 }],
    ['step', 'M100 50 L124 50 L276 50 L276 250 L300 250', { x: 200, y: 150 }],
    ['curve', 'M100 50 C241.42 50 158.58 250 300 250', { x: 200, y: 150 }],
  ] as const)('%s', (style, d, mid) => {
    const g = connectorPath(a, 'right', b, 'left', style);
    expect(g.d).toBe(d);
    expect(g.mid.x).toBeCloseTo(mid.x);
    expect(g.mid.y).toBeCloseTo(mid.y);
  });

  it('the arrowhead has its tip on the anchor and its base 10 px outward', () => {
    expect(arrowHead({ x: 300, y: 250 }, 'left')).toEqual([{ x: 300, y: 250 }, { x: 290, y: 245 }, { x: 290, y: 255 }]);
  });
});

describe('undo stack', () => {
  it('keeps 100 snapshots and a new one clears redo', () => {
    const u = new UndoStack<number>();
    for (let i = 0; i < 150; i++) u.push(i);
    let cur = 150;
    let n = 0;
    for (let s = u.undo(cur); s !== null; s = u.undo(cur)) { cur = s; n++; }
    expect([n, cur]).toEqual([100, 50]);
    expect(u.redo(cur)).toBe(51);
    u.push(7);
    expect(u.canRedo).toBe(false);
  });
});
