// What the version-control panel knows and says: the records of the back end,
// the picked changes, the suggested message, the headline, and the cached
// server histories. The panel speaks in plain words; version-control terms
// appear only as small captions under its buttons.
import type { VcsChange } from '../../api/records';
import { t } from '../../i18n/lang';
import { readVcsGraph, writeVcsGraph } from '../../settings/stored';

export type { VcsChange } from '../../api/records';

export interface VcsOverview {
  vcs: 'git' | 'svn';
  root: string;
  branch: string;
  hasRemote: boolean;
  hasUpstream: boolean;
  ahead: number;
  behind: number;
  remoteChecked: boolean;
  remoteError: string | null;
  operation: string | null;
  unpushed: string[];
  tool: boolean;
  tortoise: boolean;
  changes: VcsChange[];
}

export interface GitCommit {
  hash: string;
  parents: string[];
  refs: string[];
  subject: string;
  author: string;
  date: string;
}

const CODE_LABELS: Record<string, [string, string]> = {
  M: ['수정됨', 'Edited'],
  A: ['새로 추가', 'Added'],
  D: ['삭제됨', 'Deleted'],
  U: ['새 파일', 'New'],
  R: ['이름 바뀜', 'Renamed'],
  C: ['충돌', 'Conflict'],
};

export function codeLabel(code: string): string {
  const pair = CODE_LABELS[code];
  return pair ? t(pair[0], pair[1]) : code;
}

export const isConflict = (c: VcsChange) => c.code === 'C';

/** The folder part (with its trailing "/") and the name of a "/"-separated path. */
export function splitPath(path: string): { folder: string; name: string } {
  const i = path.lastIndexOf('/');
  return { folder: path.slice(0, i + 1), name: path.slice(i + 1) };
}

/**
 * The picked paths after a new answer: a change stays picked when it was, and
 * a change the previous answer did not list starts picked; conflicts are never picked.
 */
export function repick(picked: ReadonlySet<string>, known: ReadonlySet<string>, changes: readonly VcsChange[]): Set<string> {
  return new Set(changes.filter((c) => !isConflict(c) && (picked.has(c.path) || !known.has(c.path))).map((c) => c.path));
}

/** The files of a save: each picked path, a rename also with its old path; "." when none is picked. */
export function commitFiles(picked: readonly VcsChange[]): string[] {
  const files = picked.flatMap((c) => (c.code === 'R' && c.orig ? [c.path, c.orig] : [c.path]));
  return files.length > 0 ? files : ['.'];
}

/** A message made from the picked changes, or null for none. */
export function suggestMessage(picked: readonly VcsChange[]): string | null {
  if (picked.length === 0) return null;
  const name = splitPath(picked[0].path).name;
  // A new file stays new once staged (a save that failed half-way stages it): both read as "add".
  const added = picked.every((c) => c.code === 'U' || c.code === 'A');
  const verb = added ? t('추가', 'add') : picked.every((c) => c.code === 'D') ? t('삭제', 'delete') : t('수정', 'update');
  if (picked.length === 1) return t('{name} {verb}', '{verb} {name}', { name, verb });
  return t('{name} 외 {n}개 {verb}', '{verb} {name} and {n} more', { name, verb, n: picked.length - 1 });
}

/** The message a save sends: what was typed, else the suggestion, else the end of a merge. */
export function commitMessage(typed: string, suggestion: string | null): string {
  return typed.trim() || suggestion || t('합치기 마무리', 'Finish merge');
}

/** The version-control program wants a name and an e-mail before it saves. */
export function wantsIdentity(error: string): boolean {
  return error.includes('이름·메일') || error.includes('user.name') || error.includes('user.email');
}

/** Paragraphs are separated by a blank line. */
export function paragraphs(text: string): { first: string; rest: string } {
  const parts = text.split(/\n[ \t]*\n/);
  return { first: parts[0].trim(), rest: parts.slice(1).join('\n\n').trim() };
}

export type HeadlineStyle = 'warn' | 'todo' | 'ok';

export function headline(o: VcsOverview, checking: boolean): { text: string; style: HeadlineStyle } {
  const conflicts = o.changes.filter(isConflict).length;
  const changes = o.changes.length - conflicts;
  const style: HeadlineStyle = conflicts > 0 ? 'warn' : o.behind > 0 || changes > 0 || o.ahead > 0 ? 'todo' : 'ok';
  const say = (ko: string, en: string, n?: number) => ({ text: t(ko, en, { n: n ?? 0 }), style });
  if (conflicts > 0) {
    return say('같은 파일을 다른 사람도 고쳤어요. 아래에서 파일마다 어느 쪽을 쓸지 골라 주세요.',
      'Someone else changed the same files. Pick which version to keep for each file below.');
  }
  if (o.operation) return say("다 골랐어요. '저장 지점 만들기'로 합치기를 마무리하세요.", "All picked. Press 'Save a point' to finish combining.");
  if (o.behind > 0) {
    if (o.vcs === 'svn' && !o.tool) {
      return say("서버에 새 저장 지점 {n}개가 있어요. 아래 'TortoiseSVN 으로 받기'를 눌러 주세요.",
        "There are {n} new save points on the server. Use 'Get with TortoiseSVN' below.", o.behind);
    }
    return say("서버에 새 저장 지점 {n}개가 있어요. 먼저 '최신으로 받기'를 하세요.",
      "There are {n} new save points on the server. 'Get latest' first.", o.behind);
  }
  if (changes > 0) {
    return o.vcs === 'git'
      ? say("바뀐 파일 {n}개가 있어요. 고른 뒤 '저장 지점 만들기'를 누르세요.", "{n} files changed. Pick them and press 'Save a point'.", changes)
      : say("바뀐 파일 {n}개가 있어요. 고른 뒤 '서버에 올리기'를 누르세요.", "{n} files changed. Pick them and press 'Upload'.", changes);
  }
  if (o.ahead > 0) return say('저장 지점 {n}개를 아직 서버에 안 올렸어요.', "{n} save points aren't uploaded yet.", o.ahead);
  if (checking) return say('바뀐 파일이 없어요. 서버를 확인하는 중…', 'No changes here. Checking the server…');
  return say('모두 최신이에요.', 'Everything is up to date.');
}

/** The commit that carries HEAD. */
export const carriesHead = (c: GitCommit) => c.refs.some((r) => r === 'HEAD' || r.startsWith('HEAD -> '));

export type RefStyle = 'incoming' | 'head' | 'tag' | 'remote' | 'branch';

export function refBadge(ref: string): { text: string; style: RefStyle } {
  if (ref === '::incoming') return { text: t('안 받음', 'not received'), style: 'incoming' };
  if (ref.startsWith('HEAD -> ')) return { text: ref.slice('HEAD -> '.length), style: 'head' };
  if (ref === 'HEAD') return { text: 'HEAD', style: 'head' };
  if (ref.startsWith('tag: ')) return { text: ref.slice('tag: '.length), style: 'tag' };
  if (ref.startsWith('origin/') || ref.includes('/')) return { text: ref, style: 'remote' };
  return { text: ref, style: 'branch' };
}

// ---- records from the back end ----------------------------------------------------------------

const str = (v: unknown) => (typeof v === 'string' ? v : '');
const strs = (v: unknown) => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);

export function asCommits(raw: unknown): GitCommit[] {
  if (!Array.isArray(raw)) return [];
  return raw
    .filter((c): c is Record<string, unknown> => !!c && typeof c === 'object' && typeof (c as { hash?: unknown }).hash === 'string')
    .map((c) => ({
      hash: str(c.hash), parents: strs(c.parents), refs: strs(c.refs), subject: str(c.subject), author: str(c.author), date: str(c.date),
    }));
}

export function asOverview(raw: unknown): VcsOverview {
  const o = (raw ?? {}) as Record<string, unknown>;
  const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
  const changes = Array.isArray(o.changes)
    ? (o.changes as Record<string, unknown>[]).map((c) => ({ path: str(c?.path), code: str(c?.code), orig: typeof c?.orig === 'string' ? c.orig : null }))
    : [];
  return {
    vcs: o.vcs === 'svn' ? 'svn' : 'git',
    root: str(o.root),
    branch: str(o.branch),
    hasRemote: o.hasRemote === true,
    hasUpstream: o.hasUpstream === true,
    ahead: num(o.ahead),
    behind: num(o.behind),
    remoteChecked: o.remoteChecked === true,
    remoteError: typeof o.remoteError === 'string' ? o.remoteError : null,
    operation: typeof o.operation === 'string' && o.operation !== '' ? o.operation : null,
    unpushed: strs(o.unpushed),
    tool: o.tool === true,
    tortoise: o.tortoise === true,
    changes,
  };
}

// ---- the history cache (server histories only) ------------------------------------------------

/** A cached history of the repository, or null when none is kept. */
export function cachedHistory(root: string): GitCommit[] | null {
  const list = asCommits(readVcsGraph(root));
  return list.length > 0 ? list : null;
}

/** Keeps a server history (its newest entry a revision "r…"); other histories are never cached. */
export function cacheHistory(root: string, commits: readonly GitCommit[]): void {
  if (commits.length > 0 && /^r\d+$/.test(commits[0].hash)) writeVcsGraph(root, commits);
}
