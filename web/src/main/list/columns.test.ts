import { describe, expect, it } from 'vitest';
import { columnKey, defaultPreset, dragWidth, minColumnWidth, parsePresets, resolvePreset, withColumnWidth } from './columns';

describe('column presets', () => {
  const custom = [{ id: 'c1', label: 'Bits', width: 60, pluginPath: '/p.so', fieldIndex: 0, unitIndex: 0 }];

  it('the default preset holds the four built-in columns and the content columns', () => {
    expect(defaultPreset(custom).columns.map(columnKey)).toEqual(['b:name', 'b:ext', 'b:size', 'b:date', 'w:c1']);
  });

  it('an unknown id falls back to the first preset; nothing stored gives the default', () => {
    const presets = parsePresets([{ id: 'p1', name: 'Mine', columns: [], locked: false }], []);
    expect(resolvePreset(presets, 'nope').id).toBe('p1');
    expect(parsePresets('garbage', []).map((p) => p.id)).toEqual(['default']);
  });

  it('changing a width touches only that preset and column', () => {
    const presets = [defaultPreset(custom), { ...defaultPreset(), id: 'p2' }];
    const next = withColumnWidth(presets, 'default', 'w:c1', 90);
    expect(next[0].columns[4]).toMatchObject({ col: { width: 90 } });
    expect(withColumnWidth(presets, 'p2', 'b:size', 120)[1].columns[2]).toMatchObject({ width: 120 });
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
