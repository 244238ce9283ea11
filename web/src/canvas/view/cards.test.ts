import { describe, expect, it } from 'vitest';
import type { Row } from '../../main/types';
import { itemTable } from '../model/document';
import { type BoardContent, emptyDocument } from '../model/types';
import { psdThumbPixelWidth, psdWantsFull } from '../../makers/psd';
import { cardScale, cardsOf, unsizedCard, withPlaces } from './cards';
import { addGroup, fitGroup, resetCards, toggleLive, toggleOpen } from './edits';

const row = (name: string, isDir = false): Row => ({
  name, path: `/f/${name}`, isDir, size: 0, modified: 0, ext: isDir ? '' : name.split('.').pop()!, hidden: false, readonly: false,
});

describe('card places', () => {
  it('puts five new files in three columns from 0, 0, leaving out the parent entry and the document', () => {
    const rows: Row[] = [{ ...row('..', true), isUp: true as const }, ...['a', 'b', 'c', 'd', 'e'].map((n) => row(`${n}.txt`)), row('.brindlemoss.vcanvas')];
    const items = withPlaces(rows, itemTable(), true);
    expect(Object.keys(items)).toEqual(['a.txt', 'b.txt', 'c.txt', 'd.txt', 'e.txt']);
    expect(Object.values(items)).toEqual([{ x: 0, y: 0 }, { x: 176, y: 0 }, { x: 352, y: 0 }, { x: 0, y: 194 }, { x: 176, y: 194 }]);
  });

  it('places a newcomer below the lowest card (stored height, else 178 on opening, else by kind)', () => {
    const items = itemTable();
    items['dir'] = { x: 40, y: 10 };
    items['a.png'] = { x: 100, y: 0, h: 50 };
    const rows = [row('dir', true), row('a.png'), row('new.txt')];
    expect(withPlaces(rows, items, true)['new.txt']).toEqual({ x: 40, y: 10 + 178 + 32 });
    expect(withPlaces(rows, items, false)['new.txt']).toEqual({ x: 40, y: 10 + 140 + 32 });
    const same = withPlaces(rows.slice(0, 2), items, false);
    expect(same).toBe(items);
  });

  it('sizes image cards by their picture, keeps stored sizes, and opens folders to at least 360 × 300', () => {
    expect(unsizedCard(row('a.png'), { w: 320, h: 160 })).toEqual({ w: 160, h: 98 });
    expect(unsizedCard(row('a.png'), { w: 100, h: 200 })).toEqual({ w: 80, h: 178 });
    expect(unsizedCard(row('d', true), { w: 100, h: 200 })).toEqual({ w: 200, h: 140 });
    const items = itemTable();
    items['a.png'] = { x: 1, y: 2, w: 90, h: 70 };
    items['d'] = { x: 0, y: 0, open: true };
    const cards = cardsOf([row('a.png'), row('d', true), row('gone.txt')], items, new Map([['a.png', { w: 10, h: 10 }]]));
    expect(cards.map((c) => [c.key, c.box])).toEqual([['a.png', { x: 1, y: 2, w: 90, h: 70 }], ['d', { x: 0, y: 0, w: 360, h: 300 }]]);
  });
});

describe('card edits', () => {
  const doc = () => {
    const d = emptyDocument();
    d.items['a.txt'] = { x: 500, y: 500, w: 300, h: 300, live: true };
    d.items['d'] = { x: 0, y: 0 };
    return d;
  };
  const cardsNow = (d: BoardContent) => cardsOf([row('a.txt'), row('d', true)], d.items, new Map());

  it('resets every card to its default size, packed from 0, 0, without live or expanded marks', () => {
    const d = doc();
    const out = resetCards(d, cardsNow(d), 16, new Map());
    expect(out.items['a.txt']).toEqual({ x: 0, y: 0 });
    expect(out.items['d']).toEqual({ x: 0, y: 194 });
  });

  it('toggles live previews and expanded folders', () => {
    const d = doc();
    expect(toggleLive(d, 'a.txt').items['a.txt'].live).toBeUndefined();
    const open = toggleOpen(d, cardsNow(d)[1]);
    expect(open.items['d']).toEqual({ x: 0, y: 0, open: true, w: 360, h: 300 });
    expect(toggleOpen(open, cardsOf([row('d', true)], open.items, new Map())[0]).items['d']).toEqual({ x: 0, y: 0 });
  });

  it('groups the selection with room for the header, and fitting an empty group changes nothing', () => {
    const d = doc();
    const withGroup = addGroup(d, 'g', 'Group', [cardsNow(d)[1]], { x: 0, y: 0, w: 1, h: 1 });
    expect(withGroup.groups[0]).toEqual({ id: 'g', label: 'Group', x: -24, y: -48, w: 248, h: 212 });
    const empty = addGroup(d, 'e', 'Group', [], { x: 2000, y: 2000, w: 300, h: 200 });
    expect(fitGroup(empty, 'e', cardsNow(empty))).toBe(empty);
  });
});

describe('paint document cards sharpen with zoom', () => {
  const thumb = { w: 4000, h: 3000 };
  it.each([
    ['a 160-wide card at 8 × (1,280 px on screen)', row('art.psd'), 8, true],
    ['the same card at 1 ×', row('art.psd'), 1, false],
    ['a 160-wide card at 4 × (640 px, past 1.15 × 512)', row('art.clip'), 4, true],
    ['a text card at 8 × keeps the scale of 1', row('a.txt'), 8, false],
  ])('%s', (_name, r, scale, full) => {
    const shown = 160 * cardScale(r, false, scale);
    expect(psdWantsFull(shown, psdThumbPixelWidth(thumb))).toBe(full);
  });
});
