// The activity log as a sidebar section: newest first, details per entry,
// undo or redo per entry, and clearing.
import { useState } from 'react';
import { t } from '../../../i18n/lang';
import { type Activity, type ActivityEntry, KIND_LABELS, detailLines } from '../jobs/activity';

const clock = (ms: number) => {
  const d = new Date(ms);
  return [d.getHours(), d.getMinutes(), d.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
};

function Entry({ e, log }: { e: ActivityEntry; log: Activity }) {
  const [open, setOpen] = useState(false);
  const undone = e.state === 'undone';
  const undoLabel = undone ? t('다시 실행', 'Redo') : t('실행 취소', 'Undo');
  return (
    <li className={`act-entry${undone ? ' undone' : ''}`}>
      <span className="act-kind">{t(...KIND_LABELS[e.action.kind])}</span>
      <button
        className="act-label"
        title={open ? t('세부 정보 숨기기', 'Hide details') : t('세부 정보 보기', 'Show details')}
        onClick={() => setOpen(!open)}
      >
        {open ? '▾' : '▸'} {e.action.label}
      </button>
      <span className="act-time">{clock(e.time)}</span>
      <button title={undoLabel} aria-label={undoLabel} onClick={() => void (undone ? log.redo(e.id) : log.undo(e.id))}>
        {undone ? '↷' : '↶'}
      </button>
      {open && (
        <ul className="act-details">
          {detailLines(e.action).map((l, i) => (
            <li key={i} title={l.title}>
              {l.text}
            </li>
          ))}
        </ul>
      )}
    </li>
  );
}

export function ActivityLog({ entries, log }: { entries: readonly ActivityEntry[]; log: Activity }) {
  if (entries.length === 0) return <div className="act-empty">{t('이번 세션의 작업 기록이 없습니다', 'No activity yet this session')}</div>;
  return (
    <div className="activity-log">
      <ul>
        {[...entries].reverse().map((e) => (
          <Entry key={e.id} e={e} log={log} />
        ))}
      </ul>
      <button onClick={log.clear}>{t('로그 비우기', 'Clear log')}</button>
    </div>
  );
}
