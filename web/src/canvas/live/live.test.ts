import { afterEach, describe, expect, it } from 'vitest';
import type { FileEntry } from '../../api';
import { setOverrides } from '../../viewers/overrides';
import { emptyDocument } from '../model';
import { hasLivePreview } from './liveKind';
import { miniatureCards, miniatureEntries, miniatureFit } from './miniature';

const file = (name: string, isDir = false, hidden = false): FileEntry =>
  ({ name, path: `/f/${name}`, isDir, size: 1, modified: 0, ext: '', hidden, readonly: false });

afterEach(() => setOverrides({}));

describe('live previews', () => {
  it.each([
    ['clip.mp4', true], ['song.mp3', true], ['doc.pdf', true], ['art.psd', true], ['board.pur', true], ['a.hwp', true],
    ['d.excalidraw', true], ['f.ttf', true], ['i.icns', true], ['t.csv', true], ['s.xlsx', true], ['n.txt', true],
    ['run.bat', true], ['.env', true], ['app.ts', true],
    ['pic.png', false], ['read.md', false], ['w.docx', false], ['p.pptx', false], ['page.html', false], ['m.glb', false], ['x.unknown', false],
  ])('%s -> %s', (name, want) => {
    expect(hasLivePreview(file(name))).toBe(want);
  });

  it('an override decides first: pictures and Markdown become live, code becomes plain text', () => {
    setOverrides({ png: 'image', md: 'markdown', unknown: 'text' });
    expect([hasLivePreview(file('pic.png')), hasLivePreview(file('read.md')), hasLivePreview(file('x.unknown'))]).toEqual([true, true, true]);
    expect(hasLivePreview(file('folder', true))).toBe(false);
  });
});

describe('folder miniature', () => {
  it('leaves out hidden entries and the document, folders first, natural order, 300 at most', () => {
    const list = [file('b10.png'), file('.hidden', false, true), file('.brindlemoss.vcanvas'), file('B2.png'), file('Zed', true), file('ä1.png')];
    expect(miniatureEntries(list).shown.map((e) => e.name)).toEqual(['Zed', 'ä1.png', 'B2.png', 'b10.png']);
    const many = Array.from({ length: 305 }, (_, i) => file(`f${i}.txt`));
    expect(miniatureEntries(many)).toMatchObject({ more: 5 });
    expect(miniatureEntries(many).shown).toHaveLength(300);
  });

  it('uses stored places and puts the rest on the grid below them', () => {
    const doc = emptyDocument();
    doc.items['a.png'] = { x: 10, y: 20, w: 100, h: 50 };
    const cards = miniatureCards([file('a.png'), file('b.png'), file('sub', true)], doc);
    expect(cards.map((c) => [c.key, c.box, c.sized])).toEqual([
      ['a.png', { x: 10, y: 20, w: 100, h: 50 }, true],
      ['b.png', { x: 10, y: 102, w: 160, h: 178 }, false],
      ['sub', { x: 226, y: 102, w: 200, h: 140 }, false],
    ]);
  });

  it('fits into the body with a 10-pixel margin, never above 1, scale 1 at 10, 10 when empty', () => {
    expect(miniatureFit([{ x: 0, y: 0, w: 680, h: 280 }], 360, 278)).toEqual({ scale: 0.5, ox: 10, oy: 69 });
    expect(miniatureFit([{ x: 0, y: 0, w: 10, h: 10 }], 360, 278).scale).toBe(1);
    expect(miniatureFit([], 360, 278)).toEqual({ scale: 1, ox: 10, oy: 10 });
  });
});
