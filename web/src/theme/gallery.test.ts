import { beforeEach, describe, expect, it } from 'vitest';
import { buildScene, leafCount, snowCount } from './bgScene';
import { importThemeText, resetAdjustments, withTheme, withoutTheme } from './edits';
import { GALLERY_CACHE_KEY, acceptRemote, loadGallery, localEntries } from './gallery';
import { defaultThemeState } from './state';

beforeEach(() => localStorage.clear());

const remote = (slug: string, extra: object = {}) => ({
  slug, file: `${slug}.css`, name: { ko: slug, en: slug }, swatch: { light: ['#fff', '#eee', '#111', '#f00'], dark: [] }, ...extra,
});

describe('theme gallery', () => {
  it('accepts only objects with a slug, a file and light swatches that are not local', () => {
    const text = JSON.stringify({ themes: [remote('dune'), remote('moss'), { slug: 'nofile', swatch: { light: ['#fff'] } },
      remote('bare', { swatch: { light: [] } }), 'junk'] });
    expect(acceptRemote(text, new Set(['moss'])).map((e) => [e.slug, e.remote])).toEqual([['dune', true]]);
    expect(() => acceptRemote('{', new Set())).toThrow();
  });

  it('fetches when the cache is stale or forced, keeps the cache when the fetch fails', async () => {
    let served = JSON.stringify([remote('dune')]);
    let now = 1_000;
    const deps = { fetchIndex: async () => served, now: () => now };
    const local = localEntries().length;
    expect(local).toBe(20);
    expect(await loadGallery(false, deps)).toHaveLength(local + 1);
    served = JSON.stringify([remote('dune'), remote('reef')]);
    expect(await loadGallery(false, deps)).toHaveLength(local + 1);
    expect(await loadGallery(true, deps)).toHaveLength(local + 2);
    now += 86_400_001;
    served = 'not json';
    expect(await loadGallery(false, deps)).toHaveLength(local + 2);
    localStorage.setItem(GALLERY_CACHE_KEY, '{"at":1,"themes":5}');
    expect(await loadGallery(false, deps)).toHaveLength(local);
  });
});

describe('theme edits', () => {
  it('applying a theme a second time only re-activates it', () => {
    const one = withTheme(defaultThemeState(), { id: 'gal-dune', name: 'Dune', css: 'a' });
    const two = withTheme({ ...one, activeTheme: null }, { id: 'gal-dune', name: 'Dune', css: 'a' });
    expect(two.themes).toHaveLength(1);
    expect(two.activeTheme).toBe('gal-dune');
  });

  it('deleting the active theme leaves the default theme active; reset keeps the list', () => {
    const s = { ...withTheme(defaultThemeState(), { id: 'x', name: 'X', css: '' }), accent: '#fff', snippet: 'p{}', bgEffect: 'snow' as const };
    expect(withoutTheme(s, 'x')).toMatchObject({ themes: [], activeTheme: null });
    const reset = resetAdjustments(s);
    expect(reset).toMatchObject({ themes: s.themes, activeTheme: null, accent: '', snippet: '', bgEffect: 'none' });
  });

  it('imports a plain theme under its declared name and rejects a blank file', () => {
    const out = importThemeText(defaultThemeState(), '/* name: Reef */ :root { --bg: #000; }', 'reef.CSS', 'abcd1234');
    expect(out).toMatchObject({ name: 'Reef', converted: null, state: { activeTheme: 'abcd1234' } });
    expect(importThemeText(defaultThemeState(), ':root{}', 'Plain.CSS').name).toBe('Plain');
    expect(() => importThemeText(defaultThemeState(), '  \n', 'x.css')).toThrow();
  });
});

describe('background scenes', () => {
  it('counts snow and leaves for the window and density', () => {
    expect(snowCount(1920, 1080, 1)).toBe(115);
    expect(snowCount(1920, 1080, 2.5)).toBe(288);
    expect(snowCount(100, 100, 0.01)).toBe(4);
    expect(leafCount(1920, 1080, 1)).toBe(38);
  });

  it('flakes that fall past the bottom return above the top', () => {
    const opts = { speed: 1, density: 1, size: 1, opacity: 1, color: '' };
    let r = 0;
    const scene = buildScene('snow', 200, 100, opts, 'dark', () => '', () => (r = (r + 0.37) % 1));
    for (let i = 0; i < 400; i++) scene.step(0.05, 200, 100, opts);
    const ys: number[] = [];
    const ctx = { beginPath() {}, fill() {}, arc: (_x: number, y: number) => ys.push(y), fillStyle: '' } as unknown as CanvasRenderingContext2D;
    scene.draw(ctx, 200, 100, opts);
    expect(scene.count).toBe(40);
    expect(ys).toHaveLength(40);
    expect(ys.every((y) => y >= -3.2 && y <= 103.2)).toBe(true);
  });
});
