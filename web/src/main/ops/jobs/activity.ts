// The activity log: the operations of this run that can be undone and redone.
import type { Api } from '../../../api/api';
import { t } from '../../../i18n/lang';
import { baseName, joinLocal, parentPath } from '../../path/pathKinds';
import type { Store } from '../../services/store';
import { errorText } from '../../services/toasts';
import type { ToastType } from '../../services/toasts';

export type UndoAction =
  | { kind: 'copy'; targets: string[]; label: string }
  | { kind: 'move'; pairs: { src: string; dst: string }[]; label: string }
  | { kind: 'rename'; from: string; to: string; label: string }
  | { kind: 'batch'; pairs: { from: string; to: string }[]; label: string }
  | { kind: 'create'; path: string; label: string }
  | { kind: 'delete'; paths: string[]; label: string };

export interface ActivityEntry {
  id: string;
  action: UndoAction;
  time: number;
  state: 'done' | 'undone';
}

export const ACTIVITY_LIMIT = 50;

export type ActivityApi = Pick<Api, 'deleteItems' | 'restoreTrash' | 'moveItems' | 'renameItem' | 'renameBatch'>;

export interface ActivityDeps {
  api: ActivityApi;
  toast(message: string, type: ToastType): void;
  refreshBoth(): void;
  /** The folder's canvas document follows a rename (set by the canvas when it exists). */
  canvasRenamed?(from: string, to: string): void;
  now?: () => number;
}

const segments = (p: string) => p.split(/[\\/]/).filter(Boolean).length;

/** Deepest path first; equal depths keep their order. */
export function deepestFirst<T>(items: readonly T[], path: (x: T) => string): T[] {
  return items.map((x, i) => ({ x, i, d: segments(path(x)) })).sort((a, b) => b.d - a.d || a.i - b.i).map((v) => v.x);
}

/** The first error among `rename_batch` outcomes, if any. */
function batchError(result: unknown): string | null {
  if (!Array.isArray(result)) return null;
  for (const r of result) if (r && typeof r === 'object' && typeof (r as { error?: unknown }).error === 'string') return (r as { error: string }).error;
  return null;
}

export type Activity = ReturnType<typeof createActivity>;

export function createActivity(store: Store<ActivityEntry[]>, d: ActivityDeps) {
  const now = d.now ?? Date.now;
  let counter = 0;
  let jobCounter = 0;
  const jobId = (what: 'undo' | 'redo') => `job-${what}-${now()}-${++jobCounter}`;

  /** Moves `from` into `folder`; when the name differs from `wanted`, renames it back (best effort). */
  async function moveBack(from: string, folder: string, wanted: string, what: 'undo' | 'redo') {
    const result = await d.api.moveItems(jobId(what), [from], folder, 'rename');
    const landed = result?.undo?.find((u) => u.src === from)?.dst ?? joinLocal(folder, baseName(from));
    if (baseName(landed) === wanted) return;
    try {
      await d.api.renameItem(landed, wanted, false);
    } catch {
      /* the wanted name is taken: the item keeps the name it landed with */
    }
  }

  async function renameFollowing(path: string, newName: string) {
    const to = await d.api.renameItem(path, newName, false);
    d.canvasRenamed?.(path, typeof to === 'string' ? to : path);
  }

  async function renameBatch(pairs: { path: string; newName: string }[]) {
    const ordered = deepestFirst(pairs, (p) => p.path);
    const result = await d.api.renameBatch(ordered);
    if (Array.isArray(result)) {
      result.forEach((r, i) => {
        const to = (r as { to?: unknown })?.to;
        if (typeof to === 'string') d.canvasRenamed?.(ordered[i].path, to);
      });
    }
    const err = batchError(result);
    if (err !== null) throw err;
  }

  async function inverse(a: UndoAction) {
    switch (a.kind) {
      case 'copy':
        return void (await d.api.deleteItems(a.targets, false));
      case 'move':
        for (const p of a.pairs) {
          const parent = parentPath(p.src);
          if (parent !== null) await moveBack(p.dst, parent, baseName(p.src), 'undo');
        }
        return;
      case 'rename':
        return renameFollowing(a.to, baseName(a.from));
      case 'batch':
        return renameBatch(a.pairs.map((p) => ({ path: p.to, newName: baseName(p.from) })));
      case 'create':
        return void (await d.api.deleteItems([a.path], false));
      case 'delete':
        return void (await d.api.restoreTrash(a.paths));
    }
  }

  async function forward(a: UndoAction) {
    switch (a.kind) {
      case 'copy':
        return void (await d.api.restoreTrash(a.targets));
      case 'move':
        for (const p of a.pairs) {
          const parent = parentPath(p.dst);
          if (parent !== null) await moveBack(p.src, parent, baseName(p.dst), 'redo');
        }
        return;
      case 'rename':
        return renameFollowing(a.from, baseName(a.to));
      case 'batch':
        return renameBatch(a.pairs.map((p) => ({ path: p.from, newName: baseName(p.to) })));
      case 'create':
        return void (await d.api.restoreTrash([a.path]));
      case 'delete':
        return void (await d.api.deleteItems(a.paths, false));
    }
  }

  const setState = (id: string, state: ActivityEntry['state']) =>
    store.set((list) => list.map((e) => (e.id === id ? { ...e, state } : e)));

  async function undo(id: string) {
    const entry = store.get().find((e) => e.id === id);
    if (!entry || entry.state !== 'done') return;
    try {
      await inverse(entry.action);
      setState(id, 'undone');
      d.toast(t('실행 취소: {label}', 'Undo: {label}', { label: entry.action.label }), 'ok');
    } catch (e) {
      d.toast(t('실행 취소 실패: {err}', 'Undo failed: {err}', { err: errorText(e) }), 'error');
    }
    d.refreshBoth();
  }

  async function redo(id: string) {
    const entry = store.get().find((e) => e.id === id);
    if (!entry || entry.state !== 'undone') return;
    try {
      await forward(entry.action);
      setState(id, 'done');
      d.toast(t('다시 실행: {label}', 'Redo: {label}', { label: entry.action.label }), 'ok');
    } catch (e) {
      d.toast(t('다시 실행 실패: {err}', 'Redo failed: {err}', { err: errorText(e) }), 'error');
    }
    d.refreshBoth();
  }

  const newest = (state: ActivityEntry['state']) => [...store.get()].reverse().find((e) => e.state === state);

  return {
    push(action: UndoAction) {
      const entry: ActivityEntry = { id: `log-${++counter}`, action, time: now(), state: 'done' };
      store.set((list) => [...list, entry].slice(-ACTIVITY_LIMIT));
    },
    undo,
    redo,
    async undoLatest() {
      const e = newest('done');
      if (!e) return d.toast(t('되돌릴 작업이 없습니다', 'Nothing to undo'), 'info');
      await undo(e.id);
    },
    async redoLatest() {
      const e = newest('undone');
      if (!e) return d.toast(t('다시 실행할 작업이 없습니다', 'Nothing to redo'), 'info');
      await redo(e.id);
    },
    clear() {
      store.set(() => []);
    },
  };
}

export const KIND_LABELS: Record<UndoAction['kind'], readonly [string, string]> = {
  copy: ['복사', 'Copy'],
  move: ['이동', 'Move'],
  rename: ['이름 변경', 'Rename'],
  batch: ['일괄 이름 변경', 'Batch rename'],
  create: ['생성', 'Create'],
  delete: ['삭제', 'Delete'],
};

/** The detail lines of an entry: what is shown, and the full paths as its tooltip. */
export function detailLines(a: UndoAction): { text: string; title: string }[] {
  const arrow = '  →  ';
  switch (a.kind) {
    case 'copy':
      return a.targets.map((p) => ({ text: baseName(p), title: p }));
    case 'move':
      return a.pairs.map((p) => ({ text: baseName(p.dst), title: `${p.src}${arrow}${p.dst}` }));
    case 'rename':
      return [{ text: `${baseName(a.from)}${arrow}${baseName(a.to)}`, title: `${a.from}${arrow}${a.to}` }];
    case 'batch':
      return a.pairs.map((p) => ({ text: `${baseName(p.from)}${arrow}${baseName(p.to)}`, title: `${p.from}${arrow}${p.to}` }));
    case 'create':
      return [{ text: baseName(a.path), title: a.path }];
    case 'delete':
      return a.paths.map((p) => ({ text: baseName(p), title: p }));
  }
}
