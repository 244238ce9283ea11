// The version-control panel of one repository: what changed, what is saved
// but not uploaded, what waits on the server, conflicts with a choice of
// side, the history graph, and the everyday operations. After every
// operation the window hears `vq-vcs-changed` so panels re-read their status.
import { useMemo, useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import type { MenuItem } from '../ops/menus/items';
import { useServices } from '../services/context';
import { type Confirm, History } from './HistorySection';
import { ChangeList, ConflictList, FlowSteps, IdentityForm, type PanelView, Paragraphs, SvnNotice } from './sections';
import { type Operations, useOperations, useRepository } from './useRepository';
import { type GitCommit, carriesHead, commitFiles, commitMessage, headline, isConflict, suggestMessage } from './vcsModel';
import './vcs.css';

export interface VcsPanelProps {
  /** The repository's root folder. */
  root: string;
  /** A `git_graph` request for the root that the host already started; the panel starts one otherwise. */
  pendingGraph?: Promise<unknown> | null;
}

/** Answers made for another repository never reach a panel: each repository gets a fresh one. */
export function VcsPanel(p: VcsPanelProps) {
  return <RepositoryPanel key={p.root} {...p} />;
}

/** A history row's menu: go back to it or branch from it (Git), and copy its number. */
function historyMenuItems(c: GitCommit, git: boolean, ops: Operations, ask: (next: Confirm, branchName?: string) => void): MenuItem[] {
  return [
    carriesHead(c)
      ? { label: t('지금 이 시점이에요', 'You are at this point'), disabled: true }
      : { label: t('↶ 이 시점으로 되돌리기…', '↶ Go back to this point…'), disabled: ops.busy, run: () => ask({ kind: 'restore', commit: c }) },
    ...(git
      ? [{
          label: t('⎇ 이 시점으로 새 갈래 만들기…', '⎇ New branch from this point…'),
          disabled: ops.busy,
          run: () => ask({ kind: 'branch', commit: c }, `restore-${c.hash.slice(0, 7)}`),
        }]
      : []),
    {
      sep: true,
      label: git ? t('저장 지점 번호 복사', 'Copy commit hash') : t('리비전 번호 복사', 'Copy revision number'),
      run: () => void navigator.clipboard?.writeText(c.hash).catch(() => undefined),
    },
  ];
}

function RepositoryPanel({ root, pendingGraph }: VcsPanelProps) {
  const services = useServices();
  const repo = useRepository(root, pendingGraph);
  const ops = useOperations(repo);
  const [message, setMessage] = useState('');
  const [confirm, setConfirm] = useState<Confirm | null>(null);
  const [branchName, setBranchName] = useState('');
  const o = repo.overview;
  const unpushed = useMemo(() => new Set(o?.unpushed ?? []), [o]);

  if (!o) {
    return <div className="vcs-panel vcs-empty">{repo.overviewError ?? t('상태를 읽는 중…', 'Reading status…')}</div>;
  }

  const conflicts = o.changes.filter(isConflict);
  const changes = o.changes.filter((c) => !isConflict(c));
  const pickedChanges = changes.filter((c) => repo.picked.has(c.path));
  const suggestion = suggestMessage(pickedChanges);
  const git = o.vcs === 'git';
  const noClient = o.vcs === 'svn' && !o.tool;
  const v: PanelView = {
    root, o, git, busy: ops.busy, noClient, conflicts, ops,
    label: (kind, idle) => (ops.running === kind ? t('하는 중…', 'Working…') : idle),
  };
  const head = headline(o, repo.checking);
  const canSave = git
    ? pickedChanges.length > 0 && conflicts.length === 0
    : pickedChanges.length > 0 && !noClient && o.behind <= 0;
  const save = () => ops.commit(commitFiles(pickedChanges), commitMessage(message, suggestion), () => setMessage(''));
  const ask = (next: Confirm, name?: string) => {
    if (name !== undefined) setBranchName(name);
    setConfirm(next);
  };

  return (
    <div className="vcs-panel" data-vcs={o.vcs}>
      <div className="vcs-head">
        <span className={`vcs-branch${o.changes.length > 0 ? ' dirty' : ''}`} title={o.root}>⎇ {o.branch}</span>
        <span className="vcs-kind">{git ? 'Git' : 'SVN'}</span>
        <button className="vcs-btn" data-op="refresh" disabled={ops.busy || repo.checking} onClick={repo.check}>
          ↻ {t('다시 확인', 'Refresh')}
        </button>
      </div>
      <div className={`vcs-headline ${head.style}`}>{head.text}</div>
      <FlowSteps v={v} checking={repo.checking} />
      {ops.result && (
        <div className={`vcs-result ${ops.result.ok ? 'ok' : 'fail'}`}>
          {ops.result.ok ? '✓ ' : '! '}
          <Paragraphs text={ops.result.text} details={!ops.result.ok} />
        </div>
      )}
      {ops.identity.shown && <IdentityForm v={v} save={save} />}
      {noClient && <SvnNotice v={v} />}
      {(conflicts.length > 0 || (git && o.operation)) && <ConflictList v={v} />}
      {changes.length > 0 && (
        <ChangeList v={v} changes={changes} picked={repo.picked} pick={repo.pick}
          pickAll={(on) => repo.setPicked(on ? new Set(changes.map((c) => c.path)) : new Set())}
          message={message} setMessage={setMessage} suggestion={suggestion} canSave={canSave} save={save} />
      )}
      {git && o.operation && conflicts.length === 0 && changes.length === 0 && (
        <button className="vcs-btn primary" data-op="commit" disabled={ops.busy} onClick={save}>
          {v.label('commit', t('저장 지점 만들기', 'Save a point'))}
        </button>
      )}
      <History
        vcs={o.vcs}
        history={repo.history}
        error={repo.historyError}
        loading={repo.historyLoading}
        unpushed={unpushed}
        pending={git ? o.changes.length : 0}
        confirm={confirm}
        branchName={branchName}
        setBranchName={setBranchName}
        closeConfirm={() => setConfirm(null)}
        restore={(c) => {
          setConfirm(null);
          ops.restore(c);
        }}
        branch={(c, name) => {
          setConfirm(null);
          ops.operate('branch', () => api.vcsBranchAt(root, c.hash, name));
        }}
        retry={repo.retryHistory}
        onMenu={(c, x, y) => services.requestContextMenu(x, y, historyMenuItems(c, o.vcs !== 'svn', ops, ask))}
      />
    </div>
  );
}
