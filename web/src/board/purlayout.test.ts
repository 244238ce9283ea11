import { describe, expect, it } from 'vitest';
import { flattenScale, layoutNote } from './flatten';
import { cleanNoteHtml, noteLines } from './noteHtml';
import { apply, argbToCss, contentBox, layoutScene, paintOrder } from './purlayout';
import type { Mat, PurItem } from './purTypes';

const I: Mat = [1, 0, 0, 1, 0, 0];
const item = (id: number, parent: number, z: number, kind: PurItem['kind'], mat: Mat = I, extra: Partial<PurItem> = {}): PurItem =>
  ({ id, parent, z, kind, mat, has_image: false, ...extra });
const near = (got: number[], want: number[]) => got.forEach((v, i) => expect(v).toBeCloseTo(want[i], 6));

describe('board layout', () => {
  it.each([
    ['#80FF0000', '#FF000080'],
    ['#ff336699', '#336699ff'],
    ['red', 'red'],
    ['#123', '#123'],
    ['#FFFFFF url(http://127.0.0.1:9/x)', undefined],
    ['red;background:url(x)', undefined],
  ])('board colour %s reads as %s', (argb, css) => expect(argbToCss(argb)).toBe(css));

  it('paints top-level items by z, each group followed by its own children', () => {
    const items = [item(1, -1, 2, 'note'), item(2, -1, 1, 'group'), item(3, 2, 5, 'image'), item(4, 2, 0, 'image'), item(5, -1, 1, 'drawing')];
    expect(paintOrder(items).map((i) => i.id)).toEqual([2, 4, 3, 5, 1]);
  });

  it('a nested group inside a group rotated 90° lays its children out rotated with it', () => {
    const turn: Mat = [0, 1, -1, 0, 100, 0];
    const items = [
      item(1, -1, 0, 'group', turn),
      item(2, 1, 0, 'group', [1, 0, 0, 1, 10, 0]),
      item(3, 2, 0, 'image', [1, 0, 0, 1, 20, 0], { has_image: true, width: 40, height: 20 }),
    ];
    const placed = layoutScene(items, (it) => ({ w: it.width ?? 0, h: it.height ?? 0 }));
    const picture = placed.find((p) => p.item.id === 3)!;
    // The picture's centre (local 20, 0 inside the inner group at 10, 0) lands at (100, 30) after the turn.
    near(apply(picture.mat, 20, 10), [100, 30]);
    // Its top edge runs downwards on the page.
    near(apply(picture.mat, 40, 0).map((v, i) => v - apply(picture.mat, 0, 0)[i]), [0, 40]);
    const outer = placed.find((p) => p.item.id === 1)!;
    expect([outer.w, outer.h]).toEqual([40, 20]);
    near(apply(outer.mat, 0, 0), [110, 10]);
  });

  it('an empty group is 1 × 1 and adds nothing to the content box', () => {
    const placed = layoutScene([item(1, -1, 0, 'group')], () => ({ w: 0, h: 0 }));
    expect([placed[0].w, placed[0].h]).toEqual([1, 1]);
    expect(contentBox([{ ...placed[0], w: 0 }])).toBeNull();
  });

  it.each([
    ['only an empty group', [item(1, -1, 0, 'group')], null],
    ['an empty group inside an empty group', [item(1, -1, 0, 'group', [1, 0, 0, 1, 50, 50]), item(2, 1, 0, 'group')], null],
    ['an empty group beside a 40 × 20 picture', [item(1, -1, 0, 'group', [1, 0, 0, 1, 500, 500]), item(2, -1, 1, 'image', I, { width: 40, height: 20 })],
      { x: -20, y: -10, w: 40, h: 20 }],
  ])('content box of %s', (_name, items, want) => {
    const placed = layoutScene(items, (it) => ({ w: it.width ?? 0, h: it.height ?? 0 }));
    expect(contentBox(placed)).toEqual(want);
  });

  it('a board 20,000 pixels wide flattens at scale 0.4', () => {
    expect(flattenScale(20_000, 5_000)).toEqual({ scale: 0.4, width: 8000, height: 2000 });
    expect(flattenScale(300, 200)).toEqual({ scale: 1, width: 300, height: 200 });
  });

  it('a note of fixed size 100 × 40 wraps a long sentence into lines of at most 92 pixels', () => {
    const measure = (s: string) => s.length * 8;
    const note = item(1, -1, 0, 'note', I, { text: '<p>the quick brown fox jumps over the lazy dog again</p>', fixed_size: [100, 40] });
    const laid = layoutNote(note, measure);
    expect([laid.w, laid.h]).toEqual([100, 40]);
    expect(laid.lines.filter(Boolean).length).toBeGreaterThan(3);
    for (const line of laid.lines) expect(measure(line)).toBeLessThanOrEqual(92);
  });

  it('a note without fixed size is its widest line plus padding', () => {
    const note = item(1, -1, 0, 'note', I, { text: 'ab<br><p>abcd</p><div>x</div>' });
    expect(noteLines(note.text!)).toEqual(['ab', 'abcd', 'x', '']);
    expect(layoutNote(note, (s) => s.length * 10)).toMatchObject({ w: 48, h: 4 * 20 + 8 });
  });
});

describe('note markup', () => {
  it('drops handlers, script links and active elements, keeps formatting and the body style', () => {
    const clean = cleanNoteHtml(
      '<body style="font-size:20px"><p><b>hi</b><img src="x" onerror="alert(1)"><a href=" Java Script:alert(1)">l</a>' +
      '<a href="https://example.com/">ok</a><script>alert(2)</script><iframe src="x"></iframe><svg onload="alert(3)"></svg></p></body>');
    expect(clean.style).toBe('font-size:20px');
    expect(clean.html).toContain('<b>hi</b>');
    expect(clean.html).not.toMatch(/onerror|script|iframe|svg|alert/i);
    expect(clean.html).toContain('href="https://example.com/"');
  });

  it('keeps no address the page would load: pictures, backgrounds, styles with url()', () => {
    const clean = cleanNoteHtml(
      '<body style="font-family:\'Sans\';background:url(http://h/b);color:#ff0000;background-color:red url(http://h/c)">' +
      '<p style="font-size:9pt;background-image:url(http://h/d);color:url(http://h/e)">t</p>' +
      '<img src="http://h/f"><img src="data:image/png;base64,AAAA"><img srcset="http://h/g 1x">' +
      '<table background="http://h/h"><tr><td>c</td></tr></table><video poster="http://h/i"></video>' +
      '<a href="https://example.com/" ping="http://h/j">l</a><div style="padding:\\75rl(x)">z</div></body>');
    expect(clean.style).toBe("font-family:'Sans';color:#ff0000");
    expect(clean.html).not.toMatch(/http:\/\/h\//);
    expect(clean.html).toContain('style="font-size:9pt"');
    expect(clean.html).toContain('src="data:image/png;base64,AAAA"');
  });
});
