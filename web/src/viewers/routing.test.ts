import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setOverrides } from './overrides';
import { isImageName, parentFolder, resolveViewer } from './routing';

beforeEach(() => setOverrides({}));
afterEach(() => vi.unstubAllGlobals());

describe('viewer routing by name', () => {
  it.each<[string, Record<string, unknown>]>([
    ['report.PDF', { kind: 'pdf' }],
    ['Photo.JPG', { kind: 'image' }],
    ['song.flac', { kind: 'media', media: 'audio' }],
    ['clip.webm', { kind: 'media', media: 'video' }],
    ['app.icns', { kind: 'icns' }],
    ['art.clip', { kind: 'psd' }],
    ['page.html', { kind: 'html' }],
    ['config.toml', { kind: 'edit', lang: 'ini' }],
    ['run.bat', { kind: 'edit', lang: 'text' }],
    ['.env', { kind: 'edit', lang: 'ini' }],
    ['.env.local', { kind: 'edit', lang: 'ini' }],
    ['notes.env', { kind: 'edit', lang: 'ini' }],
    ['server.log', { kind: 'edit', lang: 'text' }],
    ['main.rs', { kind: 'code', ext: 'rs' }],
    ['data.tsv', { kind: 'csv' }],
    ['book.xls', { kind: 'xlsx' }],
    ['house.skp', { kind: 'model', ext: 'skp' }],
    ['readme.mdx', { kind: 'markdown' }],
  ])('%s', async (name, expected) => {
    await expect(resolveViewer(`/w/${name}`, name)).resolves.toMatchObject({ ...expected, path: `/w/${name}`, name });
  });

  it('a canvas document opens its folder', async () => {
    await expect(resolveViewer('/work/boards/board.vcanvas', 'board.vcanvas'))
      .resolves.toEqual({ kind: 'canvas', path: '/work/boards', name: 'boards' });
  });

  it.each<[Record<string, unknown>, string, Record<string, unknown>]>([
    [{ '.LOG': 'code' }, 'server.log', { kind: 'code', ext: 'log' }],
    [{ log: 'weird' }, 'server.log', { kind: 'edit', lang: 'text' }],
    [{ psd: 'image' }, 'art.psd', { kind: 'image' }],
    [{ ' json ': 'text' }, 'a.json', { kind: 'edit', lang: 'text' }],
    [{ ts: 'video' }, 'a.ts', { kind: 'media', media: 'video' }],
  ])('override %j routes %s', async (overrides, name, expected) => {
    setOverrides(overrides);
    await expect(resolveViewer(`/w/${name}`, name)).resolves.toMatchObject(expected);
  });

  it('is-image follows overrides', () => {
    setOverrides({ psd: 'image', png: 'text' });
    expect([isImageName('art.psd'), isImageName('x.png'), isImageName('y.gif')]).toEqual([true, false, true]);
  });
});

describe('text fallback', () => {
  const answer = (body: unknown) => vi.stubGlobal('fetch', async () => new Response(JSON.stringify(body), {
    headers: { 'Content-Type': 'application/json' },
  }));

  it.each(['archive.tar.gz', 'Makefile'])('%s reads a text preview', async (name) => {
    answer({ ok: { text: 'hi', truncated: false, binary: false, encoding: 'utf-8' } });
    await expect(resolveViewer(`/w/${name}`, name)).resolves.toEqual({
      kind: 'text', path: `/w/${name}`, name, text: 'hi', truncated: false, binary: false, encoding: 'utf-8',
    });
  });

  it('fails with the back end text', async () => {
    answer({ err: '파일을 열 수 없습니다' });
    await expect(resolveViewer('/w/none', 'none')).rejects.toMatchObject({ message: '파일을 열 수 없습니다', code: '' });
  });
});

describe('parent folder', () => {
  it.each<[string, string | null]>([
    ['/a/b', '/a'], ['/a', '/'], ['/', null], ['C:\\x\\y', 'C:\\x'], ['C:\\x', 'C:\\'], ['C:\\', null],
    ['\\\\server', null], ['\\\\server\\share\\f', '\\\\server\\share'], ['C:\\x\\', 'C:\\'],
  ])('%s → %s', (p, parent) => expect(parentFolder(p)).toBe(parent));
});
