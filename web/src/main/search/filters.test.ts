import { describe, expect, it } from 'vitest';
import { EMPTY_FIELDS, parseDate, parseDepth, parseSize, planSearch, searchDelay } from './filters';
import { feedRows, relativeName } from './hits';

const NOW = new Date(2026, 5, 15, 12, 0, 0).getTime();

describe('search filters', () => {
  it.each([
    ['', undefined], ['200', 200], ['10k', 10240], ['10 kb', 10240], ['10 mb', 10485760], ['50M', 52428800],
    ['1.5g', 1610612736], ['3b', 3], ['0.5k', 512], [' 7 GB ', 7 * 1024 ** 3],
  ])('size %j is %j bytes', (text, bytes) => {
    expect(parseSize(text)).toEqual({ ok: true, value: bytes });
  });

  it.each(['10 mib', 'k', '10 tb', '-5', '1,5m', 'ten'])('size %j does not parse', (text) => {
    expect(parseSize(text).ok).toBe(false);
  });

  it('dates: ago units and whole days, the older bound ending at the day\'s last millisecond', () => {
    expect(parseDate('7d', 'newer', NOW)).toEqual({ ok: true, value: NOW - 7 * 86_400_000 });
    expect(parseDate('1.5h', 'older', NOW)).toEqual({ ok: true, value: NOW - 5_400_000 });
    expect(parseDate('2w', 'newer', NOW)).toEqual({ ok: true, value: NOW - 14 * 86_400_000 });
    expect(parseDate('30 m', 'newer', NOW)).toEqual({ ok: true, value: NOW - 1_800_000 });
    const day = new Date(2026, 0, 1).getTime();
    expect(parseDate('2026-01-01', 'newer', NOW)).toEqual({ ok: true, value: day });
    expect(parseDate('2026-1-1', 'older', NOW)).toEqual({ ok: true, value: day + 86_400_000 - 1 });
    for (const bad of ['2026-13-01', '2026-02-30', '26-01-01', 'yesterday', '7y', '2026/01/01']) {
      expect(parseDate(bad, 'newer', NOW).ok).toBe(false);
    }
  });

  it('depth: empty is unlimited, else a non-negative integer', () => {
    expect(parseDepth('')).toEqual({ ok: true, value: undefined });
    expect(parseDepth('0')).toEqual({ ok: true, value: 0 });
    expect(parseDepth(' 3 ')).toEqual({ ok: true, value: 3 });
    expect(parseDepth('-1').ok).toBe(false);
    expect(parseDepth('1.5').ok).toBe(false);
  });

  it('plans: idle without a condition (depth alone starts nothing), invalid on any bad filter', () => {
    expect(planSearch(EMPTY_FIELDS, NOW)).toEqual({ kind: 'idle' });
    expect(planSearch({ ...EMPTY_FIELDS, depth: '2', text: '   ' }, NOW)).toEqual({ kind: 'idle' });
    expect(planSearch({ ...EMPTY_FIELDS, name: '*.psd', minSize: '10 mib' }, NOW)).toEqual({ kind: 'invalid' });
    expect(planSearch({ ...EMPTY_FIELDS, depth: 'x', minSize: '1k' }, NOW)).toEqual({ kind: 'invalid' });
  });

  it('sends the trimmed name, the text as typed and only the bounds that are set', () => {
    const plan = planSearch({ ...EMPTY_FIELDS, name: ' *.psd ', text: ' hi', caseSensitive: true, minSize: '10 mb', depth: '0' }, NOW);
    expect(plan).toEqual({
      kind: 'search',
      opts: {
        name: '*.psd', nameRegex: false, text: ' hi', textRegex: false, caseSensitive: true, wholeWords: false,
        invertText: false, minSize: 10485760, maxDepth: 0,
      },
    });
    const day = planSearch({ ...EMPTY_FIELDS, newer: '2026-01-01', older: '2026-01-01' }, NOW);
    const start = new Date(2026, 0, 1).getTime();
    expect(day.kind === 'search' && [day.opts.newerThan, day.opts.olderThan]).toEqual([start, start + 86_400_000 - 1]);
  });

  it('waits longer while content text is typed', () => {
    expect(searchDelay(EMPTY_FIELDS)).toBe(350);
    expect(searchDelay({ ...EMPTY_FIELDS, text: 'x' })).toBe(600);
  });
});

describe('search hits in a panel', () => {
  it('names rows by their path below the folder, letter case ignored, else by the whole path', () => {
    expect(relativeName('/Data/a/b.psd', '/data')).toBe('a/b.psd');
    expect(relativeName('/data/a/b.psd', '/data/')).toBe('a/b.psd');
    expect(relativeName('/database/b.psd', '/data')).toBe('/database/b.psd');
    expect(relativeName('/other/b.psd', '/data')).toBe('/other/b.psd');
  });

  it('keeps folders as folders and derives the extension', () => {
    const rows = feedRows([
      { path: '/d/x/y.PSD', name: 'y.PSD', isDir: false, size: 5, modified: 9 },
      { path: '/d/x', name: 'x', isDir: true, size: 4096, modified: 8 },
      { path: '/d/.env', name: '.env', isDir: false, size: 1, modified: 7 },
    ], '/d');
    expect(rows.map((r) => [r.name, r.isDir, r.ext, r.size, r.hidden])).toEqual([
      ['x/y.PSD', false, 'PSD', 5, false], ['x', true, '', 0, false], ['.env', false, '', 1, true],
    ]);
  });
});
