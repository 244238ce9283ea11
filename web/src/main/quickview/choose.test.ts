import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TextPreview } from '../../api/records';
import { type Preview, type PreviewApi, choosePreview, createChooser, folderIntro, topLevel } from './choose';
import { imageScale } from './ImagePreview';

const file = (name: string) => ({ path: `/d/${name}`, name, isDir: false });
const text = (t: string): TextPreview => ({ text: t, truncated: false, binary: false });

function fakeApi(reads: Record<string, Promise<TextPreview>> = {}): PreviewApi & { asked: string[] } {
  const asked: string[] = [];
  return {
    asked,
    dirBreakdown: async () => ({ totalSize: 0, totalFiles: 0, totalDirs: 0, categories: [], topExts: [], largest: [], activity: [] }),
    readTextPreview: (path) => {
      asked.push(path);
      return reads[path] ?? Promise.resolve(text(`text of ${path}`));
    },
  };
}

describe('choosing the preview', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('a run over ten files within the delay reads only the last one', async () => {
    const api = fakeApi();
    const shown: string[] = [];
    const chooser = createChooser(api, (p) => shown.push(p.kind === 'text' ? p.text : p.kind));
    for (let i = 0; i < 10; i++) {
      chooser.choose(file(`f${i}.txt`), false);
      await vi.advanceTimersByTimeAsync(15);
    }
    await vi.advanceTimersByTimeAsync(250);
    expect(api.asked).toEqual(['/d/f9.txt']);
    expect(shown).toEqual(['text of /d/f9.txt']);
  });

  it('an older answer that arrives after a newer one is dropped', async () => {
    let finishSlow: (t: TextPreview) => void = () => undefined;
    const api = fakeApi({ '/d/slow.txt': new Promise((done) => (finishSlow = done)) });
    const shown: string[] = [];
    const chooser = createChooser(api, (p) => shown.push(p.kind === 'text' ? p.text : p.kind));
    chooser.choose(file('slow.txt'), false);
    await vi.advanceTimersByTimeAsync(250);
    chooser.choose(file('fast.txt'), false);
    await vi.advanceTimersByTimeAsync(250);
    finishSlow(text('late'));
    await vi.advanceTimersByTimeAsync(10);
    expect(shown).toEqual(['text of /d/fast.txt']);
  });
});

describe('remote items', () => {
  const remote = (name: string, size = 10) => ({ path: `::wfx\\box\\${name}`, name, isDir: false, size });
  const copyTo = (copied: string[]) => async (row: { name: string }) => (copied.push(row.name), `/tmp/r/${row.name}`);

  it.each([
    [{ ...remote('d'), isDir: true }, 'Folder — press Enter to open'],
    [remote('big.bin', 64 * 1024 * 1024 + 1), 'Large item — view with F3 (over 64 MB)'],
  ])('%j is not copied', async (row, note) => {
    const copied: string[] = [];
    expect(await choosePreview(row, true, fakeApi(), copyTo(copied))).toMatchObject({ kind: 'note', text: expect.stringContaining(note.slice(0, 20)) });
    expect(copied).toEqual([]);
  });

  it('a small file is copied to the temporary folder once and previewed there; a failed copy says so', async () => {
    vi.useFakeTimers();
    const copied: string[] = [];
    const api = fakeApi();
    const shown: string[] = [];
    const chooser = createChooser(api, (p) => shown.push(p.kind === 'text' ? p.text : p.kind === 'note' ? p.text : p.kind));
    const resolve = copyTo(copied);
    chooser.choose(remote('a.txt'), true, resolve);
    await vi.advanceTimersByTimeAsync(250);
    chooser.choose(remote('a.txt'), true, resolve);
    await vi.advanceTimersByTimeAsync(250);
    vi.useRealTimers();
    expect(copied).toEqual(['a.txt']);
    expect(shown).toEqual(['Extracting…', 'text of /tmp/r/a.txt', 'Extracting…', 'text of /tmp/r/a.txt']);
    expect(await choosePreview(remote('b.txt'), true, api, () => Promise.reject('gone'))).toEqual({ kind: 'note', text: 'Extraction failed — view with F3' });
  });
});

describe('preview kinds', () => {
  const kindOf = async (row: Parameters<typeof choosePreview>[0], elsewhere = false, api = fakeApi()): Promise<Preview> =>
    choosePreview(row, elsewhere, api);

  it('picks notes, pictures, text, folders and viewers by the row', async () => {
    expect((await kindOf(null)).kind).toBe('note');
    expect(await kindOf(file('a.zip'), true)).toEqual({ kind: 'note', text: 'Use F3 to view archive or remote items' });
    expect((await kindOf(file('p.PNG'))).kind).toBe('image');
    expect((await kindOf(file('main.rs'))).kind).toBe('text');
    expect((await kindOf({ path: '/d', name: 'd', isDir: true })).kind).toBe('dir');
    const pdf = await kindOf(file('doc.pdf'));
    expect(pdf.kind === 'view' && pdf.descriptor.kind).toBe('pdf');
    expect(await kindOf(file('Read Me.MD'))).toEqual({ kind: 'markdown', path: '/d/Read Me.MD', name: 'Read Me.MD', text: 'text of /d/Read Me.MD' });
    for (const [name, kind] of [['a.docx', 'docx'], ['s.pptx', 'pptx'], ['b.xlsx', 'xlsx'], ['h.hwpx', 'hwp'], ['p.html', 'html'], ['d.excalidraw', 'excalidraw']]) {
      const shown = await kindOf(file(name));
      expect(shown.kind === 'view' && shown.descriptor.kind).toBe(kind);
    }
    const binary = fakeApi({ '/d/blob': Promise.resolve({ text: '', truncated: false, binary: true }) });
    expect(await kindOf(file('blob'), false, binary)).toEqual({ kind: 'note', text: 'Binary file — view with F3' });
    const failing = fakeApi({ '/d/gone': Promise.reject(new Error('x')) });
    expect(await kindOf(file('gone'), false, failing)).toEqual({ kind: 'note', text: 'Cannot read file' });
  });

  it.each([
    ['art.psd', { kind: 'psd', path: '/d/art.psd', name: 'art.psd' }],
    ['huge.PSB', { kind: 'psd', path: '/d/huge.PSB', name: 'huge.PSB' }],
    ['paint.clip', { kind: 'psd', path: '/d/paint.clip', name: 'paint.clip' }],
    ['page.pur', { kind: 'pur', path: '/d/page.pur', name: 'page.pur' }],
    ['.brindlemoss.vcanvas', { kind: 'canvas', path: '/d', name: 'd' }],
    ['cube.obj', { kind: 'model', path: '/d/cube.obj', name: 'cube.obj', ext: 'obj' }],
    ['scene.GLB', { kind: 'model', path: '/d/scene.GLB', name: 'scene.GLB', ext: 'glb' }],
  ])('mounts the paint, board and model views for %s', async (name, descriptor) => {
    expect(await kindOf(file(name))).toEqual({ kind: 'view', descriptor });
  });

  it('a Blender file shows its stored picture first', async () => {
    expect(await kindOf(file('room.blend'))).toEqual({ kind: 'blend', path: '/d/room.blend', name: 'room.blend' });
  });

  it('lists a ZIP archive: its breakdown, packed total and top-level names; a broken one is a note', async () => {
    const items = [
      { path: 'docs/a.txt', size: 100, packed: 40, modified: 0, isDir: false },
      { path: 'img/', size: 0, packed: 0, modified: 0, isDir: true },
      { path: 'z.bin', size: 50, packed: 50, modified: 0, isDir: false },
      { path: 'Top.md', size: 10, packed: 5, modified: 0, isDir: false },
    ];
    const api = { ...fakeApi(), zipList: async () => items };
    const arc = await choosePreview(file('pack.ZIP'), false, api);
    expect(arc.kind === 'arc' && [arc.breakdown.totalFiles, arc.breakdown.totalDirs, arc.packed, arc.folders, arc.files])
      .toEqual([3, 2, 95, ['docs', 'img'], ['Top.md', 'z.bin']]);
    const broken = { ...fakeApi(), zipList: () => Promise.reject(new Error('bad')) };
    expect(await choosePreview(file('bad.zip'), false, broken)).toEqual({ kind: 'note', text: 'Cannot open archive — view with F3' });
    expect(topLevel([{ path: '\\\\a\\b', size: 0, packed: 0, modified: 0, isDir: false }])).toEqual({ folders: ['a'], files: [] });
  });

  it('introduces a folder by index.md before README.md, with visible subfolders and pictures', () => {
    const e = (name: string, isDir = false, hidden = false) => ({ name, path: `/d/${name}`, isDir, size: 0, modified: 0, ext: '', hidden, readonly: false });
    const intro = folderIntro([e('README.md'), e('Index.MD'), e('b', true), e('a', true), e('.git', true, true), e('z.png'), e('clip.psd'), e('x.txt')]);
    expect(intro.readme?.name).toBe('Index.MD');
    expect(intro.folders.map((f) => f.name)).toEqual(['a', 'b']);
    expect(intro.pictures.map((f) => f.name)).toEqual(['clip.psd', 'z.png']);
    expect(folderIntro([e('notes.txt')]).readme).toBeNull();
  });

  it('fits a picture with a margin, never above its own size, turned on quarter turns', () => {
    expect(imageScale(1000, 500, 0, 524, 1024, 1).scale).toBeCloseTo(0.5);
    expect(imageScale(1000, 500, 90, 524, 1024, 1).scale).toBeCloseTo(1);
    expect(imageScale(100, 100, 0, 2000, 2000, 2).scale).toBe(2);
  });
});
