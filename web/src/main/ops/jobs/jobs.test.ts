import { describe, expect, it } from 'vitest';
import { CommandError } from '../../../shell/commandError';
import { memoryStore } from '../../services/store';
import type { Toast } from '../../services/toasts';
import { type JobChip, createJobs, isCancellation, runJob } from './jobs';
import { createToastQueue } from './toastQueue';

function manualTimers() {
  const pending: { at: number; f: () => void }[] = [];
  let clock = 0;
  return {
    setTimeout: (f: () => void, ms: number) => pending.push({ at: clock + ms, f }),
    advance(ms: number) {
      clock += ms;
      for (const p of pending.filter((x) => x.at <= clock)) {
        pending.splice(pending.indexOf(p), 1);
        p.f();
      }
    },
  };
}

describe('job chips', () => {
  it('runs, takes progress for its own id only, and leaves 2.5 s after done', () => {
    const store = memoryStore<JobChip[]>([]);
    const timers = manualTimers();
    const jobs = createJobs(store, timers);
    jobs.start('job-1', 'copy', 'Copy 2 → b');
    jobs.progress({ jobId: 'job-1', op: 'copy', current: 'x', done: 1, total: 4 });
    jobs.progress({ jobId: 'job-9', op: 'copy', current: 'y', done: 3, total: 3 });
    expect(store.value).toEqual([{ id: 'job-1', op: 'copy', label: 'Copy 2 → b', current: 'x', done: 1, total: 4, status: 'running' }]);
    jobs.finish('job-1', 'done');
    timers.advance(2499);
    expect(store.value).toHaveLength(1);
    timers.advance(1);
    expect(store.value).toHaveLength(0);
  });

  it.each([
    [new CommandError('작업이 취소되었습니다', 'CANCELLED'), 'cancelled'],
    [new CommandError('복사 취소됨', 'CANCELLED'), 'cancelled'],
    [new CommandError('/d/취소 목록.txt: No space left on device (os error 28)'), 'error'],
    ['No space left on device (os error 28)', 'error'],
  ])('a failure "%s" ends %s and leaves after 4 s', (text, status) => {
    const store = memoryStore<JobChip[]>([]);
    const timers = manualTimers();
    const jobs = createJobs(store, timers);
    jobs.start('j', 'move', 'm');
    jobs.fail('j', text);
    expect(store.value[0].status).toBe(status);
    timers.advance(3999);
    expect(store.value).toHaveLength(1);
    timers.advance(1);
    expect(store.value).toHaveLength(0);
  });

  it.each<[string, unknown, boolean]>([
    ['the code', new CommandError('작업이 취소되었습니다', 'CANCELLED'), true],
    ['the code under any text', new CommandError('Cancelled', 'CANCELLED'), true],
    ['a text with 취소 but no code', new CommandError('/d/취소 목록.txt: 권한 없음'), false],
    ['a bare string', '작업이 취소되었습니다', false],
  ])('cancellation is told by %s', (_, e, want) => expect(isCancellation(e)).toBe(want));
});

describe('toasts', () => {
  it('leave after 4.5 s, or 12 s with an action; pressing the action removes it at once', () => {
    const store = memoryStore<Toast[]>([]);
    const timers = manualTimers();
    const q = createToastQueue(store, timers);
    let ran = 0;
    q.show('plain');
    q.show('with action', 'error', { label: 'Retry', run: () => ran++ });
    q.show('other', 'error', { label: 'Retry', run: () => ran++ });
    timers.advance(4500);
    expect(store.value.map((x) => x.message)).toEqual(['with action', 'other']);
    q.press(store.value[1]);
    expect([store.value.map((x) => x.message), ran]).toEqual([['with action'], 1]);
    timers.advance(7500);
    expect(store.value).toEqual([]);
  });
});

describe('generic job runner', () => {
  it.each([
    ['a count', () => Promise.resolve(3), 'done', ['Upload 3 done', 'ok']],
    ['a cancellation', () => Promise.reject(new CommandError('작업이 취소되었습니다', 'CANCELLED')), 'cancelled', ['Upload cancelled', 'info']],
    ['a failure', () => Promise.reject('disk full'), 'error', ['disk full', 'error']],
    // The text alone decides nothing: a path may hold the word.
    ['a failure naming 취소', () => Promise.reject(new CommandError("'/d/취소 목록.txt' 복사 실패: 권한 없음")), 'error',
      ["Copying '/d/취소 목록.txt' failed: 권한 없음", 'error']],
  ])('%s', async (_, work, status, toast) => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    const store = memoryStore<JobChip[]>([]);
    const toasts: [string, string][] = [];
    let refreshed = 0;
    const jobs = createJobs(store, { setTimeout: () => 0 });
    await runJob({ jobs, newJobId: () => 'job-1', toast: (m, ty) => toasts.push([m, ty]), refreshBoth: () => refreshed++ },
      'copy', 'Upload', 'Upload 3 → x', work);
    expect([store.value[0].status, toasts, refreshed]).toEqual([status, [toast], 1]);
  });
});
