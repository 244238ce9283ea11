import { describe, expect, it } from 'vitest';
import type { PluginDef } from '../../../api/records';
import { BUILTIN_ZIP, archiveRows, archiveUp, packerFor } from './place';

const entry = (path: string, isDir = false, modified = 1) => ({ path, size: 3, packed: 2, modified, isDir });
const seven = { id: 'p7', name: '7-Zip', path: '/p/7z.wcx', kind: 'wcx', extensions: ['7Z', 'zip'], enabled: true } as PluginDef;

describe('archive rows', () => {
  it('an archive whose only entry is a/b/c.txt shows a at the top and b inside it', () => {
    const all = [entry('a/b/c.txt')];
    expect(archiveRows(all, '').map((r) => [r.name, r.path, r.isDir])).toEqual([['a', 'a', true]]);
    expect(archiveRows(all, 'a').map((r) => [r.name, r.path, r.isDir])).toEqual([['b', 'a/b', true]]);
    expect(archiveRows(all, 'a/b').map((r) => [r.name, r.path, r.ext])).toEqual([['c.txt', 'a/b/c.txt', 'txt']]);
  });

  it('folders come first, once, with the latest time below them; a folder entry of its own counts', () => {
    const all = [entry('z.txt', false, 5), entry('d/', true, 1), entry('d/x', false, 9), entry('e/y', false, 2), entry('d/w', false, 3)];
    expect(archiveRows(all, '').map((r) => [r.name, r.modified])).toEqual([['d', 9], ['e', 2], ['z.txt', 5]]);
  });

  it('entries that climb out or start at the root are files at the top under their stored names, never folders', () => {
    const all = [entry('../evil.txt'), entry('a/../../b.txt'), entry('/etc/x'), entry('./c'), entry('../', true), entry('ok.txt')];
    expect(archiveRows(all, '').map((r) => [r.name, r.isDir])).toEqual([
      ['../evil.txt', false], ['a/../../b.txt', false], ['/etc/x', false], ['./c', false], ['ok.txt', false],
    ]);
    expect(archiveRows(all, 'a')).toEqual([]);
  });

  it.each([
    ['', null],
    ['a', { inner: '', cursor: 'a' }],
    ['a/b/c', { inner: 'a/b', cursor: 'c' }],
  ])('up from "%s"', (inner, up) => expect(archiveUp(inner)).toEqual(up));
});

describe('packers', () => {
  it.each([
    ['zip', [], BUILTIN_ZIP],
    ['SKILL', [], BUILTIN_ZIP],
    ['zip', [seven], seven],
    ['7z', [seven], seven],
    ['7z', [{ ...seven, enabled: false }], null],
    ['rar', [seven], null],
    ['', [seven], null],
  ])('%s with %j plug-ins', (ext, plugins, want) => expect(packerFor(ext, plugins as PluginDef[])).toEqual(want));
});
