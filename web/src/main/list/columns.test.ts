import { describe, expect, it } from 'vitest';
import { defaultPresets } from '../../settings/columns';
import { dragWidth, minColumnWidth, withPresetColumnWidth } from './columns';

describe('column widths', () => {
  it('changing a width touches only that preset and column', () => {
    const custom = [{ id: 'c1', width: 60, label: 'Bits' }];
    const presets = [defaultPresets(custom)[0], { ...defaultPresets([])[0], id: 'p2' }];
    const next = withPresetColumnWidth(presets, 'default', 'w:c1', 90);
    expect(next[0].columns[4]).toMatchObject({ col: { width: 90 } });
    expect(next[0].columns[2]).toBe(presets[0].columns[2]);
    expect(withPresetColumnWidth(presets, 'p2', 'b:size', 120)[1].columns[2]).toMatchObject({ width: 120 });
    expect(next[1]).toBe(presets[1]);
  });

  it.each([
    [86, -100, 1, 24, 24],
    [86, 10, 1, 24, 96],
    [86, 10, -1, 24, 76],
  ])('dragging from %i by %i (dir %i, min %i) gives %i', (s, dx, dir, min, want) =>
    expect(dragWidth(s, dx, dir as 1 | -1, min)).toBe(want));

  it.each([['', 24], ['0', 24], ['40', 40]])('minimum width setting %j is %i', (s, want) =>
    expect(minColumnWidth(s)).toBe(want));
});
