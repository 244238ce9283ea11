import { describe, expect, it } from 'vitest';
import type { ExportBoard } from './board';
import { toJsonCanvas } from './jsonCanvas';
import { exportFolderName, exportPath } from './paths';
import { pictureScene, pictureSize } from './scene';
import { cutText, wrapText } from './text';

const card = (name: string, x: number, y: number, w = 160, h = 178) =>
  ({ key: name.toLowerCase(), name, path: `/f/${name}`, isDir: false, box: { x, y, w, h } });

function board(extra: Partial<ExportBoard> = {}): ExportBoard {
  return {
    dir: '/f', cards: [], groups: [], notes: [], edges: [], draws: [],
    selectedKeys: new Set(), selectedGroups: new Set(), edgeStyle: 'curve', ...extra,
  };
}

describe('picture size', () => {
  it.each([
    ['a 3,000 × 500 board', { x: 0, y: 0, w: 3000, h: 500 }, 4096 / 3040, 4096, 728],
    ['a small board at 2×', { x: 5, y: 5, w: 160, h: 178 }, 2, 400, 436],
    ['a huge board never below 0.05', { x: 0, y: 0, w: 200000, h: 10 }, 0.05, 10002, 3],
  ])('%s', (_what, box, scale, width, height) => {
    expect(pictureSize(box)).toEqual({ scale, width, height });
  });
});

describe('picture scene', () => {
  it('one selected group exports the group and everything overlapping it', () => {
    const b = board({
      cards: [card('in.png', 20, 40), card('far.png', 2000, 0)],
      groups: [{ id: 'g', x: 0, y: 0, w: 400, h: 300, label: '' }],
      notes: [{ id: 'n', x: 390, y: 290, w: 200, h: 120, text: '' }],
      draws: [{ id: 'd', x: 1000, y: 1000, w: 10, h: 10, strokes: [{ color: '#000', size: 4, pts: [0, 0, 1] }] }],
      edges: [
        { id: 'e1', from: 'file:far.png', to: 'file:in.png', fromSide: 'left', toSide: 'right' },
        { id: 'e2', from: 'file:far.png', to: 'obj:missing', fromSide: 'left', toSide: 'right' },
      ],
      selectedGroups: new Set(['g']),
    });
    const s = pictureScene(b, true)!;
    expect(s.box).toEqual({ x: 0, y: 0, w: 400, h: 300 });
    expect([s.cards.map((c) => c.key), s.notes.length, s.draws.length, s.edges.map((e) => e.id)]).toEqual([['in.png'], 1, 0, ['e1']]);
    expect(pictureScene(b, false)!.box).toEqual({ x: 0, y: 0, w: 2160, h: 1010 });
  });

  it('nothing on the board is nothing to export', () => {
    expect(pictureScene(board(), false)).toBeNull();
  });
});

describe('JSON Canvas', () => {
  it('exports cards, groups and notes with the connectors between them', () => {
    const text = toJsonCanvas(board({
      cards: [card('사진.PNG', 0.4, 10.6)],
      groups: [{ id: 'g', x: 0, y: 0, w: 10, h: 10, label: '', color: 'red' }],
      notes: [{ id: 'n', x: 1, y: 2, w: 200, h: 120, text: '메모', color: '#ff8a8a' }],
      edges: [
        { id: 'e1', from: 'file:사진.png', to: 'obj:n', fromSide: 'right', toSide: 'left', label: '설명' },
        { id: 'e2', from: 'file:gone.png', to: 'obj:n', fromSide: 'right', toSide: 'left' },
      ],
    }))!;
    expect(text).toContain('\n\t"nodes": [');
    expect(JSON.parse(text)).toEqual({
      nodes: [
        { id: '사진.png', type: 'file', file: '사진.PNG', x: 0, y: 11, width: 160, height: 178 },
        { id: 'g', type: 'group', x: 0, y: 0, width: 10, height: 10 },
        { id: 'n', type: 'text', text: '메모', x: 1, y: 2, width: 200, height: 120, color: '#ff8a8a' },
      ],
      edges: [{ id: 'e1', fromNode: '사진.png', fromSide: 'right', toNode: 'n', toSide: 'left', label: '설명' }],
    });
    expect(toJsonCanvas(board())).toBeNull();
  });
});

describe('default paths', () => {
  it.each([
    ['/home/u/a:b|c', 'abc', '/home/u/a:b|c/abc.png'],
    ['/home/u/사진/', '사진', '/home/u/사진/사진.png'],
    ['/', 'canvas', '/canvas.png'],
    ['C:\\work\\x?', 'x', 'C:\\work\\x?\\x.png'],
  ])('%s', (dir, name, path) => {
    expect(exportFolderName(dir)).toBe(name);
    expect(exportPath(dir, `${name}.png`)).toBe(path);
  });
});

describe('text', () => {
  const measure = (s: string) => Array.from(s).length * 10;
  it('cuts with an ellipsis, keeping at least one character', () => {
    expect(cutText('abcdef', 60, measure)).toBe('abcdef');
    expect(cutText('abcdef', 40, measure)).toBe('abc…');
    expect(cutText('abcdef', 5, measure)).toBe('a…');
  });

  it('wraps between words and keeps line breaks and empty lines', () => {
    expect(wrapText('one two three\n\nfour', 90, measure)).toEqual(['one two', 'three', '', 'four']);
  });
});
