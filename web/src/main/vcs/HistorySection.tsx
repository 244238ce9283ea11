// The history part of a repository's panel: the graph of save points (or
// the server's revisions for SVN) with its loading and failure notes, and
// the strip that confirms going back to a point or branching from it.
import { t } from '../../i18n/lang';
import { HistoryGraph } from './HistoryGraph';
import { Paragraphs } from './sections';
import type { GitCommit } from './vcsModel';

export type Confirm = { kind: 'restore' | 'branch'; commit: GitCommit };

export interface HistoryProps {
  vcs: 'git' | 'svn';
  history: GitCommit[] | null;
  error: string | null;
  loading: boolean;
  unpushed: ReadonlySet<string>;
  pending: number;
  confirm: Confirm | null;
  branchName: string;
  setBranchName(name: string): void;
  closeConfirm(): void;
  restore(c: GitCommit): void;
  branch(c: GitCommit, name: string): void;
  retry(): void;
  onMenu(c: GitCommit, x: number, y: number): void;
}

export function History(h: HistoryProps) {
  const git = h.vcs === 'git';
  if (!h.history || h.history.length === 0) {
    if (git) return null;
    if (!h.history || (h.loading && !h.error)) return <div className="vcs-section vcs-muted">{t('서버 기록을 받는 중…', 'Getting server history…')}</div>;
    if (h.error) {
      return (
        <div className="vcs-section vcs-muted">
          {t('서버 기록을 못 받았어요: ', "Couldn't get server history: ")}
          <Paragraphs text={h.error} details />
          <button className="vcs-btn" onClick={h.retry}>↻ {t('다시 받기', 'Retry')}</button>
        </div>
      );
    }
    return <div className="vcs-section vcs-muted">{t('서버에 아직 기록이 없어요.', 'No history on the server yet.')}</div>;
  }
  return (
    <div className="vcs-section vcs-history">
      <div className="vcs-section-head">
        {git ? t('저장 기록', 'Save history') : t('서버 기록', 'Server history')}
        {!git && h.loading && <small className="vcs-caption">{t('새 기록 확인 중…', 'Checking for new history…')}</small>}
        {!git && !h.loading && h.error && (
          <small className="vcs-caption" title={h.error}>
            {t('새 기록을 못 받아 전에 받은 기록을 보여 줘요', "Couldn't refresh — showing the history from last time")}
            <button className="vcs-link" onClick={h.retry}>↻ {t('다시 받기', 'Retry')}</button>
          </small>
        )}
        <small className="vcs-caption">{t('우클릭 = 이 시점으로 되돌리기', 'Right-click = go back to that point')}</small>
      </div>
      {h.confirm && <ConfirmStrip {...h} confirm={h.confirm} />}
      <HistoryGraph commits={h.history} unpushed={h.unpushed} pending={h.pending} onMenu={h.onMenu} />
    </div>
  );
}

function ConfirmStrip(h: HistoryProps & { confirm: Confirm }) {
  const { kind, commit } = h.confirm;
  const git = h.vcs === 'git';
  const subject = `"${commit.subject}"`;
  if (kind === 'restore') {
    const text = git
      ? t('{s} 시점으로 되돌릴까요? 기록은 지우지 않고, 파일을 그 시점 모습으로 맞춘 저장 지점을 새로 만들어요. 다시 원래대로 하려면 되돌리기 바로 전 저장 지점으로 또 되돌리면 돼요.',
        'Go back to {s}? Nothing is erased: a new save point is made with the files as they were then. To undo, go back to the save point just before it.', { s: subject })
      : t("{r} 시점으로 되돌릴까요? 되돌린 내용이 '바뀐 파일'에 올라오고, '서버에 올리기'를 눌러야 서버에 반영돼요. 올리기 전에는 파일마다 ↶ 로 취소할 수 있어요.",
        "Go back to {r}? The reverted files show up as changed files; they reach the server only when you press 'Upload'.", { r: commit.hash });
    return (
      <div className="vcs-confirm">
        <span>{text}</span>
        <button className="vcs-btn primary" onClick={() => h.restore(commit)}>{t('되돌리기', 'Go back')}</button>
        <button className="vcs-btn" onClick={h.closeConfirm}>{t('아니요', 'No')}</button>
      </div>
    );
  }
  const name = h.branchName.trim();
  return (
    <div className="vcs-confirm">
      <span>
        {t('{s} 시점에서 새 갈래를 만들어 옮겨 가요. 지금 갈래는 그대로 남아요.',
          'Make a new branch at {s} and switch to it. The current branch stays as it is.', { s: subject })}
      </span>
      <input
        autoFocus
        value={h.branchName}
        placeholder={t('갈래 이름', 'Branch name')}
        onChange={(e) => h.setBranchName(e.target.value)}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === 'Enter' && name !== '') h.branch(commit, h.branchName);
          else if (e.key === 'Escape') {
            e.preventDefault();
            h.closeConfirm();
          }
        }}
      />
      <button className="vcs-btn primary" disabled={name === ''} onClick={() => h.branch(commit, h.branchName)}>{t('만들기', 'Create')}</button>
      <button className="vcs-btn" onClick={h.closeConfirm}>{t('취소', 'Cancel')}</button>
    </div>
  );
}
