import { beforeEach, describe, expect, it } from 'vitest';
import { memoryStore } from '../../services/store';
import { type ActivityApi, type ActivityEntry, type UndoAction, createActivity, deepestFirst } from './activity';

type Call = [string, ...unknown[]];

/** A back end that records its calls; a move lands at `landAs` when given. */
function fakeApi(opts: { landAs?: string; fail?: Partial<Record<keyof ActivityApi, string>> } = {}) {
  const calls: Call[] = [];
  const answer = <T>(name: keyof ActivityApi, value: T): Promise<T> =>
    opts.fail?.[name] ? Promise.reject(opts.fail[name]) : Promise.resolve(value);
  const api: ActivityApi = {
    deleteItems: (paths, permanent) => (calls.push(['delete_items', paths, permanent]), answer('deleteItems', paths.length)),
    restoreTrash: (paths) => (calls.push(['restore_trash', paths]), answer('restoreTrash', null)),
    moveItems: (jobId, sources, destDir, policy) => {
      calls.push(['move_items', jobId.replace(/-\d+-\d+$/, ''), sources, destDir, policy]);
      const dst = opts.landAs ?? `${destDir}/${sources[0].split('/').pop()}`;
      return answer('moveItems', { processed: 1, skipped: 0, undo: [{ src: sources[0], dst, undoable: true }] });
    },
    renameItem: (path, newName, overwrite) => (calls.push(['rename_item', path, newName, overwrite]), answer('renameItem', `${path.replace(/[^/]+$/, '')}${newName}`)),
    renameBatch: (pairs) => (calls.push(['rename_batch', pairs]), answer('renameBatch', pairs.map(() => ({ to: 'x', error: null })))),
  };
  return { api, calls };
}

function setup(opts: Parameters<typeof fakeApi>[0] = {}) {
  const store = memoryStore<ActivityEntry[]>([]);
  const { api, calls } = fakeApi(opts);
  const toasts: [string, string][] = [];
  let refreshed = 0;
  const log = createActivity(store, { api, toast: (m, ty) => toasts.push([m, ty]), refreshBoth: () => refreshed++, now: () => 1000 });
  return { store, log, calls, toasts, refreshed: () => refreshed };
}

describe('undo and redo by kind', () => {
  beforeEach(() => localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' })));

  it.each<[string, UndoAction, Call[], Call[]]>([
    ['copy', { kind: 'copy', targets: ['/r/a'], label: 'Copy 1' }, [['delete_items', ['/r/a'], false]], [['restore_trash', ['/r/a']]]],
    ['create', { kind: 'create', path: '/l/n', label: 'New' }, [['delete_items', ['/l/n'], false]], [['restore_trash', ['/l/n']]]],
    ['delete', { kind: 'delete', paths: ['/l/x'], label: 'Delete 1' }, [['restore_trash', ['/l/x']]], [['delete_items', ['/l/x'], false]]],
    ['rename', { kind: 'rename', from: '/l/a.txt', to: '/l/b.txt', label: 'R' },
      [['rename_item', '/l/b.txt', 'a.txt', false]], [['rename_item', '/l/a.txt', 'b.txt', false]]],
    ['move with the same name', { kind: 'move', pairs: [{ src: '/l/a', dst: '/r/a' }], label: 'Move 1' },
      [['move_items', 'job-undo', ['/r/a'], '/l', 'rename']], [['move_items', 'job-redo', ['/l/a'], '/r', 'rename']]],
    ['batch, deepest first', { kind: 'batch', pairs: [{ from: '/l/d', to: '/l/e' }, { from: '/l/e/x', to: '/l/e/y' }], label: 'B' },
      [['rename_batch', [{ path: '/l/e/y', newName: 'x' }, { path: '/l/e', newName: 'd' }]]],
      [['rename_batch', [{ path: '/l/e/x', newName: 'y' }, { path: '/l/d', newName: 'e' }]]]],
  ])('%s', async (_, action, undoCalls, redoCalls) => {
    const s = setup();
    s.log.push(action);
    await s.log.undoLatest();
    expect(s.calls).toEqual(undoCalls);
    expect(s.store.value[0].state).toBe('undone');
    s.calls.length = 0;
    await s.log.redoLatest();
    expect(s.calls).toEqual(redoCalls);
    expect(s.store.value[0].state).toBe('done');
    expect(s.toasts.map((x) => x[0])).toEqual([`Undo: ${action.label}`, `Redo: ${action.label}`]);
    expect(s.refreshed()).toBe(2);
  });

  it('undo of a move renamed on a clash moves it back and gives back the source name', async () => {
    const s = setup({ landAs: '/l/a (2).txt' });
    s.log.push({ kind: 'move', pairs: [{ src: '/l/a.txt', dst: '/r/a (2).txt' }], label: 'Move 1' });
    await s.log.undoLatest();
    expect(s.calls).toEqual([
      ['move_items', 'job-undo', ['/r/a (2).txt'], '/l', 'rename'],
      ['rename_item', '/l/a (2).txt', 'a.txt', false],
    ]);
  });

  it('a move back that lands on a clash renames the item where it actually landed', async () => {
    const s = setup({ landAs: '/l/a (3).txt' });
    s.log.push({ kind: 'move', pairs: [{ src: '/l/a.txt', dst: '/r/a (2).txt' }], label: 'Move 1' });
    await s.log.undoLatest();
    expect(s.calls[1]).toEqual(['rename_item', '/l/a (3).txt', 'a.txt', false]);
  });

  it('undo of a Trash delete fails with the back-end message and stays done', async () => {
    const s = setup({ fail: { restoreTrash: 'not supported here' } });
    s.log.push({ kind: 'delete', paths: ['/l/x'], label: 'Delete 1' });
    await s.log.undoLatest();
    expect(s.store.value[0].state).toBe('done');
    expect(s.toasts).toEqual([['Undo failed: not supported here', 'error']]);
  });

  it('a batch result with an error fails the undo', async () => {
    const s = setup();
    s.calls.length = 0;
    const api = fakeApi().api;
    api.renameBatch = () => Promise.resolve([{ to: null, error: 'busy' }]);
    const store = memoryStore<ActivityEntry[]>([]);
    const toasts: string[] = [];
    const log = createActivity(store, { api, toast: (m) => toasts.push(m), refreshBoth: () => {} });
    log.push({ kind: 'batch', pairs: [{ from: '/a', to: '/b' }], label: 'B' });
    await log.undoLatest();
    expect(toasts).toEqual(['Undo failed: busy']);
    expect(store.value[0].state).toBe('done');
  });

  it('nothing to undo or redo says so', async () => {
    const s = setup();
    await s.log.undoLatest();
    await s.log.redoLatest();
    expect(s.toasts).toEqual([['Nothing to undo', 'info'], ['Nothing to redo', 'info']]);
  });

  it('undo takes the newest done entry; redo the newest undone entry', async () => {
    const s = setup();
    s.log.push({ kind: 'create', path: '/1', label: 'one' });
    s.log.push({ kind: 'create', path: '/2', label: 'two' });
    await s.log.undoLatest();
    await s.log.undoLatest();
    await s.log.redoLatest();
    expect(s.store.value.map((e) => e.state)).toEqual(['undone', 'done']);
  });

  it('the 51st entry drops the oldest', () => {
    const s = setup();
    for (let i = 1; i <= 51; i++) s.log.push({ kind: 'create', path: `/${i}`, label: `${i}` });
    expect(s.store.value).toHaveLength(50);
    expect(s.store.value[0]).toMatchObject({ id: 'log-2', action: { path: '/2' } });
  });
});

describe('deepest first', () => {
  it('orders by segment count and keeps ties in order', () => {
    expect(deepestFirst(['/a', '/a/b/c', '/x/y', '/a/b'], (p) => p)).toEqual(['/a/b/c', '/x/y', '/a/b', '/a']);
  });
});
