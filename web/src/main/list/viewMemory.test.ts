import { describe, expect, it } from 'vitest';
import {
  FOLDER_MEMORY_LIMIT, clampThumbSize, defaultThumbSize, isFiniteNumber, isViewMode, listThumbSize, nextViewMode,
  parseFolderMap, parsePanelModes, recallForFolder, rememberForFolder,
} from './viewMemory';

describe('folder memories', () => {
  it('remembers case-insensitively and moves a re-set folder to the newest place', () => {
    let m = rememberForFolder<string>({}, '/A', 'thumbs');
    m = rememberForFolder(m, '/b', 'brief');
    m = rememberForFolder(m, '/a', 'detail');
    expect(Object.keys(m)).toEqual(['/b', '/a']);
    expect(recallForFolder(m, '/A')).toBe('detail');
    expect(recallForFolder(m, '/c')).toBeUndefined();
  });

  it('drops the oldest beyond the limit', () => {
    let m: Record<string, number> = {};
    for (let i = 0; i <= FOLDER_MEMORY_LIMIT; i++) m = rememberForFolder(m, `/d${i}`, i);
    expect(Object.keys(m)).toHaveLength(FOLDER_MEMORY_LIMIT);
    expect(m['/d0']).toBeUndefined();
  });

  it('reads stored maps and panel modes defensively', () => {
    expect(parseFolderMap({ '/a': 'brief', '/b': 'grid' }, isViewMode)).toEqual({ '/a': 'brief' });
    expect(parseFolderMap({ '/a': 100, '/b': 'x' }, isFiniteNumber)).toEqual({ '/a': 100 });
    expect(parsePanelModes(['thumbs', 'nope'])).toEqual(['thumbs', 'detail']);
    expect(parsePanelModes('x')).toEqual(['detail', 'detail']);
  });
});

describe('modes and sizes', () => {
  it('cycles detail → brief → thumbs → canvas → detail', () => {
    expect(['detail', 'brief', 'thumbs', 'canvas'].map((m) => nextViewMode(m as 'detail'))).toEqual([
      'brief', 'thumbs', 'canvas', 'detail',
    ]);
  });
  it.each([[10, 56], [100.4, 100], [999, 320]])('thumb size %f clamps to %i', (n, want) =>
    expect(clampThumbSize(n)).toBe(want));
  it.each([['s', 72], ['xl', 192], ['zz', 104]])('size class %s is %i', (c, want) =>
    expect(defaultThumbSize(c)).toBe(want));
  it.each([['off', 0], ['m', 32], ['?', 0]])('list thumbs %s is %i', (c, want) => expect(listThumbSize(c)).toBe(want));
});
