import { afterEach, describe, expect, it, vi } from 'vitest';
import { CommandError, errorCode, fileUrl, invoke, purImgUrl } from './index';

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

  it('rejects with the command error text and its code, and resolves plain values', async () => {
    const replies = [{ err: 'Command nope not found', code: 'UNKNOWN_COMMAND' }, { err: '디스크 오류' }, { ok: { a: 1 } }];
    vi.stubGlobal('fetch', async () => new Response(JSON.stringify(replies.shift()), {
      headers: { 'Content-Type': 'application/json' },
    }));
    const missing = await invoke('nope').catch((e: unknown) => e);
    expect([missing instanceof CommandError, String(missing), errorCode(missing)]).toEqual([true, 'Command nope not found', 'UNKNOWN_COMMAND']);
    const plain = await invoke('disk').catch((e: unknown) => e);
    expect([String(plain), errorCode(plain)]).toEqual(['디스크 오류', '']);
    await expect(invoke('yes')).resolves.toEqual({ a: 1 });
  });

  it('numbers the commands of this page in the order they are sent', async () => {
    const seen: Record<string, string>[] = [];
    vi.stubGlobal('fetch', async (_url: string, init: RequestInit) => {
      seen.push(init.headers as Record<string, string>);
      return new Response('{"ok":null}', { headers: { 'Content-Type': 'application/json' } });
    });
    await Promise.all([invoke('a'), invoke('b'), invoke('c')]);
    const seqs = seen.map((h) => Number(h['X-BM-Seq']));
    expect(seqs).toEqual([seqs[0], seqs[0] + 1, seqs[0] + 2]);
    expect(new Set(seen.map((h) => h['X-BM-Page'])).size).toBe(1);
    expect(seen[0]['X-BM-Page']).toMatch(/^[0-9a-f]{24}$/);
  });
});

describe('shell adapter in the application window', () => {
  afterEach(() => {
    delete window.webkit;
    delete window.__bmTakeCommandKey;
    vi.resetModules();
  });

  // The bridge takes the channel and the key when it loads, as in the window.
  async function loadInWindow(key: string | undefined, reply: string) {
    const sent: string[] = [];
    window.webkit = {
      messageHandlers: {
        bm: {
          postMessage: async (m: string) => {
            sent.push(m);
            return reply;
          },
        },
      },
    };
    if (key !== undefined) {
      Object.defineProperty(window, '__bmTakeCommandKey', {
        configurable: true,
        value: () => {
          delete window.__bmTakeCommandKey;
          return key;
        },
      });
    }
    vi.resetModules();
    return { shell: await import('./index'), sent };
  }

  it('posts commands with the key on the WebKit channel and loads files through its scheme', async () => {
    const { shell, sent } = await loadInWindow('00ff', JSON.stringify({ bytes: btoa('\u0000\u0001') }));
    const bytes = await shell.invoke<ArrayBuffer>('skp_mesh', { path: '/a' });
    expect(new Uint8Array(bytes)).toEqual(new Uint8Array([0, 1]));
    expect(JSON.parse(sent[0])).toEqual({ key: '00ff', cmd: 'skp_mesh', args: { path: '/a' }, wire: 'packed' });
    expect(shell.fileUrl('/home/u/사진 1.png')).toBe(
      'bmfile://localhost/home/u/%EC%82%AC%EC%A7%84%201.png',
    );
    expect(shell.purImgUrl('t', 3)).toBe('purimg://localhost/t/3');
  });

  it('takes the key once and leaves no global behind', async () => {
    const { shell, sent } = await loadInWindow('abc123', JSON.stringify({ ok: null }));
    expect(window.__bmTakeCommandKey).toBeUndefined();
    expect(Object.getOwnPropertyNames(window).filter((k) => k.startsWith('__bm'))).toEqual([]);
    await shell.invoke('a');
    await shell.invoke('b');
    expect(sent.map((m) => (JSON.parse(m) as { key: string }).key)).toEqual(['abc123', 'abc123']);
  });

  it('keeps the key from a planted toJSON or a replaced JSON.stringify', async () => {
    const { shell, sent } = await loadInWindow('beef', JSON.stringify({ ok: null }));
    const seen: unknown[] = [];
    const original = JSON.stringify;
    JSON.stringify = ((v: unknown, ...rest: []) => {
      seen.push(v);
      return original(v, ...rest);
    }) as typeof JSON.stringify;
    (Object.prototype as { toJSON?: unknown }).toJSON = function (this: unknown) {
      seen.push(this);
      return this;
    };
    try {
      await shell.invoke('c', { n: 1 });
    } finally {
      JSON.stringify = original;
      delete (Object.prototype as { toJSON?: unknown }).toJSON;
    }
    expect(JSON.parse(sent[0])).toEqual({ key: 'beef', cmd: 'c', args: { n: 1 }, wire: 'packed' });
    expect(original(seen)).not.toContain('beef');
  });

  it('sends an empty key where the host gave none or a malformed one', async () => {
    for (const key of [undefined, 'not hex"}']) {
      const { shell, sent } = await loadInWindow(key, JSON.stringify({ ok: null }));
      await shell.invoke('d');
      expect(JSON.parse(sent[0])).toEqual({ key: '', cmd: 'd', args: {}, wire: 'packed' });
    }
  });
});
