import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DownloadEvent, UpdateInfo } from '../../api/desktop';
import { resetPageLang } from '../../i18n/lang';
import { progressText } from './UpdateDialog';
import { CHECK_EVERY_MS, FIRST_CHECK_MS, type UpdateDeps, changelogOf, createUpdateFlow } from './updateFlow';

const offer: UpdateInfo = {
  version: '0.190.0',
  currentVersion: '0.186.0',
  body: 'https://example.invalid/notes',
  rawJson: { changelog: { ko: { title: ' 한 ', summary: '요약', body: '' }, en: { title: 'One', summary: '', body: '- a' } } },
};

function deps(over: Partial<UpdateDeps> = {}) {
  const toasts: [string, string, boolean][] = [];
  const d: UpdateDeps = {
    check: vi.fn(async () => offer),
    download: vi.fn(async (on: (e: DownloadEvent) => void) => {
      on({ event: 'Started', data: { contentLength: 300 } });
      on({ event: 'Progress', data: { chunkLength: 100 } });
      on({ event: 'Progress', data: { chunkLength: 200 } });
      on({ event: 'Finished' });
    }),
    install: vi.fn(async () => null),
    restart: vi.fn(async () => null),
    version: async () => '0.186.0',
    open: vi.fn(async () => null),
    toast: (m, type, action) => void toasts.push([m, type, !!action]),
    lang: () => 'en',
    ...over,
  };
  return { d, toasts };
}

afterEach(() => {
  vi.useRealTimers();
  resetPageLang();
});

describe('changelogOf', () => {
  it.each([
    ['en', { title: 'One', summary: '', body: '- a' }],
    ['ko', { title: '한', summary: '요약', body: '' }],
  ] as const)('picks the %s entry, trimmed', (lang, log) => expect(changelogOf(offer.rawJson, lang)).toEqual(log));
  it('falls back to Korean, then English, and drops an empty one', () => {
    expect(changelogOf({ changelog: { en: { summary: 's' } } }, 'ko')?.summary).toBe('s');
    expect(changelogOf({ changelog: { ko: { title: 'only a title' } } }, 'ko')).toBeUndefined();
    expect(changelogOf({}, 'en')).toBeUndefined();
  });
});

describe('update flow', () => {
  it('a silent check shows a notice; a manual one opens the dialog', async () => {
    const silent = deps();
    const flow = createUpdateFlow(silent.d);
    await flow.check(false);
    expect(flow.view().update).toMatchObject({ phase: 'available', version: '0.190.0', notes: offer.body });
    expect(flow.view().update?.changelog?.title).toBe('One');
    expect(flow.view().dialog).toBe(false);
    expect(silent.toasts).toEqual([['brindlemoss v0.190.0 is available', 'info', true]]);
    await flow.check(true);
    expect(flow.view().dialog).toBe(true);
    expect(silent.d.check).toHaveBeenCalledTimes(1);
  });

  it.each([
    [null, true, [["You're up to date", 'ok', false]]],
    [null, false, []],
    ['offline', true, [['Update check failed: offline', 'error', false]]],
    ['offline', false, []],
  ] as const)('nothing offered (error %s, manual %s) says so only when asked', async (error, manual, said) => {
    const { d, toasts } = deps({ check: async () => (error ? Promise.reject(error) : null) });
    const flow = createUpdateFlow(d);
    await flow.check(manual);
    expect(flow.view().update).toBeNull();
    expect(toasts).toEqual(said);
  });

  it('downloads with progress, then installs and restarts', async () => {
    const { d, toasts } = deps();
    const flow = createUpdateFlow(d);
    await flow.check(true);
    const seen: number[] = [];
    flow.subscribe(() => seen.push(flow.view().update?.received ?? -1));
    await flow.download();
    expect(flow.view().update).toMatchObject({ phase: 'ready', received: 300, total: 300 });
    expect(seen).toContain(100);
    expect(toasts.at(-1)).toEqual(['Update ready — restart to install', 'ok', true]);
    await flow.restart();
    expect(d.install).toHaveBeenCalled();
    expect(d.restart).toHaveBeenCalled();
  });

  it('a failed download shows its error and may be retried; a failed install is a toast', async () => {
    const { d, toasts } = deps({ download: async () => Promise.reject('서명이 패키지와 맞지 않습니다'), install: async () => Promise.reject('disk full') });
    const flow = createUpdateFlow(d);
    await flow.check(true);
    await flow.download();
    expect(flow.view().update).toMatchObject({ phase: 'error', error: 'The signature does not match the package' });
    await flow.restart();
    expect(toasts.at(-1)).toEqual(['disk full', 'error', false]);
    expect(d.restart).not.toHaveBeenCalled();
  });

  it('checks silently 30 s after start and then every 24 hours', async () => {
    vi.useFakeTimers();
    const { d } = deps({ check: vi.fn(async () => null) });
    const stop = createUpdateFlow(d).startSilentChecks();
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1);
    expect(d.check).toHaveBeenCalledTimes(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(d.check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    expect(d.check).toHaveBeenCalledTimes(2);
    stop();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
    expect(d.check).toHaveBeenCalledTimes(2);
  });

  it('writes sizes in MB with one decimal', () => {
    expect(progressText(1572864, 10485760)).toBe('1.5 / 10.0 MB');
    expect(progressText(1572864)).toBe('1.5 MB');
  });
});
