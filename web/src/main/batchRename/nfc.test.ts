import { describe, expect, it } from 'vitest';
import { finalPairs, nfcCandidates, nfcPairs } from './nfc';

const nfd = (s: string) => s.normalize('NFD');

describe('NFC repair', () => {
  const root = '/r';
  const dir = nfd('한글');
  const scan = {
    items: [
      { path: `/r/${dir}`, name: dir, parent: '/r', isDir: true, depth: 0 },
      { path: `/r/${dir}/${nfd('파일')}.txt`, name: `${nfd('파일')}.txt`, parent: `/r/${dir}`, isDir: false, depth: 1 },
      { path: `/r/${nfd('café')}`, name: nfd('café'), parent: '/r', isDir: false, depth: 0 },
      { path: `/r/${nfd('é')}`, name: nfd('é'), parent: '/r', isDir: false, depth: 0 },
    ],
    siblings: { '/r': [dir, nfd('café'), 'é', nfd('é')], [`/r/${dir}`]: [`${nfd('파일')}.txt`] },
    truncated: false,
  };

  it('skips a name whose composed form exists, and renames deepest first', () => {
    const c = nfcCandidates(root, scan);
    expect(c.map((x) => [x.shown, x.skip])).toEqual([
      [nfd('café'), null],
      [dir, null],
      [`${dir}/${nfd('파일')}.txt`, null],
      [nfd('é'), 'Same NFC name already exists'],
    ].sort((a, b) => (a[0]! < b[0]! ? -1 : 1)));
    expect(nfcPairs(c)[0]).toEqual({ path: `/r/${dir}/${nfd('파일')}.txt`, newName: '파일.txt' });
  });

  it('records where a file inside a renamed folder ended', () => {
    const done = [
      { from: `/r/${dir}/x`, to: '/r/' + dir + '/y' },
      { from: `/r/${dir}`, to: '/r/한글' },
    ];
    expect(finalPairs(done)).toEqual([
      { from: `/r/${dir}`, to: '/r/한글' },
      { from: `/r/${dir}/x`, to: '/r/한글/y' },
    ]);
  });
});
