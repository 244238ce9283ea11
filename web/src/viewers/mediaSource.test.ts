import { describe, expect, it } from 'vitest';
import { resetPageLang } from '../i18n/lang';
import { mediaErrorReason } from './mediaSource';

describe('why a player stopped', () => {
  it.each([
    [{ code: 4, message: '' }, 'This format or codec is not supported'],
    [{ code: 3, message: 'no decoder for video/x-h265' }, 'Its content could not be decoded (damaged, or a codec not supported) (no decoder for video/x-h265)'],
    [{ code: 2 }, 'The file could not be read'],
    [{ code: 1 }, 'Playback was stopped'],
    [{ code: 9, message: 'odd' }, 'Unknown error (odd)'],
    [null, 'Unknown error'],
  ])('%j reads "%s"', (error, text) => {
    localStorage.setItem('vq-settings', '{"lang":"en"}');
    resetPageLang();
    expect(mediaErrorReason(error)).toBe(text);
  });
});
