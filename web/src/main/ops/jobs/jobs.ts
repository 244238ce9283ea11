// The job strip: one chip per background job, fed by `fileop-progress`.
import type { FileOpProgress } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { Store } from '../../services/store';
import { errorCode, errorText } from '../../services/toasts';

export type JobOp = FileOpProgress['op'];
export type JobStatus = 'running' | 'done' | 'cancelled' | 'error';

export interface JobChip {
  id: string;
  op: JobOp;
  label: string;
  current: string;
  done: number;
  total: number;
  status: JobStatus;
}

/** A job the user cancelled fails with the code CANCELLED, whatever its text (which may quote a path). */
export const isCancellation = (e: unknown): boolean => errorCode(e) === 'CANCELLED';

export interface Timers {
  setTimeout(f: () => void, ms: number): unknown;
}

export type Jobs = ReturnType<typeof createJobs>;

export function createJobs(store: Store<JobChip[]>, timers: Timers = globalThis) {
  const update = (id: string, f: (c: JobChip) => JobChip) =>
    store.set((list) => (list.some((c) => c.id === id) ? list.map((c) => (c.id === id ? f(c) : c)) : list));

  return {
    start(id: string, op: JobOp, label: string) {
      store.set((list) => [...list, { id, op, label, current: '', done: 0, total: 0, status: 'running' }]);
    },
    progress(p: FileOpProgress) {
      update(p.jobId, (c) => ({ ...c, current: p.current, done: p.done, total: p.total }));
    },
    finish(id: string, status: Exclude<JobStatus, 'running'>) {
      update(id, (c) => ({ ...c, status }));
      timers.setTimeout(() => store.set((list) => list.filter((c) => c.id !== id)), status === 'done' ? 2500 : 4000);
    },
    /** Ends a chip by how its work failed. */
    fail(id: string, e: unknown) {
      this.finish(id, isCancellation(e) ? 'cancelled' : 'error');
    },
  };
}

const RUNNING_HEADS: Record<JobOp, readonly [string, string]> = {
  copy: ['복사 중', 'Copying'],
  move: ['이동 중', 'Moving'],
  convert: ['변환 중', 'Converting'],
  ffmpeg: ['내려받는 중', 'Downloading'],
  extract: ['압축 푸는 중', 'Extracting'],
  pack: ['압축 중', 'Archiving'],
};

export function chipHead(c: JobChip): string {
  switch (c.status) {
    case 'running':
      return t(...RUNNING_HEADS[c.op]);
    case 'done':
      return t('✓ 완료', '✓ Done');
    case 'cancelled':
      return t('취소됨', 'Cancelled');
    default:
      return t('⚠ 오류', '⚠ Error');
  }
}

/** Fraction for the bar; 0 while the total is not known. */
export const chipFraction = (c: JobChip): number => (c.total > 0 ? Math.min(1, c.done / c.total) : 0);

export const chipCount = (c: JobChip): string => `${c.current ? `${c.current} — ` : ''}${c.done} / ${c.total}`;

export interface JobRunDeps {
  jobs: Jobs;
  newJobId(): string;
  toast(message: string, type: 'info' | 'ok' | 'error'): void;
  refreshBoth(): void;
}

/** Runs one background job for a flow: its chip, its count, and the report. */
export async function runJob(d: JobRunDeps, op: JobOp, verb: string, label: string, work: (jobId: string) => Promise<number>) {
  const id = d.newJobId();
  d.jobs.start(id, op, label);
  try {
    const n = await work(id);
    d.jobs.finish(id, 'done');
    d.toast(t('{n}개 {verb} 완료', '{verb} {n} done', { n, verb }), 'ok');
  } catch (e) {
    d.jobs.fail(id, e);
    if (isCancellation(e)) d.toast(t('{verb} 취소됨', '{verb} cancelled', { verb }), 'info');
    else d.toast(errorText(e), 'error');
  }
  d.refreshBoth();
}
