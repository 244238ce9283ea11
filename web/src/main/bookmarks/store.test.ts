import { beforeEach, describe, expect, it } from 'vitest';
import {
  type BookmarkGroup, displayName, dropGroup, dropItem, dropRows, flatten, isBookmarked, parseBookmarks, readBookmarks, toggleFolder,
} from './store';

const folder = (path: string, label?: string) => (label ? { kind: 'folder' as const, path, label } : { kind: 'folder' as const, path });
const group = (name: string, ...paths: string[]): BookmarkGroup => ({ name, items: paths.map((p) => folder(p)) });
const link = (name: string, path: string): BookmarkGroup => ({ name, items: [], link: folder(path) });

describe('bookmark store', () => {
  beforeEach(() => localStorage.clear());

  it('turns an older array of three paths into one Favorites group, written back at once', () => {
    localStorage.setItem('vq-favorites', JSON.stringify(['/a', '/b', '/c']));
    const groups = readBookmarks();
    expect(groups).toEqual([{ name: expect.stringMatching(/즐겨찾기|Favorites/), items: [folder('/a'), folder('/b'), folder('/c')] }]);
    expect(JSON.parse(localStorage.getItem('vq-favorites')!)).toEqual({ groups });
  });

  it('keeps only well-formed groups and items', () => {
    const { groups } = parseBookmarks({
      groups: [
        { name: 'ok', items: [{ kind: 'weird', path: '/x', label: '' }, { kind: 'command', path: '', action: 'refresh' }, { kind: 'file', path: '' }, { path: 3 }] },
        { name: 3, items: [] },
        { name: 'no items' },
        { name: 'link', items: [], link: { kind: 'folder', path: '/l', other: '/o', action: 'x' } },
      ],
    });
    expect(groups).toEqual([
      { name: 'ok', items: [{ kind: 'folder', path: '/x' }, { kind: 'command', path: '', action: 'refresh' }] },
      { name: 'link', items: [], link: { kind: 'folder', path: '/l', other: '/o' } },
    ]);
    expect(parseBookmarks('garbage').groups).toEqual([]);
  });

  it('names items by label, last segment or path, and flattens links under the group name', () => {
    expect([displayName(folder('/a/b/', 'L')), displayName(folder('/a/b/')), displayName(folder('C:\\x\\y')), displayName(folder('/'))])
      .toEqual(['L', 'b', 'y', '/']);
    const groups = [group('g', '/a'), link('Home', '/h')];
    expect(flatten(groups)).toEqual([folder('/a'), folder('/h', 'Home')]);
    expect(isBookmarked(groups, '/H')).toBe(true);
  });

  it('toggles a folder: link group first, then an item, else adds to the first plain group', () => {
    const groups = [link('x', '/x'), group('g', '/y')];
    expect(toggleFolder(groups, '/X')).toEqual({ groups: [group('g', '/y')], added: false });
    expect(toggleFolder(groups, '/y')).toEqual({ groups: [link('x', '/x'), group('g')], added: false });
    expect(toggleFolder(groups, '/z')).toEqual({ groups: [link('x', '/x'), group('g', '/y', '/z')], added: true });
    expect(toggleFolder([link('x', '/x')], '/z').groups[1].items).toEqual([folder('/z')]);
  });
});

describe('drops on the bookmark bar', () => {
  const rows = [{ name: 'a', path: '/a', isDir: true }, { name: 'f.txt', path: '/f.txt', isDir: false }];

  it('rows on the bar become link groups, except those already linked', () => {
    const out = dropRows([link('a', '/A')], rows, { kind: 'bar', index: 0 });
    expect(out).toEqual([{ name: 'f.txt', items: [], link: { kind: 'file', path: '/f.txt' } }, link('a', '/A')]);
  });

  it('rows into a pop-up or onto a chip skip paths the group holds', () => {
    const groups = [group('g', '/x', '/a')];
    expect(dropRows(groups, rows, { kind: 'popup', group: 0, index: 1 })[0].items.map((i) => i.path)).toEqual(['/x', '/f.txt', '/a']);
    expect(dropRows(groups, rows, { kind: 'chip', group: 0 })[0].items.map((i) => i.path)).toEqual(['/x', '/a', '/f.txt']);
  });

  it('moving the first item of a pop-up after the second one puts it second', () => {
    const out = dropItem([group('g', '/1', '/2', '/3')], { group: 0, index: 0 }, { kind: 'popup', group: 0, index: 2 });
    expect(out[0].items.map((i) => i.path)).toEqual(['/2', '/1', '/3']);
  });

  it('an item dropped on the bar becomes a link group without its label, unless one exists', () => {
    const groups = [{ name: 'g', items: [folder('/1', 'One')] }];
    expect(dropItem(groups, { group: 0, index: 0 }, { kind: 'bar', index: 1 })).toEqual([group('g'), link('One', '/1')]);
    expect(dropItem([...groups, link('x', '/1')], { group: 0, index: 0 }, { kind: 'bar', index: 0 })).toEqual([...groups, link('x', '/1')]);
  });

  it('a link chip dropped on a folder chip becomes its item, labelled with the chip name', () => {
    expect(dropGroup([group('g', '/1'), link('Link', '/l')], 1, { kind: 'chip', group: 0 }))
      .toEqual([{ name: 'g', items: [folder('/1'), folder('/l', 'Link')] }]);
  });

  it('a group dropped on the bar moves, a later position counting without it', () => {
    const groups = [group('a'), group('b'), group('c')];
    expect(dropGroup(groups, 0, { kind: 'bar', index: 2 }).map((g) => g.name)).toEqual(['b', 'a', 'c']);
    expect(dropGroup(groups, 2, { kind: 'bar', index: 0 }).map((g) => g.name)).toEqual(['c', 'a', 'b']);
  });
});
