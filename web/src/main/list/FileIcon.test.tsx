import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const backend = vi.hoisted(() => ({ shellIcon: vi.fn(async (): Promise<string | null> => null) }));
vi.mock('../../api/api', () => ({ api: backend }));

const { iconCache } = await import('../../caches/icons');
const { FileIcon, glyphKind } = await import('./FileIcon');

const file = (ext: string, path = `/d/f.${ext}`) => ({ isDir: false, ext, path });

afterEach(() => {
  iconCache.setAppIcons(true);
  vi.clearAllMocks();
});

describe('file glyphs', () => {
  it.each([
    [{ isDir: true, ext: '' }, 'folder'],
    [{ isDir: true, isUp: true, ext: '' }, 'up'],
    [file('zip'), 'archive'],
    [file('TAR'), 'archive'],
    [file('png'), 'image'],
    [file('avif'), 'image'],
    [file('ts'), 'code'],
    [file('py'), 'code'],
    [file('exe'), 'program'],
    [file('dll'), 'program'],
    [file('pdf'), 'file'],
    [file('md'), 'file'],
  ])('%j is drawn as %s', (entry, kind) => {
    expect(glyphKind(entry)).toBe(kind);
  });

  it('the extensions of installed packers count as archives', () => {
    expect(glyphKind(file('lzh'))).toBe('file');
    expect(glyphKind(file('lzh'), new Set(['lzh']))).toBe('archive');
  });

  it('draws an outline glyph in the colour of its kind, never an emoji', () => {
    iconCache.setAppIcons(false);
    const { container } = render(<FileIcon entry={file('png')} size={40} />);
    const svg = container.querySelector('svg')!;
    expect(svg.getAttribute('data-glyph')).toBe('image');
    expect(svg.getAttribute('width')).toBe('40');
    expect(svg.getAttribute('stroke')).toBe('#7ec9a8');
    expect(svg.getAttribute('stroke-width')).toBe('1.8');
    expect(container.textContent).toBe('');
  });

  it('with app icons on asks the icon cache, and shows the system icon once it has one', async () => {
    let answer: ((icon: string | null) => void) | undefined;
    const ask = backend.shellIcon.mockImplementationOnce(() => new Promise((done) => (answer = done)));
    const { container } = render(<FileIcon entry={file('weird', '/d/a.weird')} size={40} />);
    expect(container.querySelector('svg')?.getAttribute('data-glyph')).toBe('file');
    expect(ask).toHaveBeenCalledWith('x.weird', true, true, false);
    await act(async () => {
      answer?.('data:image/png;base64,AAAA');
      await new Promise((r) => setTimeout(r, 40));
    });
    expect(container.querySelector('img.sys-icon')?.getAttribute('src')).toBe('data:image/png;base64,AAAA');
  });

  it('with app icons off never asks', () => {
    iconCache.setAppIcons(false);
    const ask = backend.shellIcon;
    render(<FileIcon entry={file('other', '/d/a.other')} />);
    expect(ask).not.toHaveBeenCalled();
  });
});
