import { describe, expect, it } from 'vitest';
import {
  baseName, breadcrumb, displayName, isRoot, normaliseTypedPath, parentPath,
  splitNetworkPath, virtualParent,
} from './pathKinds';
import { placeKind as pathKind } from '../places';

describe('path kinds', () => {
  it.each([
    ['::recent', 'recent'],
    ['::wfx', 'network'],
    ['::wfx\\ftp\\pub', 'network'],
    ['::wfxy', 'local'],
    ['::smart', 'smart'],
    ['::smart\\Photos', 'smart'],
    ['/home/u', 'local'],
    ['C:\\', 'local'],
  ])('%s is %s', (p, kind) => expect(pathKind(p)).toBe(kind));

  it.each([
    ['/', null],
    ['/a', '/'],
    ['/a/b', '/a'],
    ['/a/b/', '/a'],
    ['C:\\', null],
    ['C:\\x', 'C:\\'],
    ['C:\\x\\y', 'C:\\x'],
  ])('parent of %s is %s', (p, parent) => expect(parentPath(p)).toBe(parent));

  it.each([['/', true], ['C:', true], ['C:\\', true], ['/a', false]])('root %s = %s', (p, r) =>
    expect(isRoot(p)).toBe(r));

  it('base names', () => {
    expect(baseName('/a/b')).toBe('b');
    expect(baseName('/')).toBe('');
    expect(baseName('::wfx\\ftp')).toBe('ftp');
  });

  it('network paths split into remote and inner path', () => {
    expect(splitNetworkPath('::wfx\\ftp')).toEqual({ remote: 'ftp', inner: '\\' });
    expect(splitNetworkPath('::wfx\\ftp\\pub\\x')).toEqual({ remote: 'ftp', inner: '\\pub\\x' });
    expect(splitNetworkPath('::wfx')).toBeNull();
    expect(virtualParent('::wfx\\ftp')).toBe('::wfx');
    expect(displayName('::wfx\\ftp\\pub')).toMatch(/🌐 ftp › pub$/);
  });

  it('breadcrumb starts at the root', () => {
    expect(breadcrumb('/home/u')).toEqual([
      { label: '/', path: '/' },
      { label: 'home', path: '/home' },
      { label: 'u', path: '/home/u' },
    ]);
    expect(breadcrumb('/')).toEqual([{ label: '/', path: '/' }]);
    expect(breadcrumb('C:\\x\\y').map((c) => c.path)).toEqual(['C:\\', 'C:\\x', 'C:\\x\\y']);
  });

  it.each([
    ['  /tmp/a/  ', '/tmp/a'],
    ['C:', 'C:\\'],
    ['/', '/'],
    ['::recent', '::recent'],
  ])('typed %j navigates to %j', (typed, p) => expect(normaliseTypedPath(typed)).toBe(p));
});
