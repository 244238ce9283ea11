import { describe, expect, it } from 'vitest';
import { sanitizeHtml, sanitizeSvg } from './sanitize';

describe('markup from files', () => {
  it.each([
    ['<img src=x onerror="alert(1)">', '<img src="x">'],
    ['<script>alert(1)</script><p>ok</p>', '<p>ok</p>'],
    ['<a href="javascript:alert(1)">x</a>', '<a rel="noopener noreferrer">x</a>'],
    ['<a href="https://e.org" target="_top">x</a>', '<a href="https://e.org" rel="noopener noreferrer">x</a>'],
    ['<base href="https://evil/"><form action="/x"><input></form>', '<input>'],
  ])('%s', (dirty, clean) => expect(sanitizeHtml(dirty)).toBe(clean));

  it('keeps SVG drawing and drops its scripts', () => {
    const out = sanitizeSvg('<svg xmlns="http://www.w3.org/2000/svg" onload="x()"><script>x()</script><rect width="2"/></svg>');
    expect(out).toContain('<rect width="2"');
    expect(out).not.toMatch(/onload|script/);
  });
});

describe('markup from files fetches nothing', () => {
  const web = 'http://127.0.0.1:9/x.png';
  it.each([
    ['a web picture of other markup goes', `<img src="${web}">`, '<img>'],
    ['a local picture in the window stays', '<img src="bmfile://localhost/home/a%20b.png">', '<img src="bmfile://localhost/home/a%20b.png">'],
    ['a local picture through the loopback route stays', '<img src="/__bm/file?path=%2Fa.png">', '<img src="/__bm/file?path=%2Fa.png">'],
    ['srcset and poster go', `<img src="a.png" srcset="${web} 2x"><video poster="${web}"></video>`, '<img src="a.png">'],
    ['media from outside goes', `<audio src="${web}"></audio><video><source src="${web}"><track src="${web}"></video>`, ''],
    ['background attributes go', `<table background="${web}"><tbody><tr><td background="${web}">c</td></tr></tbody></table>`, '<table><tbody><tr><td>c</td></tr></tbody></table>'],
    ['styles naming an address go', `<p style="background:url(${web})">a</p><p style="background:u\\72l(${web})">b</p><p style="color:red">c</p>`, '<p>a</p><p>b</p><p style="color:red">c</p>'],
    ['frames, objects and embeds go', `<iframe src="${web}"></iframe><object data="${web}"></object><embed src="${web}">`, ''],
    ['a picture input loses its source', `<input type="image" src="${web}">`, '<input type="image">'],
    ['escapes inside strings stay', '<p style="content:&quot;\\9&quot;">t</p>', '<p style="content:&quot;\\9&quot;">t</p>'],
    ['an address in a string of a fetching function goes', `<p style="background-image:image-set(&quot;${web}&quot; 1x)">i</p>`, '<p>i</p>'],
    ['a protocol-relative picture goes', '<img src="//127.0.0.1:9/x.png">', '<img>'],
  ])('%s', (_, dirty, clean) => expect(sanitizeHtml(dirty)).toBe(clean));

  it('a web picture of a Markdown document stays', () => {
    expect(sanitizeHtml(`<img src="${web}"><p style="background:url(${web})">p</p>`, { webPictures: true })).toBe(`<img src="${web}"><p>p</p>`);
  });

  it('an SVG picture, use or filter from outside goes; a style sheet is bound to the drawing', () => {
    const out = sanitizeSvg(`<svg xmlns="http://www.w3.org/2000/svg" id="d1"><style>.panel{visibility:hidden} #d1 .n{fill:red;background:url(${web})} #d1 ~ .x{color:red}</style>`
      + `<image href="${web}"/><use href="${web}#a"/><rect style="fill:url(${web}#g)"/></svg>`);
    expect(out).not.toContain(web);
    // Rules come back only as the browser parsed them (jsdom parses none): never as the file wrote them.
    expect(out).not.toContain('.panel{');
    expect(out).not.toMatch(/~/);
  });

  it('an SVG outside a document loses web pictures too', () => {
    expect(sanitizeSvg(`<svg xmlns="http://www.w3.org/2000/svg"><foreignObject><img src="${web}"></foreignObject></svg>`)).not.toContain(web);
  });
});
