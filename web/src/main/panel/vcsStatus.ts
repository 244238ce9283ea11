// Version-control status of the folder a panel shows: the branch chip and a
// status letter per row name. Only the latest answer counts; failures (or a
// back end without the command) show nothing.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { t } from '../../i18n/lang';

export interface VcsStatus {
  vcs: 'git' | 'svn';
  /** The working copy's root folder. */
  root: string;
  branch: string;
  dirty: boolean;
  /** Row name → status letter. */
  entries: Map<string, string>;
}

const LETTER_LABELS: Record<string, [string, string]> = {
  M: ['수정됨', 'Modified'],
  A: ['추가됨 (스테이징)', 'Added (staged)'],
  D: ['삭제됨', 'Deleted'],
  U: ['추적 안 됨', 'Untracked'],
  I: ['무시됨', 'Ignored'],
  C: ['충돌', 'Conflict'],
};

export function vcsLetterTitle(letter: string): string {
  const label = LETTER_LABELS[letter];
  return `Git: ${label ? t(label[0], label[1]) : letter}`;
}

/** The back end names entries by path; rows are matched by the name directly below the folder. */
export function statusByName(folder: string, entries: Record<string, string>): Map<string, string> {
  const out = new Map<string, string>();
  const prefix = folder.endsWith('/') ? folder : `${folder}/`;
  for (const [path, letter] of Object.entries(entries)) {
    const rel = path.startsWith(prefix) ? path.slice(prefix.length) : path;
    const name = rel.split('/')[0];
    if (name && !out.has(name)) out.set(name, letter);
  }
  return out;
}

function parseStatus(folder: string, raw: unknown): VcsStatus | null {
  const r = raw as { vcs?: string; repoRoot?: string; branch?: string; dirty?: boolean; entries?: Record<string, string> } | null;
  if (!r || (r.vcs !== 'git' && r.vcs !== 'svn')) return null;
  return {
    vcs: r.vcs,
    root: typeof r.repoRoot === 'string' && r.repoRoot !== '' ? r.repoRoot : folder,
    branch: typeof r.branch === 'string' ? r.branch : '',
    dirty: r.dirty === true,
    entries: statusByName(folder, r.entries && typeof r.entries === 'object' ? r.entries : {}),
  };
}

/** The window event sent after every version-control operation ({root}). */
export const VCS_CHANGED_EVENT = 'vq-vcs-changed';

/** The status of the working copy holding `cwd`, while `enabled` (decorations on, a folder of the disk shown). */
export function useVcsStatus(cwd: string, enabled: boolean, refreshKey: unknown): VcsStatus | null {
  const [status, setStatus] = useState<VcsStatus | null>(null);
  const latest = useRef(0);
  const [changes, setChanges] = useState(0);
  useEffect(() => {
    const changed = () => setChanges((n) => n + 1);
    window.addEventListener(VCS_CHANGED_EVENT, changed);
    return () => window.removeEventListener(VCS_CHANGED_EVENT, changed);
  }, []);
  useEffect(() => {
    const id = ++latest.current;
    if (!enabled || cwd === '') {
      setStatus(null);
      return;
    }
    api.gitStatus(cwd).then(
      (raw) => id === latest.current && setStatus(parseStatus(cwd, raw)),
      () => id === latest.current && setStatus(null),
    );
  }, [cwd, enabled, refreshKey, changes]);
  return status;
}

export function vcsChipTitle(s: VcsStatus): string {
  const dirty = s.dirty ? t(' · 변경 있음', ' · uncommitted changes') : '';
  if (s.vcs === 'svn') return `SVN: ${s.branch}${dirty}`;
  return t('Git 브랜치: {branch}{dirty}', 'Git branch: {branch}{dirty}', { branch: s.branch, dirty });
}
