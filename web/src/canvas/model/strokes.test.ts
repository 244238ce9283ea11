import { describe, expect, it } from 'vitest';
import { finishDrawing, pointerPressure, resizeDrawing, strokeOutline, strokeRadius, workingStrokesOf } from './strokes';

describe('stroke outline', () => {
  it('a single tap is a dot of radius size × pressure ÷ 2, at least 0.4', () => {
    expect(strokeOutline([10, 20, 0.5], 8)).toBe('M8 20 A2 2 0 1 0 12 20 A2 2 0 1 0 8 20 Z');
    expect(strokeRadius(0.5, 0.01)).toBe(0.4);
  });

  it('runs along the left edge, round the end, back along the right edge', () => {
    expect(strokeOutline([0, 0, 1, 10, 0, 1], 4)).toBe('M0 2 L10 2 A2 2 0 0 1 10 -2 L0 -2 A2 2 0 0 1 0 2 Z');
  });

  it.each([['mouse', 0, 1], ['pen', 0.3, 0.3], ['pen', 0, 0.5], ['touch', 1.7, 1]])('%s pressure %s -> %s', (type, p, want) => {
    expect(pointerPressure(type, p)).toBe(want);
  });
});

describe('drawings', () => {
  it('finishing boxes the strokes with their half width plus 1 and stores points relative', () => {
    const d = finishDrawing([{ color: '#000', size: 4, pts: [100, 50, 1, 110.333, 60, 0.5] }], 'draw_x_1');
    expect(d).toEqual({ id: 'draw_x_1', x: 97, y: 47, w: 16.33, h: 16, strokes: [{ color: '#000', size: 4, pts: [3, 3, 1, 13.33, 13, 0.5] }] });
    expect(workingStrokesOf(d!)[0].pts).toEqual([100, 50, 1, 110.33, 60, 0.5]);
    expect(finishDrawing([], 'x')).toBeNull();
  });

  it('resizing scales points and pen sizes, never below 20', () => {
    const d = { id: 'd', x: 0, y: 0, w: 100, h: 50, strokes: [{ color: '#000', size: 4, pts: [10, 10, 1] }] };
    expect(resizeDrawing(d, 200, 5)).toEqual({ id: 'd', x: 0, y: 0, w: 200, h: 20, strokes: [{ color: '#000', size: 4.8, pts: [20, 4, 1] }] });
  });
});
