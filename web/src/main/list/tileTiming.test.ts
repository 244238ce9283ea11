import { describe, expect, it } from 'vitest';
import { countTiles } from './tileTiming';

function grid(html: string): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = html;
  // jsdom loads no pictures: mark them as a browser would.
  for (const img of Array.from(root.querySelectorAll('img'))) {
    const ok = img.getAttribute('data-ok') === '1';
    Object.defineProperty(img, 'complete', { value: true });
    Object.defineProperty(img, 'naturalWidth', { value: ok ? 10 : 0 });
  }
  return root;
}

const tile = (name: string, box: string) => `<div class="tile" data-ext="x"><div class="tile-box">${box}</div><div class="tile-name">${name}</div></div>`;

describe('tiles drawn', () => {
  it('counts a tile as drawn with a loaded picture or a text tile whose pictures all loaded; icons and broken pictures are missing', () => {
    const root = grid([
      tile('a.png', '<img data-ok="1">'),
      tile('b.pdf', '<span class="ico"><svg></svg></span>'),
      tile('c.md', '<div class="tile-text"><h1>c</h1></div>'),
      tile('d.md', '<div class="tile-text"><img data-ok="0"></div>'),
      tile('e.md', '<div class="tile-text"><img data-ok="1"></div>'),
      tile('f.psd', '<img data-ok="0">'),
      '<div class="tile"><div class="tile-box"><svg></svg></div><div class="tile-name">[..]</div></div>',
    ].join(''));
    expect(countTiles(root)).toEqual({ tiles: 6, pictures: 3, missing: ['b.pdf', 'd.md', 'f.psd'], drawn: ['a.png', 'c.md', 'e.md'] });
  });
});
