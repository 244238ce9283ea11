import { describe, expect, it } from 'vitest';
import { defaultSettings } from '../settings/settings';
import { applyAppearance } from './appearance';

describe('appearance attributes', () => {
  it.each<['on' | 'off' | 'auto', string | undefined, string | undefined]>([
    ['on', 'reduce', 'more'], ['off', 'full', 'normal'], ['auto', undefined, undefined],
  ])('reduce motion and contrast %s', (v, motion, contrast) => {
    const root = document.createElement('html');
    applyAppearance({ ...defaultSettings('en'), reduceMotion: v, highContrast: v }, root);
    expect([root.dataset.motion, root.dataset.contrast]).toEqual([motion, contrast]);
  });

  it('writes canvas switches as on/off and the border width as a property', () => {
    const root = document.createElement('html');
    applyAppearance({ ...defaultSettings('en'), canvasSnap: false, canvasTileBorderWidth: '3', selStyle: 'bold' }, root);
    expect(root.getAttribute('data-canvas-snap')).toBe('off');
    expect(root.getAttribute('data-canvas-tile-round')).toBe('on');
    expect(root.getAttribute('data-sel-style')).toBe('bold');
    expect(root.getAttribute('data-canvas-border')).toBe('none');
    expect(root.style.getPropertyValue('--canvas-border-w')).toBe('3px');
  });
});
