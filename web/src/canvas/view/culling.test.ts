import { describe, expect, it } from 'vitest';
import { DRAW_MARGIN, NEAR_MARGIN, detailOf, inView } from './culling';
import { boundsOf, fitView, zoomAround } from './viewport';

describe('board culling and detail', () => {
  const size = { w: 800, h: 600 };
  it.each([
    // box, view, margin, inside
    [{ x: 0, y: 0, w: 10, h: 10 }, { scale: 1, ox: 0, oy: 0 }, DRAW_MARGIN, true],
    [{ x: 1390, y: 0, w: 10, h: 10 }, { scale: 1, ox: 0, oy: 0 }, DRAW_MARGIN, true],
    [{ x: 1401, y: 0, w: 10, h: 10 }, { scale: 1, ox: 0, oy: 0 }, DRAW_MARGIN, false],
    [{ x: -211, y: 0, w: 10, h: 10 }, { scale: 1, ox: 0, oy: 0 }, NEAR_MARGIN, false],
    [{ x: -210, y: 0, w: 10, h: 10 }, { scale: 1, ox: 0, oy: 0 }, NEAR_MARGIN, true],
    [{ x: 2000, y: 0, w: 10, h: 10 }, { scale: 0.5, ox: 0, oy: 0 }, 0, false],
    [{ x: 1500, y: 0, w: 10, h: 10 }, { scale: 0.5, ox: 0, oy: 0 }, 0, true],
  ])('box %o in view %o with margin %i: %s', (box, v, margin, inside) => {
    expect(inView(box, v, size, margin)).toBe(inside);
  });

  it.each([[7.9, 0], [8, 1], [23.9, 1], [24, 2], [47, 2], [48, 3], [480, 3], [481, 4]])('a card %f px wide has detail %i', (w, d) => {
    expect(detailOf(w)).toBe(d);
  });

  it('zooms around a point, clamped to 0.05 … 8', () => {
    const v = zoomAround({ scale: 1, ox: 0, oy: 0 }, 2, 100, 50);
    expect(v).toEqual({ scale: 2, ox: -100, oy: -50 });
    expect(zoomAround({ scale: 7, ox: 0, oy: 0 }, 2, 0, 0).scale).toBe(8);
    expect(zoomAround({ scale: 0.06, ox: 0, oy: 0 }, 0.5, 0, 0).scale).toBe(0.05);
  });

  it('fits a box at 95 % of the smaller ratio, centred', () => {
    const box = boundsOf([{ x: 0, y: 0, w: 100, h: 50 }, { x: 100, y: 50, w: 100, h: 50 }])!;
    expect(box).toEqual({ x: 0, y: 0, w: 200, h: 100 });
    const v = fitView(box, 400, 400)!;
    expect(v.scale).toBeCloseTo(1.9);
    expect(v.ox + 100 * v.scale).toBeCloseTo(200);
    expect(v.oy + 50 * v.scale).toBeCloseTo(200);
    expect(fitView(null, 400, 400)).toBeNull();
  });
});
