import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fill, pageLang, resetPageLang, systemLang, t } from './lang';

beforeEach(() => {
  localStorage.clear();
  resetPageLang();
  vi.unstubAllGlobals();
});

describe('languages', () => {
  it.each([['ko-KR', 'ko'], ['KO', 'ko'], ['en-US', 'en'], ['ja', 'en'], ['', 'en'], [undefined, 'en']])(
    'web view language %s → %s', (lang, expected) => expect(systemLang(lang)).toBe(expected));

  it.each([
    ['{"lang":"en"}', 'ko-KR', 'en'],
    ['{"lang":"ja"}', 'ko-KR', 'ko'],
    ['{broken', 'en-US', 'en'],
    [null, 'ko-KR', 'ko'],
  ])('stored %s with browser %s → %s', (stored, browser, expected) => {
    if (stored !== null) localStorage.setItem('vq-settings', stored);
    vi.stubGlobal('navigator', { language: browser });
    expect(pageLang()).toBe(expected);
  });

  it('keeps the decided language for the life of the page', () => {
    localStorage.setItem('vq-settings', '{"lang":"en"}');
    expect(t('가', 'A')).toBe('A');
    localStorage.setItem('vq-settings', '{"lang":"ko"}');
    expect(t('가', 'A')).toBe('A');
  });

  it.each<[Record<string, unknown> | undefined, string]>([
    [{ n: 3 }, 'Imported 3 items'],
    [{ m: 3 }, 'Imported {n} items'],
    [undefined, 'Imported {n} items'],
    [{ n: true }, 'Imported true items'],
  ])('fills %j', (params, expected) => expect(fill('Imported {n} items', params)).toBe(expected));
});
