import { describe, expect, it } from 'vitest';
import type { FileEntry } from '../types';
import { BUILTIN_ZIP } from '../places/archive';
import { indexOfName, newPanelState, visibleRows } from './panelState';

const e = (name: string, isDir = false, hidden = false): FileEntry => ({
  name, path: `/x/${name}`, isDir, size: 0, modified: 0, ext: '', hidden, readonly: false,
});

describe('visible rows', () => {
  const base = { ...newPanelState('/x', { key: 'name', asc: true }), entries: [e('b'), e('.h', false, true), e('A', true)] };

  it.each([
    [{}, false, ['..', 'A', 'b']],
    [{}, true, ['..', 'A', '.h', 'b']],
    [{ filter: 'B' }, false, ['..', 'b']],
    [{ cwd: '/' }, false, ['A', 'b']],
    [{ cwd: '/', archive: { plugin: BUILTIN_ZIP, path: '/a.zip', all: [], inner: '' } }, false, ['..', 'A', 'b']],
  ])('with %j and hidden shown=%s', (over, showHidden, want) =>
    expect(visibleRows({ ...base, ...over }, { showHidden }).map((r) => r.name)).toEqual(want));

  it('finds a name without regard to case, never the parent row', () => {
    const rows = visibleRows(base, { showHidden: false });
    expect(indexOfName(rows, 'a')).toBe(1);
    expect(indexOfName(rows, '..')).toBe(-1);
    expect(indexOfName(rows, null)).toBe(-1);
  });
});
