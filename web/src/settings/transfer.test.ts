import { beforeEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../i18n/lang';
import { exportSettings, importSettings } from './transfer';

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('vq-settings', JSON.stringify({ lang: 'ko' }));
  resetPageLang();
});

describe('settings export and import', () => {
  it('round-trips every vq- key and leaves others out', () => {
    localStorage.setItem('vq-tabs-0', '[{"cwd":"/a","lock":"tab"}]');
    localStorage.setItem('vq-win-state', '{"x":1,"y":2,"w":3,"h":4,"max":false}');
    localStorage.setItem('other', 'x');
    const text = exportSettings(localStorage, new Date('2026-01-02T03:04:05Z'));
    const file = JSON.parse(text);
    expect(file).toMatchObject({ app: 'brindlemoss', version: 1, exportedAt: '2026-01-02T03:04:05.000Z' });
    expect(Object.keys(file.data).sort()).toEqual(['vq-settings', 'vq-tabs-0', 'vq-win-state']);
    expect(text).toContain('\n  "app"');
    localStorage.clear();
    expect(importSettings(text)).toEqual({ ok: true, count: 3 });
    expect(localStorage.getItem('vq-tabs-0')).toBe('[{"cwd":"/a","lock":"tab"}]');
    expect(localStorage.getItem('other')).toBeNull();
  });

  it.each([
    ['another program', '{"app":"other","data":{"vq-a":"1"}}', 'brindlemoss 설정 파일이 아닙니다'],
    ['no data object', '{"app":"brindlemoss","data":[]}', 'brindlemoss 설정 파일이 아닙니다'],
    ['not JSON', 'nope', 'brindlemoss 설정 파일이 아닙니다'],
    ['nothing usable', '{"app":"brindlemoss","data":{"other":"x","vq-n":5}}', '가져올 항목이 없습니다'],
  ])('refuses %s', (_n, text, message) => {
    const r = importSettings(text);
    expect(r.ok).toBe(false);
    expect(r.ok ? '' : r.error).toBe(message);
  });

  it('keeps keys the file does not name', () => {
    localStorage.setItem('vq-keep', 'k');
    importSettings('{"app":"brindlemoss","data":{"vq-new":"n"}}');
    expect(localStorage.getItem('vq-keep')).toBe('k');
    expect(localStorage.getItem('vq-new')).toBe('n');
  });
});
