import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { familyList, installedOnly, keepInstalledUiFonts, parseFamilies } from './fonts';

describe('interface font families', () => {
  it('reads a font-family list and writes it back', () => {
    const families = parseFamilies(` "Segoe UI Variable Text", 'Segoe UI',Malgun Gothic , sans-serif`);
    expect(families).toEqual(['Segoe UI Variable Text', 'Segoe UI', 'Malgun Gothic', 'sans-serif']);
    expect(familyList(families)).toBe('"Segoe UI Variable Text", "Segoe UI", "Malgun Gothic", sans-serif');
  });

  it('drops only the named families not installed, keeping the order and every generic family', () => {
    const installed = new Set(['Segoe UI']);
    expect(installedOnly(['Segoe UI Variable Text', 'Segoe UI', 'Malgun Gothic', 'system-ui', 'sans-serif'], (f) => installed.has(f)))
      .toEqual(['Segoe UI', 'system-ui', 'sans-serif']);
  });

  it('leaves the style sheet list as the fallback of the measured one, ending in a generic family', () => {
    const css = readFileSync(join(__dirname, 'base.css'), 'utf8');
    const font = /--font:\s*var\(--font-installed,([^;]+)\);/.exec(css);
    expect(font).not.toBeNull();
    expect(parseFamilies(font![1]).at(-1)).toBe('sans-serif');
  });
});

describe('keepInstalledUiFonts', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.documentElement.removeAttribute('style');
  });

  // A canvas on which only "Segoe UI" draws wider than the monospace fallback.
  function fakeCanvas() {
    let font = '';
    const ctx = {
      set font(f: string) { font = f; },
      get font() { return font; },
      measureText: () => ({ width: font.includes('"Segoe UI"') ? 120 : 100 }),
    };
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as unknown as CanvasRenderingContext2D);
  }

  it('hands --font the installed families alone', () => {
    fakeCanvas();
    const root = document.documentElement;
    root.style.setProperty('--font', '"Segoe UI Variable Text", "Segoe UI", "Malgun Gothic", sans-serif');
    keepInstalledUiFonts(root);
    expect(root.style.getPropertyValue('--font-installed')).toBe('"Segoe UI", sans-serif');
  });

  it('changes nothing where nothing can be measured', () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    const root = document.documentElement;
    root.style.setProperty('--font', '"Segoe UI", sans-serif');
    keepInstalledUiFonts(root);
    expect(root.style.getPropertyValue('--font-installed')).toBe('');
  });
});
