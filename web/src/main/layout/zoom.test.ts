import { describe, expect, it } from 'vitest';
import { clampSplit, clampZoom, jobProgress, parseSplit, zoomIn, zoomOut } from './zoom';

describe('zoom', () => {
  it.each([[1, 1.1], [1.05, 1.1], [2.9, 3], [3, 3], [0.4, 0.5]])('in from %f is %f', (z, w) => expect(zoomIn(z)).toBe(w));
  it.each([[1, 0.9], [1.05, 1], [0.5, 0.5], [0.6, 0.5], [9, 3]])('out from %f is %f', (z, w) => expect(zoomOut(z)).toBe(w));
  it.each([[0.1, 0.5], [1.234, 1.23], [7, 3], [NaN, 1]])('clamp %f is %f', (z, w) => expect(clampZoom(z)).toBe(w));
});

describe('split', () => {
  it.each([[null, 0.5], ['0.9', 0.5], ['abc', 0.5], ['0.3', 0.3], ['0.2', 0.2]])('stored %j reads %f', (s, w) =>
    expect(parseSplit(s)).toBe(w));
  it.each([[0, 0.2], [1, 0.8], [0.45, 0.45]])('dragging to %f gives %f', (r, w) => expect(clampSplit(r)).toBe(w));
  it('job progress is the share of all running work', () => {
    expect(jobProgress([])).toBe(0);
    expect(jobProgress([{ done: 1, total: 4 }, { done: 1, total: 0 }])).toBe(50);
    expect(jobProgress([{ done: 9, total: 4 }])).toBe(100);
  });
});
