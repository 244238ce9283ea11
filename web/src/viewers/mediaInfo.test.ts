import { describe, expect, it } from 'vitest';
import { frameRate, mediaFooter } from './mediaInfo';

describe('a video in the footer', () => {
  it.each([
    [{ presentedFrames: 1, mediaTime: 0 }, { presentedFrames: 5, mediaTime: 0.4 }, undefined],
    [{ presentedFrames: 1, mediaTime: 0 }, { presentedFrames: 6, mediaTime: 0.05 }, undefined],
    [{ presentedFrames: 1, mediaTime: 0 }, { presentedFrames: 6, mediaTime: 0.5 }, 10],
    [{ presentedFrames: 10, mediaTime: 1 }, { presentedFrames: 40, mediaTime: 2.2512 }, 30 / 1.2512],
  ])('frames %o to %o give %s fps', (first, now, fps) => {
    const measured = frameRate(first, now);
    if (fps === undefined) expect(measured).toBeUndefined();
    else expect(measured).toBeCloseTo(fps, 6);
  });

  it.each([
    [null, ''],
    [{ width: 64, height: 48, duration: 2, fps: undefined }, '64×48 · 0:02'],
    [{ width: 1920, height: 1080, duration: 3723, fps: 23.976 }, '1920×1080 · 1:02:03 · 24 fps'],
    [{ width: 0, height: 0, duration: Number.NaN, fps: 25 }, '25 fps'],
  ])('%o reads "%s"', (info, text) => {
    expect(mediaFooter(info)).toBe(text);
  });
});
