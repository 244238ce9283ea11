import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Api } from '../api/api';
import { IconCache } from './icons';
import { clearAllCaches, registerCache } from './registry';
import { ThumbCache } from './thumbs';

/** A back end whose icon answers are set per test; every request is recorded. */
function fakeBackend(answer: (path: string) => string | null = () => null) {
  const asked: string[] = [];
  const backend = {
    shellIcon: vi.fn(async (path: string, large: boolean, useAttrs: boolean, overlays: boolean) => {
      asked.push(`shell ${path} ${large} ${useAttrs} ${overlays}`);
      return answer(path);
    }),
    folderIcon: vi.fn(async (path: string, large: boolean) => {
      asked.push(`folder ${path} ${large}`);
      return answer(`folder:${path}`);
    }),
    thumbGet: vi.fn(async (path: string, mtime: number, size: number, maxDim: number) => {
      asked.push(`thumb ${path} ${mtime} ${size} ${maxDim}`);
      return { src: `/cache/${mtime}.webp`, w: 512, h: 384 };
    }),
  };
  return { backend: backend as unknown as Api, asked };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

afterEach(() => vi.useRealTimers());

describe('icon cache', () => {
  it('asks once per extension and size; answers nothing until known', async () => {
    const { backend, asked } = fakeBackend(() => 'data:icon');
    const c = new IconCache(backend);
    expect(c.lookup(false, 'txt', '/a/1.txt', false)).toBeUndefined();
    expect(c.lookup(false, 'TXT', '/a/2.txt', false)).toBeUndefined();
    c.lookup(false, 'txt', '/a/1.txt', true);
    await settle();
    expect(asked).toEqual(['shell x.txt false true false', 'shell x.txt true true false']);
    expect(c.lookup(false, 'txt', '/b/3.txt', false)).toBe('data:icon');
  });

  it('with application icons off answers nothing and asks nothing', async () => {
    const { backend, asked } = fakeBackend();
    const c = new IconCache(backend);
    c.setAppIcons(false);
    expect(c.lookup(false, 'txt', '/a.txt', false)).toBeUndefined();
    await settle();
    expect(asked).toEqual([]);
  });

  it('a folder whose own icon is null falls back to the generic folder icon', async () => {
    const { backend, asked } = fakeBackend((p) => (p === 'x\\' ? 'data:folder' : null));
    const c = new IconCache(backend);
    c.lookup(true, '', 'C:\\Work\\', false, true);
    await settle();
    expect(c.lookup(true, '', 'C:\\Work', false, true)).toBeUndefined();
    await settle();
    expect(c.lookup(true, '', 'c:\\work', false, true)).toBe('data:folder');
    expect(asked).toEqual(['folder C:\\Work\\ false', 'shell x\\ false true false']);
  });

  it('POSIX paths have no per-file, folder or overlay icons', async () => {
    const { backend, asked } = fakeBackend();
    const c = new IconCache(backend);
    c.setOverlayIcons(true);
    c.lookup(false, 'exe', '/opt/app.exe', false);
    c.lookup(true, '', '/opt', false, true);
    await settle();
    expect(asked).toEqual(['shell x.exe false true false', 'shell x\\ false true false']);
  });

  it('evicts only per-file entries beyond 4,000', async () => {
    const { backend } = fakeBackend();
    const c = new IconCache(backend);
    c.lookup(false, 'txt', '/a.txt', false);
    for (let i = 0; i < 4001; i++) c.lookup(false, 'exe', `C:\\apps\\${i}.exe`, false);
    await settle();
    expect(c.size()).toBe(4000);
    expect(c.lookup(false, 'txt', '/b.txt', false)).toBeNull();
    expect(c.lookup(false, 'exe', 'C:\\apps\\4000.exe', false)).toBeNull();
  });

  it('re-asks stale keys and coalesces announcements', async () => {
    vi.useFakeTimers();
    const { backend, asked } = fakeBackend(() => 'i');
    const c = new IconCache(backend);
    const heard = vi.fn();
    c.subscribe(heard);
    c.lookup(false, 'exe', 'C:\\a.exe', true);
    c.lookup(false, 'lnk', 'C:\\b.lnk', true);
    await vi.advanceTimersByTimeAsync(20);
    expect(heard).toHaveBeenCalledTimes(1);
    c.invalidate('C:\\A.exe');
    expect(c.lookup(false, 'exe', 'C:\\a.exe', true)).toBe('i');
    await vi.advanceTimersByTimeAsync(20);
    expect(asked.filter((a) => a.includes('a.exe'))).toHaveLength(2);
  });
});

describe('thumbnail cache', () => {
  it.each([
    ['a small file', 100 * 1024, 'png'],
    ['a gif', 5_000_000, 'gif'],
    ['an svg', 5_000_000, 'SVG'],
  ])('shows %s directly', (_n, size, ext) => {
    const { backend, asked } = fakeBackend();
    const c = new ThumbCache(backend, (p) => `file:${p}`);
    expect(c.get('/p/x', ext, size, 1)).toEqual({ src: 'file:/p/x', w: null, h: null });
    expect(asked).toEqual([]);
  });

  it('asks once per version of a large image and keeps it until cleared', async () => {
    const { backend, asked } = fakeBackend();
    const c = new ThumbCache(backend, (p) => `file:${p}`);
    const first = c.get('/p/big.jpg', 'jpg', 5_000_000, 7);
    const again = c.get('/p/big.jpg', 'jpg', 5_000_000, 7);
    expect(await first).toEqual({ src: 'file:/cache/7.webp', w: 512, h: 384 });
    expect(again).toBe(first);
    expect(c.get('/p/big.jpg', 'jpg', 5_000_000, 7)).toEqual({ src: 'file:/cache/7.webp', w: 512, h: 384 });
    await c.get('/p/big.jpg', 'jpg', 5_000_000, 8);
    expect(asked).toEqual(['thumb /p/big.jpg 7 5000000 512', 'thumb /p/big.jpg 8 5000000 512']);
    const unregister = registerCache(c);
    clearAllCaches();
    await c.get('/p/big.jpg', 'jpg', 5_000_000, 7);
    expect(asked).toHaveLength(3);
    unregister();
  });

  it('with disk thumbnails off shows every file directly', () => {
    const { backend } = fakeBackend();
    const c = new ThumbCache(backend, (p) => p);
    c.setDiskThumbs(false);
    expect(c.get('/big.jpg', 'jpg', 9_000_000, 1)).toEqual({ src: '/big.jpg', w: null, h: null });
  });
});
