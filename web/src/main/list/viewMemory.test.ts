import { describe, expect, it } from 'vitest';
import { nextViewMode } from './viewMemory';

describe('view modes', () => {
  it('cycle detail → brief → thumbs → canvas → detail', () => {
    expect((['detail', 'brief', 'thumbs', 'canvas'] as const).map(nextViewMode)).toEqual([
      'brief', 'thumbs', 'canvas', 'detail',
    ]);
  });
});
