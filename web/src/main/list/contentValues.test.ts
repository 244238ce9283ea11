import { describe, expect, it } from 'vitest';
import { ContentValueCache, type ContentColumn } from './contentValues';

const col: ContentColumn = { id: 'c1', pluginPath: '/p.so', fieldIndex: 2, unitIndex: 0 };
const flush = () => new Promise((r) => setTimeout(r, 0));

describe('content column values', () => {
  it('asks once per column for unknown paths and aligns the answer', async () => {
    const calls: string[][] = [];
    const cache = new ContentValueCache(async (_p, _f, _u, files) => {
      calls.push(files);
      return files.length === 2 ? ['x', null] : ['y'];
    }, () => undefined);
    cache.setColumns([col]);
    cache.request([col], ['/a', '/b']);
    cache.request([col], ['/a', '/b']);
    await flush();
    cache.request([col], ['/a', '/c']);
    await flush();
    expect(calls).toEqual([['/a', '/b'], ['/c']]);
    expect([cache.get(col, '/a'), cache.get(col, '/b'), cache.get(col, '/c')]).toEqual(['x', '', 'y']);
  });

  it('a failure stores empty texts; changing the columns forgets everything', async () => {
    const cache = new ContentValueCache(async () => { throw 'Command wdx_values not found'; }, () => undefined);
    cache.setColumns([col]);
    cache.request([col], ['/a']);
    await flush();
    expect(cache.get(col, '/a')).toBe('');
    cache.setColumns([{ ...col, fieldIndex: 3 }]);
    expect(cache.get(col, '/a')).toBeUndefined();
  });
});
