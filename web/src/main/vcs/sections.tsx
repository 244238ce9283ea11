// The parts of a repository's panel: the flow from my folder to the server
// with its buttons, the identity form, the notice for a missing svn client,
// the conflicts with a choice of side, and the changed files with the save box.
import { useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';
import type { Operations } from './useRepository';
import { type VcsChange, type VcsOverview, codeLabel, paragraphs, splitPath } from './vcsModel';

/** What every part reads: the repository as shown, and its operations. */
export interface PanelView {
  root: string;
  o: VcsOverview;
  git: boolean;
  busy: boolean;
  noClient: boolean;
  conflicts: VcsChange[];
  ops: Operations;
  /** The button's text, or "Working…" while its operation runs. */
  label(kind: string, idle: string): string;
}

export function Caption({ text }: { text: string }) {
  return <small className="vcs-caption">{text}</small>;
}

/** A text's first paragraph, with "Details" unfolding the rest when there is more. */
export function Paragraphs({ text, details }: { text: string; details: boolean }) {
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

export function ChangeName({ change }: { change: VcsChange }) {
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

function serverCaption(o: VcsOverview, checking: boolean): string {
  if (!o.hasRemote) return t('연결된 서버 없음', 'No server connected');
  if (checking && !o.remoteChecked) return t('확인 중…', 'Checking…');
  if (o.remoteError) return t('확인 못 함', "Couldn't check");
  if (o.remoteChecked && o.behind > 0) return t('받을 새 저장 지점', 'New save points to get');
  return t('최신', 'Up to date');
}

/** My saved points not yet uploaded, with uploading and undoing the last save (Git only). */
function SavedStep({ v }: { v: PanelView }) {
  const { o, busy, conflicts, ops, root } = v;
  const canPush = o.hasRemote && o.ahead > 0 && o.behind === 0 && conflicts.length === 0;
  return (
    <div className="vcs-step">
      <b>{t('내 저장 지점', 'My save points')}</b>
      <span className="vcs-count">{o.ahead}</span>
      <Caption text={t('아직 안 올림', 'not uploaded')} />
      <button
        className={`vcs-btn${o.ahead > 0 && o.behind === 0 ? ' primary' : ''}`}
        data-op="push"
        disabled={busy || !canPush}
        title={o.behind > 0 ? t('먼저 최신으로 받아야 올릴 수 있어요', 'Get latest first') : undefined}
        onClick={() => ops.operate('push', () => api.vcsPush(root))}
      >
        {v.label('push', t('서버에 올리기', 'Upload'))}
        <Caption text="push" />
      </button>
      {o.ahead > 0 && !o.operation && conflicts.length === 0 && (
        <button
          className="vcs-btn"
          data-op="undo"
          disabled={busy}
          title={t("마지막 저장 지점을 없애고 바뀐 내용은 그대로 '바뀐 파일'로 돌려놓아요", 'Removes the last save point; your changes stay as changed files')}
          onClick={() => ops.operate('undo', () => api.vcsUndoCommit(root))}
        >
          {v.label('undo', t('↶ 방금 저장 취소', '↶ Undo last save'))}
          <Caption text="reset --soft" />
        </button>
      )}
    </div>
  );
}

export function FlowSteps({ v, checking }: { v: PanelView; checking: boolean }) {
  const { o, git, busy, conflicts, ops, root } = v;
  const canPull = o.hasRemote && !v.noClient && conflicts.length === 0 && (!git || o.hasUpstream);
  return (
    <div className="vcs-flow">
      <div className="vcs-step">
        <b>{t('내 폴더', 'My folder')}</b>
        <span className="vcs-count">{o.changes.length}</span>
        <Caption text={t('바뀐 파일', 'changed files')} />
      </div>
      {git && (
        <>
          <span className="vcs-arrow">→</span>
          <SavedStep v={v} />
        </>
      )}
      <span className="vcs-arrow">→</span>
      <div className="vcs-step">
        <b>{t('서버', 'Server')}</b>
        <span className="vcs-count">{o.remoteChecked ? o.behind : '–'}</span>
        <small className="vcs-caption" title={o.remoteError ? paragraphs(o.remoteError).first : undefined}>{serverCaption(o, checking)}</small>
        <button
          className={`vcs-btn${o.behind > 0 && conflicts.length === 0 ? ' primary' : ''}`}
          data-op="pull"
          disabled={busy || !canPull}
          onClick={() => ops.operate('pull', () => api.vcsPull(root))}
        >
          {v.label('pull', t('↓ 최신으로 받기', '↓ Get latest'))}
          <Caption text={git ? 'pull' : 'update'} />
        </button>
      </div>
    </div>
  );
}

export function IdentityForm({ v, save }: { v: PanelView; save(): void }) {
  const { identity, setIdentity } = v.ops;
  return (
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
        disabled={v.busy || identity.name.trim() === '' || identity.email.trim() === ''}
        onClick={() => v.ops.saveIdentity(save)}
      >
        {t('넣고 다시 저장', 'Save & retry')}
      </button>
    </div>
  );
}

export function SvnNotice({ v }: { v: PanelView }) {
  const { root, ops } = v;
  return (
    <div className="vcs-notice">
      {t("올리기·받기에는 svn.exe 가 필요해요 (TortoiseSVN 설치 때 '명령줄 도구'를 선택).",
        "Uploading and getting need svn.exe (choose 'command line client tools' when installing TortoiseSVN).")}
      {v.o.tortoise && (
        <>
          <button className="vcs-btn" onClick={() => api.vcsTortoise(root, 'commit').catch(ops.fail)}>
            {t('TortoiseSVN 으로 올리기', 'Upload with TortoiseSVN')}
          </button>
          <button className="vcs-btn" onClick={() => api.vcsTortoise(root, 'update').catch(ops.fail)}>
            {t('TortoiseSVN 으로 받기', 'Get with TortoiseSVN')}
          </button>
        </>
      )}
    </div>
  );
}

export function ConflictList({ v }: { v: PanelView }) {
  const { o, git, busy, ops, root } = v;
  return (
    <div className="vcs-section vcs-conflicts">
      <div className="vcs-section-head">
        {t('충돌 — 같은 곳을 두 사람이 고쳤어요', 'Conflicts — two people changed the same place')}
        {git && o.operation && (
          <button className="vcs-btn" data-op="abort" disabled={busy} title={t('받기 전 상태로 돌아가요', 'Go back to before getting')}
            onClick={() => ops.operate('abort', () => api.vcsAbort(root))}>
            {v.label('abort', t('받기 그만두기', 'Cancel getting'))}
          </button>
        )}
      </div>
      {v.conflicts.map((c) => (
        <div key={c.path} className="vcs-file">
          <ChangeName change={c} />
          {(['mine', 'theirs'] as const).map((side) => (
            <button key={side} className="vcs-btn" disabled={busy || v.noClient}
              onClick={() => ops.operate(`resolve:${c.path}`, () => api.vcsResolve(root, c.path, side))}>
              {ops.running === `resolve:${c.path}` ? t('하는 중…', 'Working…') : side === 'mine' ? t('내 것 쓰기', 'Keep mine') : t('서버 것 쓰기', 'Use theirs')}
            </button>
          ))}
        </div>
      ))}
    </div>
  );
}

export interface ChangeListProps {
  v: PanelView;
  changes: VcsChange[];
  picked: ReadonlySet<string>;
  pickAll(on: boolean): void;
  pick(path: string, on: boolean): void;
  message: string;
  setMessage(text: string): void;
  suggestion: string | null;
  canSave: boolean;
  save(): void;
}

interface ChangeRowProps {
  v: PanelView;
  change: VcsChange;
  picked: boolean;
  pick(on: boolean): void;
  /** The row asks whether to undo the file (one row at a time). */
  asking: boolean;
  setAsking(on: boolean): void;
}

/** One changed file: picked for saving or not, and undone after a question. */
function ChangeRow({ v, change: c, picked, pick, asking, setAsking }: ChangeRowProps) {
  const { ops } = v;
  return (
    <div className={`vcs-file${picked ? '' : ' unpicked'}`} data-path={c.path}>
      <input type="checkbox" checked={picked} onChange={(e) => pick(e.target.checked)} />
      <ChangeName change={c} />
      {asking ? (
        <span className="vcs-ask">
          {c.code === 'U' ? t('휴지통으로 보낼까요?', 'Move to Recycle Bin?') : t('되돌릴까요? 지금 파일은 휴지통에 남아요', 'Undo? Current file goes to the Recycle Bin')}
          <button className="vcs-btn danger" onClick={() => {
            setAsking(false);
            ops.discard(c);
          }}>{t('되돌리기', 'Undo')}</button>
          <button className="vcs-btn" onClick={() => setAsking(false)}>{t('아니요', 'No')}</button>
        </span>
      ) : (
        <button className="vcs-btn" title={t('마지막 저장 상태로 되돌리기', 'Back to the last saved state')}
          disabled={v.busy || (v.noClient && c.code !== 'U')} onClick={() => setAsking(true)}>
          {ops.running === `discard:${c.path}` ? t('하는 중…', 'Working…') : '↶'}
        </button>
      )}
    </div>
  );
}

export function ChangeList(p: ChangeListProps) {
  const { v, changes, picked } = p;
  const [asking, setAsking] = useState<string | null>(null);
  const pickedCount = changes.filter((c) => picked.has(c.path)).length;
  const allPicked = changes.length > 0 && pickedCount === changes.length;
  return (
    <div className="vcs-section vcs-changes">
      <div className="vcs-section-head">
        <label>
          <input
            type="checkbox"
            checked={allPicked}
            ref={(el) => {
              if (el) el.indeterminate = pickedCount > 0 && !allPicked;
            }}
            onChange={() => p.pickAll(!allPicked)}
          />
          {t('바뀐 파일 {n}', 'Changed files {n}', { n: changes.length })}
        </label>
        <small className="vcs-caption">{t('↶ = 마지막 저장 상태로 되돌리기', '↶ = back to the last saved state')}</small>
      </div>
      {changes.map((c) => (
        <ChangeRow key={c.path} v={v} change={c} picked={picked.has(c.path)} pick={(on) => p.pick(c.path, on)}
          asking={asking === c.path} setAsking={(on) => setAsking(on ? c.path : null)} />
      ))}
      <div className="vcs-save">
        <input
          className="vcs-message"
          value={p.message}
          placeholder={t('무엇을 바꿨나요? (비우면: {auto})', 'What did you change? (empty: {auto})', { auto: p.suggestion ?? '…' })}
          onChange={(e) => p.setMessage(e.target.value)}
          onKeyDown={(e) => {
            e.stopPropagation();
            if (e.key === 'Enter' && pickedCount > 0 && !v.busy) p.save();
          }}
        />
        <button
          className="vcs-btn primary"
          data-op="commit"
          disabled={v.busy || !p.canSave}
          title={v.git && v.conflicts.length > 0 ? t('충돌난 파일을 먼저 골라 주세요', 'Pick a side for the conflicted files first') : undefined}
          onClick={p.save}
        >
          {v.label('commit', v.git ? t('저장 지점 만들기', 'Save a point') : t('서버에 올리기', 'Upload'))}
          <Caption text="commit" />
        </button>
      </div>
    </div>
  );
}
