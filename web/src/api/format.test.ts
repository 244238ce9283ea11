import { describe, expect, it } from 'vitest';
import { formatDuration, formatSize, formatTime, shownText } from './format';

describe('formatSize', () => {
  it.each([
    [0, '0 B'], [1023, '1023 B'], [1024, '1.0 KB'], [1536, '1.5 KB'], [1024 * 1024 - 1, '1024.0 KB'],
    [1024 ** 2, '1.0 MB'], [5 * 1024 ** 2 + 300 * 1024, '5.3 MB'], [1024 ** 3, '1.00 GB'], [2.5 * 1024 ** 4, '2560.00 GB'],
  ])('%d bytes → %s', (n, text) => expect(formatSize(n)).toBe(text));
});

describe('formatTime', () => {
  it.each([[0, ''], [undefined, ''], [null, '']])('%s → empty', (v, text) => expect(formatTime(v)).toBe(text));
  it('writes local date and time, zero-padded', () => {
    const ms = new Date(2024, 0, 5, 7, 3, 59).getTime();
    expect(formatTime(ms)).toBe('2024-01-05 07:03');
  });
});

describe('formatDuration', () => {
  it.each([
    [-1, ''], [Number.NaN, ''], [Number.POSITIVE_INFINITY, ''], [0, '0:00'], [59.4, '0:59'], [59.5, '1:00'],
    [61, '1:01'], [3599, '59:59'], [3600, '1:00:00'], [3725, '1:02:05'], [36000, '10:00:00'],
  ])('%d s → %s', (s, text) => expect(formatDuration(s)).toBe(text));
});

describe('shownText', () => {
  it('shows each carried byte as U+FFFD and leaves all else', () => {
    expect(shownText('caf\u{10FFE9}.txt')).toBe('caf\uFFFD.txt');
    expect(shownText('\u{10FF80}\u{10FFFF}')).toBe('\uFFFD\uFFFD');
    expect(shownText('한글 \u{10FF7F} 😀')).toBe('한글 \u{10FF7F} 😀');
  });
});
