import { describe, expect, it } from 'vitest';
import { hwpx, pptx, xlsx } from '../../../../e2e/office_fixtures';
import { cleanPage } from './hwpRenderer';
import { parsePptx } from './pptx';
import { colourOf, emu, resolveTarget } from './pptxModel';
import { sheetsOf } from './sheets';

describe('presentation reader', () => {
  it('a title without its own transform takes the layout box; sizes, notes and the default slide size', async () => {
    const p = await parsePptx(await pptx({ title: 'Hello', layoutBox: [40, 30, 600, 80], withSize: false }));
    const [slide] = p.slides;
    expect([slide.w, slide.h]).toEqual([960, 540]);
    const title = slide.items[0];
    expect([title.x, title.y, title.w, title.h]).toEqual([40, 30, 600, 80]);
    expect(title.paras![0].runs[0]).toMatchObject({ text: 'Hello', sz: 32 });
    expect(slide.items[1]).toMatchObject({ x: 500, y: 300, note: 'chart' });
    const sized = await parsePptx(await pptx({ title: 'x', layoutBox: [0, 0, 1, 1], withSize: true }));
    expect([sized.slides[0].w, sized.slides[0].h]).toEqual([1280, 720]);
  });

  it('fails with the reader messages', async () => {
    await expect(parsePptx(await hwpx(['x']))).rejects.toThrow('presentation.xml 을 읽을 수 없습니다');
  });

  it('units, targets and colours', () => {
    expect([emu('9525'), emu(null), emu('x'), emu('')]).toEqual([1, 0, 0, 0]);
    expect(resolveTarget('ppt/slides', '../media/a.png')).toBe('ppt/media/a.png');
    expect(resolveTarget('ppt/slides', '/ppt/x.xml')).toBe('ppt/x.xml');
    const el = new DOMParser().parseFromString('<a:srgbClr xmlns:a="urn:a" val="336699"><a:alpha val="50000"/></a:srgbClr>', 'application/xml').documentElement;
    expect(colourOf(el, { theme: new Map(), map: new Map() })).toBe('rgba(51, 102, 153, 0.500)');
  });

  it.each([
    ['<a:srgbClr xmlns:a="urn:a" val="FFFFFF url(http://127.0.0.1:9/x)"/>'],
    ['<a:sysClr xmlns:a="urn:a" val="window" lastClr="000000;background:url(x)"/>'],
  ])('a colour that is not six hex digits gives no colour: %s', (xml) => {
    const el = new DOMParser().parseFromString(xml, 'application/xml').documentElement;
    expect(colourOf(el, { theme: new Map(), map: new Map() })).toBeUndefined();
  });
});

describe('spreadsheets', () => {
  it('every sheet becomes padded rows of display strings', async () => {
    const bytes = await xlsx([{ name: 'One', rows: [['a', 'b', 'c'], [1]] }, { name: 'Empty', rows: [] }]);
    const sheets = sheetsOf(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer);
    expect(sheets).toEqual([{ name: 'One', rows: [['a', 'b', 'c'], ['1', '', '']] }, { name: 'Empty', rows: [['']] }]);
  });
});

describe('HWP pages', () => {
  it('are cleaned of scripts, handlers and script addresses; a page that does not parse is empty', () => {
    const page = cleanPage('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" onload="alert(1)">'
      + '<script>alert(2)</script><a xlink:href=" JavaScript:alert(3)"><text onclick="x()">hi</text></a></svg>');
    expect(page).toContain('hi');
    expect(page).not.toMatch(/onload|onclick|script|javascript/i);
    expect(cleanPage('<svg><unclosed></svg>')).toBe('');
  });
});
