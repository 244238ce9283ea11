import { beforeEach, describe, expect, it } from 'vitest';
import { withNewest } from './bounded';
import { readActiveTabs, readTabs, readUiZoom, readWinState, readSidebarWidth } from './stored';
import { getFolderThumbSize, setFolderThumbSize } from './thumbsizes';

beforeEach(() => localStorage.clear());

describe('folder memories', () => {
  it('re-setting a folder makes it newest; the oldest goes beyond the limit', () => {
    let m: Record<string, number> = {};
    for (let i = 0; i < 400; i++) m = withNewest(m, `/f${i}`, i);
    m = withNewest(m, '/f0', 0);
    m = withNewest(m, '/f400', 400);
    expect(Object.keys(m)).toHaveLength(400);
    expect(m['/f1']).toBeUndefined();
    expect(Object.keys(m).slice(-2)).toEqual(['/f0', '/f400']);
  });

  it.each([[500, 320], [10, 56], [100.4, 100]])('thumbnail size %d is stored as %d, folder lower-cased', (px, stored) => {
    setFolderThumbSize('/Photos', px);
    expect(getFolderThumbSize('/photos')).toBe(stored);
  });
});

describe('stored readers never throw', () => {
  it.each<[string, string, () => unknown, unknown]>([
    ['zoom out of range', '9', readUiZoom, 3],
    ['zoom unreadable', 'abc', readUiZoom, 1],
    ['tabs with old pinned flag', '[{"cwd":"/a","pinned":true},{"cwd":"/b"},5]', () => readTabs(0),
      [{ cwd: '/a', lock: 'allow' }, { cwd: '/b', lock: 'none' }]],
    ['window state without size', '{"x":1,"y":1,"w":0,"h":5}', readWinState, null],
    ['window state broken', '{', readWinState, null],
    ['active tabs clamped', '[7,-2]', () => readActiveTabs([3, 2]), [2, 0]],
  ])('%s', (name, raw, read, expected) => {
    const key = name.startsWith('zoom') ? 'vq-ui-zoom' : name.startsWith('tabs') ? 'vq-tabs-0'
      : name.startsWith('window') ? 'vq-win-state' : 'vq-activetab';
    localStorage.setItem(key, raw);
    expect(read()).toEqual(expected);
  });

  it('sidebar width falls back to the older key', () => {
    localStorage.setItem('vq-tree-width', '300');
    expect(readSidebarWidth()).toBe(300);
    localStorage.setItem('vq-sidebar-width', '900');
    expect(readSidebarWidth()).toBe(480);
  });
});
