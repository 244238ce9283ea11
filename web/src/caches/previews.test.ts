import { describe, expect, it, vi } from 'vitest';
import type { Api } from '../api/api';
import { StoredPreviewCache, hasStoredPreview } from './previews';

function backend(answer: string | null | Error) {
  const skpThumb = vi.fn(async () => {
    if (answer instanceof Error) throw answer;
    return answer;
  });
  return { api: { skpThumb } as unknown as Api, skpThumb };
}

describe('stored previews', () => {
  it('asks once per file version and answers the cached picture as a file address', async () => {
    const { api, skpThumb } = backend('/cache/thumbs/s1.png');
    const cache = new StoredPreviewCache(api, (p) => `file:${p}`);
    const first = cache.get('/m/a.skp', 'SKP', 10, 1);
    expect(first).toBeInstanceOf(Promise);
    expect(cache.get('/m/a.skp', 'skp', 10, 1)).toBe(first);
    expect(await first).toBe('file:/cache/thumbs/s1.png');
    expect(cache.get('/m/a.skp', 'skp', 10, 1)).toBe('file:/cache/thumbs/s1.png');
    expect(skpThumb).toHaveBeenCalledTimes(1);
    cache.get('/m/a.skp', 'skp', 11, 2);
    expect(skpThumb).toHaveBeenCalledTimes(2);
  });

  it('remembers files without a preview, failures included, and knows only its formats', async () => {
    for (const answer of [null, new Error('boom')]) {
      const { api } = backend(answer);
      const cache = new StoredPreviewCache(api, (p) => p);
      expect(await cache.get('/m/b.skp', 'skp', 1, 1)).toBeNull();
      expect(cache.get('/m/b.skp', 'skp', 1, 1)).toBeNull();
    }
    expect(hasStoredPreview('Skp')).toBe(true);
    expect(hasStoredPreview('png')).toBe(false);
    expect(new StoredPreviewCache(backend(null).api).get('/a.txt', 'txt', 1, 1)).toBeNull();
  });
});
