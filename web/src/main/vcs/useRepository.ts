// The state of one repository's panel outside its markup: the overview and
// the history as last read (answers that arrive after the panel closed, or
// behind a newer request, are dropped), the files picked for saving, and
// running one operation at a time with its result.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../api/api';
import { shownBackendText } from '../../i18n/backendText';
import { VCS_CHANGED_EVENT } from '../panel/vcsStatus';
import { errorText } from '../services/toasts';
import {
  type GitCommit, type VcsChange, type VcsOverview, asCommits, asOverview, cacheHistory, cachedHistory, repick, wantsIdentity,
} from './vcsModel';

const HISTORY_LIMIT = 80;

export type Result = { ok: boolean; text: string };

export function useRepository(root: string, pendingGraph?: Promise<unknown> | null) {
  const [overview, setOverview] = useState<VcsOverview | null>(null);
  const [overviewError, setOverviewError] = useState<string | null>(null);
  const [history, setHistory] = useState<GitCommit[] | null>(() => cachedHistory(root));
  const [historyError, setHistoryError] = useState<string | null>(null);
  const [historyLoading, setHistoryLoading] = useState(true);
  const [checking, setChecking] = useState(false);
  const [picked, setPicked] = useState<Set<string>>(() => new Set());

  const alive = useRef(true);
  const sequence = useRef(0);
  const knownPaths = useRef<Set<string>>(new Set());
  const current = useRef(overview);
  current.current = overview;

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

  const pick = (path: string, on: boolean) =>
    setPicked((s) => {
      const next = new Set(s);
      if (on) next.add(path);
      else next.delete(path);
      return next;
    });

  return {
    root, overview, overviewError, history, historyError, historyLoading, checking, picked, alive,
    setPicked, pick, check, loadOverview,
    retryHistory: () => {
      setHistory([]);
      reloadHistory();
    },
    /** Both read again after an operation; the window hears of the change. */
    afterOperation(kind: string) {
      void loadOverview(kind === 'push' || kind === 'pull');
      reloadHistory();
      window.dispatchEvent(new CustomEvent(VCS_CHANGED_EVENT, { detail: { root: current.current?.root ?? root } }));
    },
  };
}

export type Repository = ReturnType<typeof useRepository>;

/** One operation at a time: its name while it runs, its result, and the identity form a save may ask for. */
export function useOperations(repo: Repository) {
  const { root, alive } = repo;
  const [running, setRunning] = useState<string | null>(null);
  const [result, setResult] = useState<Result | null>(null);
  const [identity, setIdentity] = useState({ shown: false, name: '', email: '' });
  const retry = useRef<(() => void) | null>(null);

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
      repo.afterOperation(kind);
    });
  };

  const commit = (files: string[], message: string, after: () => void) => {
    retry.current = null;
    operate('commit', () => api.vcsCommit(root, files, message), after);
  };

  const restore = (c: GitCommit) => {
    const again = () => operate('restore', () => api.vcsRestoreTo(root, c.hash));
    retry.current = again;
    again();
  };

  /** Records the identity, then runs again what asked for it (a restore), else `save`. */
  const saveIdentity = (save: () => void) => {
    const { name, email } = identity;
    setIdentity((f) => ({ ...f, shown: false }));
    api.vcsSetIdentity(root, name.trim(), email.trim()).then(
      () => alive.current && (retry.current ?? save)(),
      (e) => alive.current && setResult({ ok: false, text: errorText(e) }),
    );
  };

  const fail = (e: unknown) => setResult({ ok: false, text: errorText(e) });
  const discard = (c: VcsChange) => operate(`discard:${c.path}`, () => api.vcsDiscard(root, [c]));

  return { running, busy: running !== null, result, identity, setIdentity, operate, commit, restore, saveIdentity, fail, discard };
}

export type Operations = ReturnType<typeof useOperations>;
