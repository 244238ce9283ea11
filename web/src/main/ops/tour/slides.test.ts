import { describe, expect, it } from 'vitest';
import { SLIDES, keyCapText } from './slides';

describe('the tour slides', () => {
  it('show an action\'s first key in the current map, else its fallback', () => {
    const caps = SLIDES.flatMap((s) => s.keys);
    expect(caps.map((c) => keyCapText(c, { copy: ['Ctrl+C', 'F5'], palette: [] }))).toEqual(['Tab', 'Ctrl+C', 'F6', 'Ctrl+P', 'F1']);
    expect(SLIDES.map((s) => s.glyph)).toEqual(['◧', '⇆', '⌘', '🔌']);
  });
});
