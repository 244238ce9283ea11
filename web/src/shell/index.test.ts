import { afterEach, describe, expect, it, vi } from 'vitest';
import { fileUrl, invoke, purImgUrl } from './index';

describe('shell adapter over the loopback host', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ['/home/u/a b.txt', '/__bm/file?path=%2Fhome%2Fu%2Fa%20b.txt'],
    ['/tmp/100%#?.png', '/__bm/file?path=%2Ftmp%2F100%25%23%3F.png'],
  ])('file URL of %s', (path, url) => {
    expect(fileUrl(path)).toBe(url);
  });

  it('board image URL encodes token and id', () => {
    expect(purImgUrl('t/1', 7)).toBe('/__bm/purimg/t%2F1/7');
  });

  it('rejects with the command error string and resolves plain values', async () => {
    const replies = [{ err: 'Command nope not found' }, { ok: { a: 1 } }];
    vi.stubGlobal('fetch', async () => new Response(JSON.stringify(replies.shift()), {
      headers: { 'Content-Type': 'application/json' },
    }));
    await expect(invoke('nope')).rejects.toBe('Command nope not found');
    await expect(invoke('yes')).resolves.toEqual({ a: 1 });
  });
});
