// The update dialog: what is offered, the changelog in the page's language,
// the download's progress and the buttons of each phase. Closing it leaves a
// download running.
import { useRef, useSyncExternalStore } from 'react';
import { t } from '../../i18n/lang';
import { useDismiss } from '../ops/ui/dismiss';
import { lazyView } from '../../app/lazyView';
import type { UpdateFlow, UpdateState } from './updateFlow';
import './update.css';

const MB = 1048576;
const mb = (bytes: number) => (bytes / MB).toFixed(1);

/** "3.2 / 10.0 MB", or "3.2 MB" without a known total. */
// The Markdown renderer (and its sanitiser) loads when a changelog is first shown.
const MarkdownHtml = lazyView(async () => ({ default: (await import('../../viewers/MarkdownHtml')).MarkdownHtml }));

export function progressText(received: number, total?: number): string {
  return total ? `${mb(received)} / ${mb(total)} MB` : `${mb(received)} MB`;
}

function message(u: UpdateState, current: string | null): string {
  const v = u.version;
  switch (u.phase) {
    case 'downloading':
      return t('v{v} 내려받는 중…', 'Downloading v{v}…', { v });
    case 'ready':
      return t('v{v} 내려받기 완료 — 재시작하면 설치됩니다.', 'v{v} downloaded — restart to install.', { v });
    case 'error':
      return u.error || t('업데이트에 실패했습니다.', 'Update failed.');
    default:
      return t('brindlemoss v{v} 이 나왔습니다. (현재 v{c})', 'brindlemoss v{v} is available. (current: v{c})', {
        v,
        c: current ?? '?',
      });
  }
}

function Progress({ u }: { u: UpdateState }) {
  const percent = u.total ? Math.min(100, (u.received / u.total) * 100) : null;
  return (
    <div className="update-progress">
      <div className={`update-bar${percent === null ? ' indeterminate' : ''}`}>
        <div className="update-bar-fill" style={percent === null ? undefined : { width: `${percent}%` }} />
      </div>
      <span className="update-sizes">{progressText(u.received, u.total)}</span>
    </div>
  );
}

function Buttons({ u, flow }: { u: UpdateState; flow: UpdateFlow }) {
  const notes = u.notes && u.phase !== 'downloading' ? u.notes : null;
  return (
    <div className="dialog-buttons">
      {notes && (
        <button onClick={() => void flow.openNotes()}>
          {u.changelog ? t('웹에서 보기', 'View on web') : t('새 소식 보기', "What's new")}
        </button>
      )}
      <button onClick={flow.closeDialog}>
        {u.phase === 'downloading' ? t('백그라운드에서 계속', 'Continue in background') : t('나중에', 'Later')}
      </button>
      {u.phase === 'available' && <button className="primary" onClick={() => void flow.download()}>{t('내려받기', 'Download')}</button>}
      {u.phase === 'ready' && <button className="primary" onClick={() => void flow.restart()}>{t('지금 재시작', 'Restart now')}</button>}
      {u.phase === 'error' && <button className="primary" onClick={() => void flow.download()}>{t('다시 시도', 'Retry')}</button>}
    </div>
  );
}

export function UpdateDialog({ flow }: { flow: UpdateFlow }) {
  const { update: u, dialog, current } = useSyncExternalStore(flow.subscribe, flow.view);
  if (!u || !dialog) return null;
  return <Shown u={u} current={current} flow={flow} />;
}

function Shown({ u, current, flow }: { u: UpdateState; current: string | null; flow: UpdateFlow }) {
  const box = useRef<HTMLDivElement>(null);
  useDismiss(box, flow.closeDialog);
  const log = u.changelog;
  return (
    <div className="dialog-backdrop">
      <div ref={box} className={`dialog${log ? ' update-dlg' : ''}`} role="dialog" aria-modal="true">
        <h3>{u.phase === 'ready' ? t('업데이트 준비 완료', 'Update ready') : t('새 버전이 나왔어요', 'Update available')}</h3>
        <p className="dialog-msg update-msg">{message(u, current)}</p>
        {log && (
          <div className="update-log">
            <div className="update-log-title">{`v${u.version}${log.title ? ` · ${log.title}` : ''}`}</div>
            {log.summary && <p className="update-log-summary">{log.summary}</p>}
            {log.body && <ChangelogBody text={log.body} />}
          </div>
        )}
        {u.phase === 'downloading' && <Progress u={u} />}
        <Buttons u={u} flow={flow} />
      </div>
    </div>
  );
}

/** The changelog's body, drawn as Markdown (sanitised by the renderer). */
function ChangelogBody({ text }: { text: string }) {
  return <MarkdownHtml text={text} className="update-log-body" testId="update-log-body" />;
}
