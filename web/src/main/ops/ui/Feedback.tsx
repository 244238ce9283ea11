// Toasts and the job strip.
import { shownText } from '../../../api/format';
import { t } from '../../../i18n/lang';
import type { Toast } from '../../services/toasts';
import { type JobChip, chipCount, chipFraction, chipHead } from '../jobs/jobs';

export function Toasts({ toasts, press }: { toasts: readonly Toast[]; press(t: Toast): void }) {
  return (
    <div className="toasts" role="status" aria-live="polite" aria-atomic="false">
      {toasts.map((x) => (
        <div key={x.id} className={`toast ${x.type}`} role={x.type === 'error' ? 'alert' : undefined}>
          <span className="toast-msg">{shownText(x.message)}</span>
          {x.action && <button onClick={() => press(x)}>{x.action.label}</button>}
        </div>
      ))}
    </div>
  );
}

export function JobStrip({ jobs, cancel }: { jobs: readonly JobChip[]; cancel(id: string): void }) {
  if (jobs.length === 0) return null;
  return (
    <div className="jobs">
      {jobs.map((c) => (
        <div key={c.id} className={`job-chip ${c.status}`} data-job={c.id}>
          <div className="job-head">
            {chipHead(c)} · {shownText(c.label)}
          </div>
          {c.status === 'running' && (
            <>
              <button className="job-cancel" title={t('작업 취소', 'Cancel job')} aria-label={t('작업 취소', 'Cancel job')} onClick={() => cancel(c.id)}>
                ✕
              </button>
              <div className="job-bar">
                <div className="job-fill" style={{ width: `${chipFraction(c) * 100}%` }} />
              </div>
              <div className="job-count">{chipCount(c)}</div>
            </>
          )}
        </div>
      ))}
    </div>
  );
}
