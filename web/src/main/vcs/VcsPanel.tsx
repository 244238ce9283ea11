// The version-control panel of one repository: what changed, what is saved
// but not uploaded, what waits on the server, conflicts with a choice of
// side, the history graph, and the everyday operations. After every
// operation the window hears `vq-vcs-changed` so panels re-read their status.
import { shownBackendText } from '../../i18n/backendText';
import { useEffect, useMemo, useRef, useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import { VCS_CHANGED_EVENT } from '../panel/vcsStatus';
import { useServices } from '../services/context';
import { errorText } from '../services/toasts';
import { HistoryGraph } from './HistoryGraph';
import {
  type GitCommit, type VcsChange, type VcsOverview, asCommits, asOverview, cacheHistory, cachedHistory, carriesHead,
  codeLabel, commitFiles, commitMessage, headline, isConflict, paragraphs, repick, splitPath, suggestMessage, wantsIdentity,
} from './vcsModel';
import './vcs.css';

const HISTORY_LIMIT = 80;

export interface VcsPanelProps {
  /** The repository's root folder. */
  root: string;
  /** A `git_graph` request for the root that the host already started; the panel starts one otherwise. */
  pendingGraph?: Promise<unknown> | null;
}

type Result = { ok: boolean; text: string };
type Confirm = { kind: 'restore' | 'branch'; commit: GitCommit };

/** Answers made for another repository never reach a panel: each repository gets a fresh one. */
export function VcsPanel(p: VcsPanelProps) {
  return <RepositoryPanel key={p.root} {...p} />;
}

function Caption({ text }: { text: string }) {
  return <small className="vcs-caption">{text}</small>;
}

/** A text's first paragraph, with "Details" unfolding the rest when there is more. */
function Paragraphs({ text, details }: { text: string; details: boolean }) {
  const [open, setOpen] = useState(false);
  const { first, rest } = paragraphs(text);
  return (
    <>
      <span className="vcs-para">{first}</span>
      {details && rest !== '' && (
        <>
          <button className="vcs-link" onClick={() => setOpen(!open)}>{t('자세히', 'Details')}</button>
          {open && <pre className="vcs-details">{rest}</pre>}
        </>
      )}
    </>
  );
}

function RepositoryPanel({ root, pendingGraph }: VcsPanelProps) {
  const services = useServices();
  const [overview, setOverview] = useState<VcsOverview | null>(null);
  const [overviewError, setOverviewError] = useState<string | null>(null);
  const [history, setHistory] = useState<GitCommit[] | null>(() => cachedHistory(root));
  const [historyError, setHistoryError] = useState<string | null>(null);
  const [historyLoading, setHistoryLoading] = useState(true);
  const [checking, setChecking] = useState(false);
  const [picked, setPicked] = useState<Set<string>>(() => new Set());
  const [message, setMessage] = useState('');
  const [running, setRunning] = useState<string | null>(null);
  const [result, setResult] = useState<Result | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const [identity, setIdentity] = useState({ shown: false, name: '', email: '' });
  const [confirm, setConfirm] = useState<Confirm | null>(null);
  const [branchName, setBranchName] = useState('');

  const alive = useRef(true);
  const sequence = useRef(0);
  const knownPaths = useRef<Set<string>>(new Set());
  const retry = useRef<(() => void) | null>(null);
  const current = useRef(overview);
  current.current = overview;

  // ---- loading --------------------------------------------------------------------------

  const loadOverview = (fetch: boolean): Promise<void> => {
    const n = ++sequence.current;
    return api.vcsOverview(root, fetch).then(
      (raw) => {
        if (!alive.current || n !== sequence.current) return;
        const o = asOverview(raw);
        setOverview(o);
        setOverviewError(null);
        const known = knownPaths.current;
        setPicked((old) => repick(old, known, o.changes));
        knownPaths.current = new Set(o.changes.map((c) => c.path));
      },
      (e) => {
        if (alive.current && n === sequence.current) setOverviewError(errorText(e));
      },
    );
  };

  const check = () => {
    setChecking(true);
    void loadOverview(true).finally(() => alive.current && setChecking(false));
  };

  const takeHistory = (request: Promise<unknown>) => {
    setHistoryLoading(true);
    request.then(
      (raw) => {
        if (!alive.current) return;
        const commits = asCommits(raw);
        setHistory(commits);
        setHistoryError(null);
        cacheHistory(root, commits);
      },
      (e) => {
        if (!alive.current) return;
        setHistory((h) => h ?? []);
        setHistoryError(errorText(e));
      },
    ).finally(() => alive.current && setHistoryLoading(false));
  };
  const reloadHistory = () => takeHistory(api.gitGraph(root, HISTORY_LIMIT));

  useEffect(() => {
    alive.current = true;
    void loadOverview(false).then(() => alive.current && check());
    takeHistory(pendingGraph ?? api.gitGraph(root, HISTORY_LIMIT));
    return () => {
      alive.current = false;
    };
  }, []);

  // ---- operations ---------------------------------------------------------------------------

  const operate = (kind: string, call: () => Promise<unknown>, after?: () => void) => {
    setRunning(kind);
    setResult(null);
    setIdentity((f) => ({ ...f, shown: false }));
    call().then(
      (text) => {
        if (!alive.current) return;
        setResult({ ok: true, text: typeof text === 'string' ? shownBackendText(text) : '' });
        after?.();
      },
      (e) => {
        if (!alive.current) return;
        const text = errorText(e);
        setResult({ ok: false, text });
        if (wantsIdentity(text)) setIdentity((f) => ({ ...f, shown: true }));
      },
    ).finally(() => {
      if (!alive.current) return;
      setRunning(null);
      void loadOverview(kind === 'push' || kind === 'pull');
      reloadHistory();
      window.dispatchEvent(new CustomEvent(VCS_CHANGED_EVENT, { detail: { root: current.current?.root ?? root } }));
    });
  };

  const o = overview;
  const conflicts = o ? o.changes.filter(isConflict) : [];
  const changes = o ? o.changes.filter((c) => !isConflict(c)) : [];
  const pickedChanges = changes.filter((c) => picked.has(c.path));
  const suggestion = suggestMessage(pickedChanges);

  const save = () => {
    retry.current = null;
    const files = commitFiles(pickedChanges);
    const text = commitMessage(message, suggestion);
    operate('commit', () => api.vcsCommit(root, files, text), () => setMessage(''));
  };

  const restore = (c: GitCommit) => {
    const again = () => operate('restore', () => api.vcsRestoreTo(root, c.hash));
    retry.current = again;
    again();
  };

  const saveIdentity = () => {
    const { name, email } = identity;
    setIdentity((f) => ({ ...f, shown: false }));
    api.vcsSetIdentity(root, name.trim(), email.trim()).then(
      () => alive.current && (retry.current ?? save)(),
      (e) => alive.current && setResult({ ok: false, text: errorText(e) }),
    );
  };

  const historyMenu = (c: GitCommit, x: number, y: number) => {
    const busy = running !== null;
    const git = o?.vcs !== 'svn';
    services.requestContextMenu(x, y, [
      carriesHead(c)
        ? { label: t('지금 이 시점이에요', 'You are at this point'), disabled: true }
        : { label: t('↶ 이 시점으로 되돌리기…', '↶ Go back to this point…'), disabled: busy, run: () => setConfirm({ kind: 'restore', commit: c }) },
      ...(git
        ? [{
            label: t('⎇ 이 시점으로 새 갈래 만들기…', '⎇ New branch from this point…'),
            disabled: busy,
            run: () => {
              setBranchName(`restore-${c.hash.slice(0, 7)}`);
              setConfirm({ kind: 'branch', commit: c });
            },
          }]
        : []),
      {
        sep: true,
        label: git ? t('저장 지점 번호 복사', 'Copy commit hash') : t('리비전 번호 복사', 'Copy revision number'),
        run: () => void navigator.clipboard?.writeText(c.hash).catch(() => undefined),
      },
    ]);
  };

  const unpushed = useMemo(() => new Set(o?.unpushed ?? []), [o]);

  // ---- the panel -------------------------------------------------------------------------------

  if (!o) {
    return <div className="vcs-panel vcs-empty">{overviewError ?? t('상태를 읽는 중…', 'Reading status…')}</div>;
  }

  const git = o.vcs === 'git';
  const busy = running !== null;
  const noClient = o.vcs === 'svn' && !o.tool;
  const head = headline(o, checking);
  const label = (kind: string, idle: string) => (running === kind ? t('하는 중…', 'Working…') : idle);
  const canPush = o.hasRemote && o.ahead > 0 && o.behind === 0 && conflicts.length === 0;
  const canPull = o.hasRemote && !noClient && conflicts.length === 0 && (!git || o.hasUpstream);
  const allPicked = changes.length > 0 && pickedChanges.length === changes.length;
  const somePicked = pickedChanges.length > 0 && !allPicked;
  const canSave = git
    ? pickedChanges.length > 0 && conflicts.length === 0
    : pickedChanges.length > 0 && !noClient && o.behind <= 0;

  const serverCaption = !o.hasRemote
    ? t('연결된 서버 없음', 'No server connected')
    : checking && !o.remoteChecked
      ? t('확인 중…', 'Checking…')
      : o.remoteError
        ? t('확인 못 함', "Couldn't check")
        : o.remoteChecked && o.behind > 0
          ? t('받을 새 저장 지점', 'New save points to get')
          : t('최신', 'Up to date');

  const pick = (path: string, on: boolean) =>
    setPicked((s) => {
      const next = new Set(s);
      if (on) next.add(path);
      else next.delete(path);
      return next;
    });

  return (
    <div className="vcs-panel" data-vcs={o.vcs}>
      <div className="vcs-head">
        <span className={`vcs-branch${o.changes.length > 0 ? ' dirty' : ''}`} title={o.root}>⎇ {o.branch}</span>
        <span className="vcs-kind">{git ? 'Git' : 'SVN'}</span>
        <button className="vcs-btn" data-op="refresh" disabled={busy || checking} onClick={check}>
          ↻ {t('다시 확인', 'Refresh')}
        </button>
      </div>

      <div className={`vcs-headline ${head.style}`}>{head.text}</div>

      <div className="vcs-flow">
        <div className="vcs-step">
          <b>{t('내 폴더', 'My folder')}</b>
          <span className="vcs-count">{o.changes.length}</span>
          <Caption text={t('바뀐 파일', 'changed files')} />
        </div>
        {git && (
          <>
            <span className="vcs-arrow">→</span>
            <div className="vcs-step">
              <b>{t('내 저장 지점', 'My save points')}</b>
              <span className="vcs-count">{o.ahead}</span>
              <Caption text={t('아직 안 올림', 'not uploaded')} />
              <button
                className={`vcs-btn${o.ahead > 0 && o.behind === 0 ? ' primary' : ''}`}
                data-op="push"
                disabled={busy || !canPush}
                title={o.behind > 0 ? t('먼저 최신으로 받아야 올릴 수 있어요', 'Get latest first') : undefined}
                onClick={() => operate('push', () => api.vcsPush(root))}
              >
                {label('push', t('서버에 올리기', 'Upload'))}
                <Caption text="push" />
              </button>
              {o.ahead > 0 && !o.operation && conflicts.length === 0 && (
                <button
                  className="vcs-btn"
                  data-op="undo"
                  disabled={busy}
                  title={t("마지막 저장 지점을 없애고 바뀐 내용은 그대로 '바뀐 파일'로 돌려놓아요", 'Removes the last save point; your changes stay as changed files')}
                  onClick={() => operate('undo', () => api.vcsUndoCommit(root))}
                >
                  {label('undo', t('↶ 방금 저장 취소', '↶ Undo last save'))}
                  <Caption text="reset --soft" />
                </button>
              )}
            </div>
          </>
        )}
        <span className="vcs-arrow">→</span>
        <div className="vcs-step">
          <b>{t('서버', 'Server')}</b>
          <span className="vcs-count">{o.remoteChecked ? o.behind : '–'}</span>
          <small className="vcs-caption" title={o.remoteError ? paragraphs(o.remoteError).first : undefined}>{serverCaption}</small>
          <button
            className={`vcs-btn${o.behind > 0 && conflicts.length === 0 ? ' primary' : ''}`}
            data-op="pull"
            disabled={busy || !canPull}
            onClick={() => operate('pull', () => api.vcsPull(root))}
          >
            {label('pull', t('↓ 최신으로 받기', '↓ Get latest'))}
            <Caption text={git ? 'pull' : 'update'} />
          </button>
        </div>
      </div>

      {result && (
        <div className={`vcs-result ${result.ok ? 'ok' : 'fail'}`}>
          {result.ok ? '✓ ' : '! '}
          <Paragraphs text={result.text} details={!result.ok} />
        </div>
      )}

      {identity.shown && (
        <div className="vcs-identity">
          <div>{t('저장 지점에 남길 이름과 메일 (이 폴더에만 저장돼요)', 'Name and email recorded on save points (this folder only)')}</div>
          <label>
            {t('이름', 'Name')}
            <input name="vcs-name" value={identity.name} onChange={(e) => setIdentity({ ...identity, name: e.target.value })} />
          </label>
          <label>
            {t('메일', 'Email')}
            <input name="vcs-email" value={identity.email} onChange={(e) => setIdentity({ ...identity, email: e.target.value })} />
          </label>
          <button
            className="vcs-btn primary"
            data-op="identity"
            disabled={busy || identity.name.trim() === '' || identity.email.trim() === ''}
            onClick={saveIdentity}
          >
            {t('넣고 다시 저장', 'Save & retry')}
          </button>
        </div>
      )}

      {noClient && (
        <div className="vcs-notice">
          {t("올리기·받기에는 svn.exe 가 필요해요 (TortoiseSVN 설치 때 '명령줄 도구'를 선택).",
            "Uploading and getting need svn.exe (choose 'command line client tools' when installing TortoiseSVN).")}
          {o.tortoise && (
            <>
              <button className="vcs-btn" onClick={() => api.vcsTortoise(root, 'commit').catch((e) => setResult({ ok: false, text: errorText(e) }))}>
                {t('TortoiseSVN 으로 올리기', 'Upload with TortoiseSVN')}
              </button>
              <button className="vcs-btn" onClick={() => api.vcsTortoise(root, 'update').catch((e) => setResult({ ok: false, text: errorText(e) }))}>
                {t('TortoiseSVN 으로 받기', 'Get with TortoiseSVN')}
              </button>
            </>
          )}
        </div>
      )}

      {(conflicts.length > 0 || (git && o.operation)) && (
        <div className="vcs-section vcs-conflicts">
          <div className="vcs-section-head">
            {t('충돌 — 같은 곳을 두 사람이 고쳤어요', 'Conflicts — two people changed the same place')}
            {git && o.operation && (
              <button className="vcs-btn" data-op="abort" disabled={busy} title={t('받기 전 상태로 돌아가요', 'Go back to before getting')}
                onClick={() => operate('abort', () => api.vcsAbort(root))}>
                {label('abort', t('받기 그만두기', 'Cancel getting'))}
              </button>
            )}
          </div>
          {conflicts.map((c) => (
            <div key={c.path} className="vcs-file">
              <ChangeName change={c} />
              {(['mine', 'theirs'] as const).map((side) => (
                <button key={side} className="vcs-btn" disabled={busy || noClient}
                  onClick={() => operate(`resolve:${c.path}`, () => api.vcsResolve(root, c.path, side))}>
                  {running === `resolve:${c.path}` ? t('하는 중…', 'Working…') : side === 'mine' ? t('내 것 쓰기', 'Keep mine') : t('서버 것 쓰기', 'Use theirs')}
                </button>
              ))}
            </div>
          ))}
        </div>
      )}

      {changes.length > 0 && (
        <div className="vcs-section vcs-changes">
          <div className="vcs-section-head">
            <label>
              <input
                type="checkbox"
                checked={allPicked}
                ref={(el) => {
                  if (el) el.indeterminate = somePicked;
                }}
                onChange={() => setPicked(allPicked ? new Set() : new Set(changes.map((c) => c.path)))}
              />
              {t('바뀐 파일 {n}', 'Changed files {n}', { n: changes.length })}
            </label>
            <small className="vcs-caption">{t('↶ = 마지막 저장 상태로 되돌리기', '↶ = back to the last saved state')}</small>
          </div>
          {changes.map((c) => (
            <div key={c.path} className={`vcs-file${picked.has(c.path) ? '' : ' unpicked'}`} data-path={c.path}>
              <input type="checkbox" checked={picked.has(c.path)} onChange={(e) => pick(c.path, e.target.checked)} />
              <ChangeName change={c} />
              {asking === c.path ? (
                <span className="vcs-ask">
                  {c.code === 'U' ? t('휴지통으로 보낼까요?', 'Move to Recycle Bin?') : t('되돌릴까요? 지금 파일은 휴지통에 남아요', 'Undo? Current file goes to the Recycle Bin')}
                  <button className="vcs-btn danger" onClick={() => {
                    setAsking(null);
                    operate(`discard:${c.path}`, () => api.vcsDiscard(root, [c]));
                  }}>{t('되돌리기', 'Undo')}</button>
                  <button className="vcs-btn" onClick={() => setAsking(null)}>{t('아니요', 'No')}</button>
                </span>
              ) : (
                <button className="vcs-btn" title={t('마지막 저장 상태로 되돌리기', 'Back to the last saved state')}
                  disabled={busy || (noClient && c.code !== 'U')} onClick={() => setAsking(c.path)}>
                  {running === `discard:${c.path}` ? t('하는 중…', 'Working…') : '↶'}
                </button>
              )}
            </div>
          ))}
          <div className="vcs-save">
            <input
              className="vcs-message"
              value={message}
              placeholder={t('무엇을 바꿨나요? (비우면: {auto})', 'What did you change? (empty: {auto})', { auto: suggestion ?? '…' })}
              onChange={(e) => setMessage(e.target.value)}
              onKeyDown={(e) => {
                e.stopPropagation();
                if (e.key === 'Enter' && pickedChanges.length > 0 && !busy) save();
              }}
            />
            <button
              className="vcs-btn primary"
              data-op="commit"
              disabled={busy || !canSave}
              title={git && conflicts.length > 0 ? t('충돌난 파일을 먼저 골라 주세요', 'Pick a side for the conflicted files first') : undefined}
              onClick={save}
            >
              {label('commit', git ? t('저장 지점 만들기', 'Save a point') : t('서버에 올리기', 'Upload'))}
              <Caption text="commit" />
            </button>
          </div>
        </div>
      )}

      {git && o.operation && conflicts.length === 0 && changes.length === 0 && (
        <button className="vcs-btn primary" data-op="commit" disabled={busy} onClick={save}>
          {label('commit', t('저장 지점 만들기', 'Save a point'))}
        </button>
      )}

      <History
        vcs={o.vcs}
        history={history}
        error={historyError}
        loading={historyLoading}
        unpushed={unpushed}
        pending={git ? o.changes.length : 0}
        confirm={confirm}
        branchName={branchName}
        setBranchName={setBranchName}
        closeConfirm={() => setConfirm(null)}
        restore={(c) => {
          setConfirm(null);
          restore(c);
        }}
        branch={(c, name) => {
          setConfirm(null);
          operate('branch', () => api.vcsBranchAt(root, c.hash, name));
        }}
        retry={() => {
          setHistory([]);
          reloadHistory();
        }}
        onMenu={historyMenu}
      />
    </div>
  );
}

function ChangeName({ change }: { change: VcsChange }) {
  const { folder, name } = splitPath(change.path);
  const title = change.code === 'R' && change.orig ? `${change.orig} → ${change.path}` : change.path;
  return (
    <>
      <span className={`vcs-chip code-${change.code}`}>{codeLabel(change.code)}</span>
      <span className="vcs-name" title={title}>
        <span className="vcs-folder">{folder}</span>
        {name}
      </span>
    </>
  );
}

interface HistoryProps {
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

function History(h: HistoryProps) {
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
