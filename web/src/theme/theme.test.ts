import { beforeEach, describe, expect, it, vi } from 'vitest';
import { applyTheme, backdropCss, chooseThemeMode, backgroundImageCss, resetAppliedEffect, THEME_APPLIED_EVENT } from './apply';
import { convertForeignTheme } from './convert';
import { themeExportText, themeNameOf } from './exportText';
import { fileColorCss } from './fileColors';
import { LOCAL_GALLERY, localThemeCss } from './localThemes';
import { PRESETS } from './presets';
import { defaultThemeState, loadThemeState, resolvedMode } from './state';

describe('file colours', () => {
  it('colours extensions and folders, tolerant of "*." and "." and case', () => {
    expect(fileColorCss([{ color: ' #e0a548 ', exts: '*.TS, .tsx 폴더' }])).toBe([
      '[data-ext="ts"]:not(.sel) .r-name,', '[data-ext="ts"]:not(.sel) .r-ext,',
      '[data-ext="tsx"]:not(.sel) .r-name,', '[data-ext="tsx"]:not(.sel) .r-ext,',
      '[data-dir]:not(.sel) .r-name { color: #e0a548; }',
    ].join('\n'));
  });

  it.each([
    ['red; } body { display:none', 'ts'], ['{red}', 'ts'], ['', 'ts'], ['red', 'a"b ]x'],
  ])('skips colour %j with extensions %j', (color, exts) => {
    expect(fileColorCss([{ color, exts }])).toBe('');
  });

  it('joins rules by line breaks', () => {
    expect(fileColorCss([{ color: 'red', exts: 'dir' }, { color: 'rgb(1, 2, 3)', exts: 'folder' }]).split('\n')).toHaveLength(2);
  });
});

describe('foreign theme conversion', () => {
  it('turns an Obsidian theme with dark and light rules into a dual theme', () => {
    const css = `/* x */ .theme-dark { --background-primary: #101010; --text-normal: #eee; --interactive-accent: var(--acc); --acc: #ff0 !important; }
      .theme-light { --background-primary: #fafafa; --text-normal: #111; }
      body { --text-muted: #888; }`;
    const r = convertForeignTheme(css, 'Night')!;
    expect(r).toMatchObject({ kind: 'obsidian', mode: 'dark', dual: true });
    expect(r.css).toBe([
      '/* brindlemoss ← obsidian theme: Night (dual) */',
      ':root[data-theme="dark"] {',
      '  --bg: #101010;', '  --panel: #101010;', '  --text: #eee;', '  --dim: #888;', '  --faint: #888;',
      '  --accent: #ff0;', '  --bg-grad: #101010;', '  --accent-grad: #ff0;',
      '}',
      ':root[data-theme="light"] {',
      '  --bg: #fafafa;', '  --panel: #fafafa;', '  --text: #111;', '  --dim: #888;', '  --faint: #888;',
      '  --bg-grad: #fafafa;',
      '}', '',
    ].join('\n'));
  });

  it('turns a light Typora theme into mode light by its background', () => {
    const r = convertForeignTheme('#write { background-color: #ffffff; color: #333; }\n:root { --bg-color: #ffffff; }', 'Paper')!;
    expect(r.mode).toBe('light');
    expect(r.dual).toBeUndefined();
    expect(r.css.split('\n')[0]).toBe('/* brindlemoss ← typora theme: Paper (light) */');
    expect(r.css).toContain(':root, :root[data-theme] {\n  --bg: #ffffff;');
  });

  it('reads data-theme attribute selectors with blanks and quotes', () => {
    const css = ':root[data-theme = "dark"] { --bg-color: #000; } html[data-theme=light] { --bg-color: #fff; } #write { color: #333; }';
    const r = convertForeignTheme(css, 'Attr')!;
    expect(r.dual).toBe(true);
    expect(r.css).toContain(':root[data-theme="dark"] {\n  --bg: #000;');
    expect(r.css).toContain(':root[data-theme="light"] {\n  --bg: #fff;');
  });

  it('decides the mode by luminance, not by the markers', () => {
    const r = convertForeignTheme(':root { --bg-color: rgb(20, 20, 30); --text-color: #ddd; }', 'Ink')!;
    expect(r.mode).toBe('dark');
  });

  it.each([
    ['no marker', '.foo { color: red; }'],
    ['no background or text', ':root { --interactive-accent: #f00; }'],
  ])('answers nothing for %s', (_n, css) => expect(convertForeignTheme(css, 'x')).toBeNull());
});

describe('theme texts', () => {
  it.each([
    ['/* brindlemoss theme\n   name: 활자 Letterpress\n */', 'fallback', '활자 Letterpress'],
    ['/* NAME :  Foo */ x', 'fallback', 'Foo'],
    [`${'x'.repeat(800)} name: late`, 'file', 'file'],
    ['name:   \n', 'file', 'file'],
  ])('name of %#', (css, fallback, name) => expect(themeNameOf(css, fallback)).toBe(name));

  it('exports accent, overrides and the snippet', () => {
    expect(themeExportText({ accent: '#f00', vars: { text: ' #111 ', dim: '  ' }, snippet: '  .app { x: 1 }  ' }, 'Mine', 'dark'))
      .toBe('/* brindlemoss theme\n   name: Mine\n   mode: dark */\n:root, :root[data-theme] {\n  --accent: #f00;\n  --text: #111;\n}\n\n.app { x: 1 }\n');
    expect(themeExportText({ accent: ' ', vars: {}, snippet: '' }, 'Plain', 'light'))
      .toBe('/* brindlemoss theme\n   name: Plain\n   mode: light */\n');
  });

  it('carries six presets and twenty theme files, named in their headers', () => {
    expect(PRESETS.map((p) => p.id)).toHaveLength(6);
    expect(PRESETS[0].css.startsWith('/* brindlemoss preset: preset-minimal-black (dual) */\n:root[data-theme="light"] {')).toBe(true);
    expect(LOCAL_GALLERY).toHaveLength(20);
    expect(LOCAL_GALLERY[4].axis.ko).toBe('보색 · 비비드 · 강한 대비');
    const css = localThemeCss('letterpress.css')!;
    expect(themeNameOf(css, '')).toBe('활자 Letterpress');
    expect(css).toContain('  --bg: #f1efe8;');
    expect(css).toContain('  --accent: #d1583f;');
    expect(localThemeCss('missing.css')).toBeNull();
  });
});

describe('applying the theme', () => {
  beforeEach(() => {
    localStorage.clear();
    document.head.innerHTML = '';
    document.documentElement.removeAttribute('style');
    resetAppliedEffect();
  });

  it('loads defaults from a broken value', () => {
    localStorage.setItem('vq-theme', '{');
    expect(loadThemeState()).toEqual(defaultThemeState());
  });

  it.each<['light' | 'dark' | 'system', boolean, string]>([
    ['system', false, 'dark'], ['system', true, 'light'], ['dark', true, 'dark'], ['light', false, 'light'],
  ])('mode %s with a light system %s is %s', (mode, light, expected) => expect(resolvedMode({ mode }, light)).toBe(expected));

  it('writes attributes, inline variables and style elements in order, then announces it', async () => {
    const heard = vi.fn();
    window.addEventListener(THEME_APPLIED_EVENT, heard);
    vi.stubGlobal('fetch', async () => new Response('{"ok":null}', { headers: { 'Content-Type': 'application/json' } }));
    const s = { ...defaultThemeState(), mode: 'dark' as const, accent: ' #123456 ', vars: { text: '#eee', dim: ' ' },
      activeTheme: 'preset-summer', snippet: '.app{}', fileColors: [{ color: 'red', exts: 'ts' }] };
    await applyTheme(s);
    const root = document.documentElement;
    expect(root.getAttribute('data-theme')).toBe('dark');
    expect(root.style.getPropertyValue('--accent')).toBe('#123456');
    expect(root.style.getPropertyValue('--text')).toBe('#eee');
    expect(root.style.getPropertyValue('--dim')).toBe('');
    expect([...document.head.querySelectorAll('style')].map((e) => e.id))
      .toEqual(['vq-theme-css', 'vq-win-effect', 'vq-bg-image', 'vq-file-colors', 'vq-snippet-css']);
    expect(document.getElementById('vq-theme-css')!.textContent).toContain('preset-summer');
    await applyTheme({ ...s, accent: '', vars: {} });
    expect(root.style.getPropertyValue('--accent')).toBe('');
    expect(root.style.getPropertyValue('--text')).toBe('');
    expect(heard).toHaveBeenCalledTimes(2);
    vi.unstubAllGlobals();
  });

  it('choosing a mode stores it and applies it to the page', async () => {
    vi.stubGlobal('fetch', async () => new Response('{"ok":null}', { headers: { 'Content-Type': 'application/json' } }));
    await chooseThemeMode('light');
    expect([loadThemeState().mode, document.documentElement.getAttribute('data-theme')]).toEqual(['light', 'light']);
    await chooseThemeMode('dark');
    expect([loadThemeState().mode, document.documentElement.getAttribute('data-theme')]).toEqual(['dark', 'dark']);
    vi.unstubAllGlobals();
  });

  it('removes the backdrop CSS when the window refuses the effect', async () => {
    vi.stubGlobal('fetch', async () => new Response('{"err":"no effects here"}', { headers: { 'Content-Type': 'application/json' } }));
    await applyTheme({ ...defaultThemeState(), winEffect: 'blur' });
    expect(document.getElementById('vq-win-effect')!.textContent).toBe('');
    vi.unstubAllGlobals();
  });

  it.each([[1.7, '100%'], [-1, '0%'], [0.724, '72%']])('backdrop opacity %d is %s', (o, p) => {
    expect(backdropCss('acrylic', o)).toContain(`var(--bg) ${p}, transparent`);
  });

  it('background image: scrim over the file URL, quotes escaped, tiling only for tile', () => {
    const css = backgroundImageCss({ bgImage: '/p/a"b.png', bgFit: 'tile', bgDim: -1 }, (p) => `/f?${p}`);
    expect(css).toContain('var(--bg) 0%, transparent');
    expect(css).toContain('url("/f?/p/a%22b.png")');
    expect(css).toContain('background-size: auto;');
    expect(css).toContain('background-repeat: repeat;');
    expect(backgroundImageCss({ bgImage: '  ', bgFit: 'cover', bgDim: 0.5 })).toBe('');
  });
});
