import { describe, expect, it } from 'vitest';
import { parseCanvas, serializeCanvas } from './document';
import { emptyDocument } from './types';

const doc = (body: Record<string, unknown>) => JSON.stringify({ version: 1, ...body });
const ok = (text: string) => {
  const r = parseCanvas(text);
  if (r.kind !== 'ok') throw new Error(`not ok: ${r.kind}`);
  return r.doc;
};

describe('parseCanvas', () => {
  it('takes only plain colours from a document: a url() never reaches a style or a fill', () => {
    const d = ok(doc({
      groups: [{ id: 'g', color: 'red url(http://127.0.0.1:9/g)' }, { id: 'h', color: '#7fb8ff' }],
      notes: [{ id: 'n', color: 'url(http://127.0.0.1:9/n)' }],
      draws: [{ id: 'd', strokes: [{ color: 'url(http://127.0.0.1:9/s#x)', size: 2, pts: [0, 0, 1] }] }],
    }));
    expect(d.groups.map((g) => g.color)).toEqual([undefined, '#7fb8ff']);
    expect(d.notes[0].color).toBeUndefined();
    expect(d.draws[0].strokes[0].color).toBe('#888888');
  });

  it.each([
    ['no file', null, 'absent'],
    ['an empty file', '', 'absent'],
    ['version 2', JSON.stringify({ version: 2, items: { 'a.png': { x: 1, y: 2 } } }), 'invalid'],
    ['no version', JSON.stringify({ items: {} }), 'invalid'],
    ['an array', '[1,2]', 'invalid'],
    ['a number', '7', 'invalid'],
    ['broken JSON', '{"version":1,', 'invalid'],
    ['version 1', doc({}), 'ok'],
  ])('%s is %s', (_what, text, kind) => {
    expect(parseCanvas(text).kind).toBe(kind);
  });

  it('drops elements one by one and fills defaults', () => {
    const d = ok(doc({
      viewport: { scale: 2, ox: 'x', oy: 0 },
      items: { 'a.png': { x: 1, y: 2, w: 'wide', live: 'yes', open: true, extra: 1 }, 'b.png': { x: 1 }, 'C.PNG': { x: 5, y: 6 } },
      groups: [{ id: 'g1', x: 'abc' }, { x: 1 }, { id: 'g1', x: 9 }],
      notes: [{ id: 'n1', w: 'abc', text: '메모' }, 7],
      edges: [{ id: 'e1', from: 'file:a.png', to: 'obj:n1', fromSide: 'up', label: '' }, { id: 'e2', from: 'file:a.png' }],
      draws: [
        { id: 'd1', strokes: [{ pts: [1, 2, 1, 3, 4, 1, 5] }] },
        { id: 'd2', strokes: [{ pts: [1, 'x'] }] },
        { id: 'd3', strokes: 'none' },
      ],
    }));
    expect(d.viewport).toBeUndefined();
    expect(d.items['a.png']).toEqual({ x: 1, y: 2, open: true });
    expect(d.items['b.png']).toBeUndefined();
    expect(d.items['c.png']).toEqual({ x: 5, y: 6 });
    expect(d.groups).toEqual([{ id: 'g1', x: 0, y: 0, w: 200, h: 140, label: '' }]);
    expect(d.notes).toEqual([{ id: 'n1', x: 0, y: 0, w: 200, h: 120, text: '메모' }]);
    expect(d.edges).toEqual([{ id: 'e1', from: 'file:a.png', to: 'obj:n1', fromSide: 'right', toSide: 'left' }]);
    expect(d.draws).toEqual([{ id: 'd1', x: 0, y: 0, w: 100, h: 100, strokes: [{ color: '#888888', size: 4, pts: [1, 2, 1, 3, 4, 1] }] }]);
  });

  it('a note whose width is the text abc loads with width 200', () => {
    expect(ok(doc({ notes: [{ id: 'n', w: 'abc' }] })).notes[0].w).toBe(200);
  });

  it('a stroke of 7 numbers keeps 6', () => {
    expect(ok(doc({ draws: [{ id: 'd', strokes: [{ pts: [1, 2, 3, 4, 5, 6, 7] }] }] })).draws[0].strokes[0].pts).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it('keeps entries named like object properties as ordinary keys', () => {
    const d = ok('{"version":1,"items":{"__proto__":{"x":1,"y":2},"constructor":{"x":3,"y":4}}}');
    expect(Object.keys(d.items)).toEqual(['__proto__', 'constructor']);
    expect(d.items['__proto__']).toEqual({ x: 1, y: 2 });
    expect(serializeCanvas(d)).toBe('{"version":1,"items":{"__proto__":{"x":1,"y":2},"constructor":{"x":3,"y":4}},"groups":[],"notes":[],"edges":[],"draws":[]}');
  });
});

describe('serializeCanvas', () => {
  it('writes compact JSON with the keys in their fixed order', () => {
    const d = emptyDocument();
    d.viewport = { oy: 3, ox: 2, scale: 1 } as never;
    d.items['한글 이름.png'] = { live: true, h: 4, w: 3, y: 2, x: 1 };
    d.groups.push({ color: '#fff', label: '그룹', h: 4, w: 3, y: 2, x: 1, id: 'g' });
    d.notes.push({ text: '노트\n둘째 줄', h: 4, w: 3, y: 2, x: 1, id: 'n' });
    d.edges.push({ label: '', toSide: 'top', fromSide: 'bottom', to: 'obj:n', from: 'obj:g', id: 'e' });
    d.draws.push({ strokes: [{ pts: [1.234, 2.345, 0.5], size: 4, color: '#000' }], h: 10.005, w: 10, y: 0, x: 0, id: 'd' });
    expect(serializeCanvas(d)).toBe(
      '{"version":1,"viewport":{"scale":1,"ox":2,"oy":3},"items":{"한글 이름.png":{"x":1,"y":2,"w":3,"h":4,"live":true}},'
      + '"groups":[{"id":"g","x":1,"y":2,"w":3,"h":4,"label":"그룹","color":"#fff"}],'
      + '"notes":[{"id":"n","x":1,"y":2,"w":3,"h":4,"text":"노트\\n둘째 줄"}],'
      + '"edges":[{"id":"e","from":"obj:g","to":"obj:n","fromSide":"bottom","toSide":"top"}],'
      + '"draws":[{"id":"d","x":0,"y":0,"w":10,"h":10.01,"strokes":[{"color":"#000","size":4,"pts":[1.23,2.35,0.5]}]}]}',
    );
  });

  it('reads back what it wrote', () => {
    const text = doc({
      viewport: { scale: 0.5, ox: -10, oy: 20 },
      items: { '사진 ① é.jpg': { x: -1.5, y: 2, w: 300, h: 200, live: true, open: true } },
      groups: [{ id: 'grp_a_1', x: 1, y: 2, w: 300, h: 200, label: '묶음 "따옴표"', color: '#7fb8ff' }],
      notes: [{ id: 'note_a_2', x: 0, y: 0, w: 200, h: 120, text: '한국어 노트 🎨' }],
      edges: [{ id: 'edge_a_3', from: 'file:사진 ① é.jpg', to: 'obj:note_a_2', fromSide: 'top', toSide: 'left', label: '연결' }],
      draws: [{ id: 'draw_a_4', x: 1, y: 2, w: 30, h: 40, strokes: [{ color: '#ff8a8a', size: 4, pts: [0, 0, 1, 10.5, 3.25, 0.5] }] }],
    });
    expect(serializeCanvas(ok(text))).toBe(text);
  });
});
