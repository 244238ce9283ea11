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

describe('shell adapter in the application window', () => {
  afterEach(() => {
    delete window.webkit;
  });

  it('posts commands on the WebKit channel and loads files through its scheme', async () => {
    const sent: string[] = [];
    window.webkit = {
      messageHandlers: {
        bm: {
          postMessage: async (m: string) => {
            sent.push(m);
            return JSON.stringify({ bytes: btoa('\u0000\u0001') });
          },
        },
      },
    };
    const bytes = await invoke<ArrayBuffer>('skp_mesh', { path: '/a' });
    expect(new Uint8Array(bytes)).toEqual(new Uint8Array([0, 1]));
    expect(JSON.parse(sent[0])).toEqual({ cmd: 'skp_mesh', args: { path: '/a' } });
    expect(fileUrl('/home/u/사진 1.png')).toBe(
      'bmfile://localhost/home/u/%EC%82%AC%EC%A7%84%201.png',
    );
    expect(purImgUrl('t', 3)).toBe('purimg://localhost/t/3');
  });
});
