import { describe, expect, it } from 'vitest';
import { defaultPresets } from '../../../settings/columns';
import { contentColumn, deletable, fieldUnits, typedWidth, withColumnAdded, withColumnMoved } from './columnPresets';

const plugin = { id: 'w1', path: '/p/tags.wdx64' };
const field = { index: 3, name: 'Bitrate', ftype: 2, units: 'kbit/s|bit/s' };

describe('column presets', () => {
  it('adding the same content field twice is refused the second time', () => {
    const list = defaultPresets([]);
    const once = withColumnAdded(list, 'default', contentColumn(plugin, field))!;
    expect(once[0].columns.at(-1)).toEqual({
      kind: 'wdx', col: { id: 'w1:3:0', pluginId: 'w1', pluginPath: '/p/tags.wdx64', fieldIndex: 3, unitIndex: 0, label: 'Bitrate (kbit/s)', width: 110 },
    });
    expect(withColumnAdded(once, 'default', contentColumn(plugin, field))).toBeNull();
  });

  it('the only preset and a locked one cannot be deleted', () => {
    const [locked] = defaultPresets([]);
    const free = { ...locked, id: 'x', locked: false };
    expect([deletable([free], free), deletable([locked, free], locked), deletable([locked, free], free)]).toEqual([false, false, true]);
  });

  it('moves a column to the place of another', () => {
    const moved = withColumnMoved(defaultPresets([]), 'default', 0, 2)[0].columns.map((c) => (c.kind === 'builtin' ? c.builtin : ''));
    expect(moved).toEqual(['ext', 'size', 'name', 'date']);
  });

  it.each([['', 110], ['0', 110], ['20', 50], ['999', 400], ['123', 123]])('width "%s" → %i', (text, want) => expect(typedWidth(text)).toBe(want));

  it('units split at "|" without empty parts', () => expect(fieldUnits('a||b|')).toEqual(['a', 'b']));
});
