import { describe, expect, it } from 'vitest';
import { fitFactor, fitWidthScale, rotatedBox, zoomLabel, zoomStep } from './zoom';

describe('image zoom', () => {
  it('zooming out from fit on a small image gives 80%', () => {
    const fit = fitFactor({ w: 100, h: 50 }, { w: 800, h: 600 });
    expect(fit).toBe(1);
    expect(zoomLabel(zoomStep('fit', fit, -1), 'Fit')).toBe('80%');
  });

  it('never leaves 10 %…800 %', () => {
    let z = 1;
    for (let i = 0; i < 40; i++) z = zoomStep(z, 1, -1);
    expect(z).toBe(0.1);
    for (let i = 0; i < 40; i++) z = zoomStep(z, 1, 1);
    expect(z).toBe(8);
  });

  it('fit is 1 while a size is unknown and shrinks big pictures', () => {
    expect(fitFactor(null, { w: 10, h: 10 })).toBe(1);
    expect(fitFactor({ w: 2000, h: 1000 }, { w: 1000, h: 1000 })).toBe(0.5);
  });

  it('a turned picture swaps the box sides', () => {
    expect(rotatedBox({ w: 200, h: 100 }, 2, 90)).toEqual({ w: 200, h: 400 });
    expect(rotatedBox({ w: 200, h: 100 }, 2, 180)).toEqual({ w: 400, h: 200 });
  });
});

describe('document pages fitted to the width', () => {
  it.each([
    [200, { w: 424, h: 100 }, 2],
    [600, { w: 324, h: 900 }, 0.5],
    [10, { w: 10_024, h: 10 }, 8],
    [1000, { w: 30, h: 10 }, 0.1],
    [200, null, 1],
    [0, { w: 424, h: 100 }, 1],
  ])('a page %d wide in %j is drawn at %d', (w, body, scale) => {
    expect(fitWidthScale(w, body, 12)).toBeCloseTo(scale, 6);
  });
});
