import { describe, expect, it } from 'vitest';
import { unpackEntries } from './packedEntries';

describe('unpackEntries', () => {
  it('derives paths and extensions and applies the listed exceptions', () => {
    const rows = unpackEntries({
      n: 6,
      dir: '/d/',
      names: ['a.txt', '.cfg.json', 'sub.d', 'odd', 's/b.tar.gz', 't.d/noext'],
      flags: '061000',
      sizes: [5, 0, 0, 1, 3, 3],
      mbase: 1000,
      mtimes: [1000, 0, 500, 0, 0, 0],
      paths: [[3, '/elsewhere/odd']],
      exts: [[3, 'x']],
      clouds: [[3, 'P']],
      links: [[3, 'S']],
    });
    expect(JSON.stringify(rows)).toBe(
      JSON.stringify([
        { name: 'a.txt', path: '/d/a.txt', isDir: false, size: 5, modified: 2000, ext: 'txt', hidden: false, readonly: false },
        { name: '.cfg.json', path: '/d/.cfg.json', isDir: false, size: 0, modified: 1000, ext: 'json', hidden: true, readonly: true },
        { name: 'sub.d', path: '/d/sub.d', isDir: true, size: 0, modified: 1500, ext: '', hidden: false, readonly: false },
        { name: 'odd', path: '/elsewhere/odd', isDir: false, size: 1, modified: 1000, ext: 'x', hidden: false, readonly: false, cloud: 'P', link: 'S' },
        { name: 's/b.tar.gz', path: '/d/s/b.tar.gz', isDir: false, size: 3, modified: 1000, ext: 'gz', hidden: false, readonly: false },
        { name: 't.d/noext', path: '/d/t.d/noext', isDir: false, size: 3, modified: 1000, ext: '', hidden: false, readonly: false },
      ]),
    );
  });
});
