import { beforeEach, describe, expect, it } from 'vitest';
import { type PanelApi, createController } from './controller';
import { defaultSettings } from '../settings/settings';
import { memoryWindowStores } from './memoryStores';
import type { FileEntry } from './types';

const dir = (parent: string, name: string, isDir = true): FileEntry => ({
  name, path: parent === '/' ? `/${name}` : `${parent}/${name}`, isDir, size: 0, modified: 0, ext: '', hidden: false, readonly: false,
});

// A tree answered by a fake listing whose answers can be held back.
function setup(tree: Record<string, string[]>) {
  const held = new Map<string, () => void>();
  const holdNext = new Set<string>();
  const api: PanelApi = {
    listDir: (path) =>
      new Promise((resolve, reject) => {
        const answer = () => (tree[path] ? resolve(tree[path].map((n) => dir(path, n.replace('.', ''), !n.includes('.')))) : reject(`no such folder: ${path}`));
        if (holdNext.delete(path)) held.set(path, answer);
        else answer();
      }),
    listDirRecursive: async (path) => (tree[path] ?? []).map((n) => dir(path, `deep-${n}`, false)),
    recentFiles: async () => [],
    openPath: async () => null,
    resolveShortcut: async () => null,
    everythingList: async () => { throw 'Command everything_list not found'; },
  };
  const toasts: string[] = [];
  const stores = memoryWindowStores();
  const ctl = createController({ api, ...stores, settings: () => defaultSettings('en'), toast: (m) => toasts.push(m), loadingDelayMs: 0 });
  const flush = () => new Promise((r) => setTimeout(r, 0));
  const cursorName = () => ctl.rowsOf(0)[stores.panels.value[0].cursor]?.name;
  return { ctl, stores, toasts, held, holdNext, flush, cursorName };
}

const tree = { '/': ['home', 'tmp'], '/home': ['a', 'b', 'c'], '/home/b': ['x.txt'], '/tmp': [] };

describe('panel navigation', () => {
  beforeEach(() => localStorage.clear());

  it('going up puts the cursor on the folder just left; the root has no parent row', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    t.ctl.navigate(0, '/home/b');
    await t.flush();
    expect(t.stores.panels.value[0].cwd).toBe('/home/b');
    t.ctl.goUp(0);
    await t.flush();
    expect([t.stores.panels.value[0].cwd, t.cursorName()]).toEqual(['/home', 'b']);
    t.ctl.goUp(0);
    await t.flush();
    expect(t.ctl.rowsOf(0).map((r) => r.name)).toEqual(['home', 'tmp']);
  });

  it('the latest request wins even when an older answer arrives last', async () => {
    const t = setup(tree);
    t.holdNext.add('/home');
    const a = t.ctl.loadFolder(0, '/home');
    const b = t.ctl.loadFolder(0, '/tmp');
    await b;
    t.held.get('/home')!();
    expect(await a).toBe(false);
    expect(t.stores.panels.value[0].cwd).toBe('/tmp');
    expect(t.stores.loading.value[0]).toBe(false);
  });

  it('a failed listing shows its error and keeps the rows', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    t.ctl.navigate(0, '/nope');
    await t.flush();
    expect(t.toasts).toEqual(['no such folder: /nope']);
    expect(t.stores.panels.value[0].cwd).toBe('/home');
  });

  it('back and forward walk the history', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    t.ctl.navigate(0, '/tmp');
    await t.flush();
    t.ctl.goBack(0);
    await t.flush();
    expect(t.stores.panels.value[0].cwd).toBe('/home');
    t.ctl.goForward(0);
    await t.flush();
    expect(t.stores.panels.value[0].cwd).toBe('/tmp');
  });

  it('a tab locked with "tab" opens navigation in a new tab', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    t.ctl.tabSetLock(0, 0, 'tab');
    t.ctl.navigate(0, '/tmp');
    await t.flush();
    expect(t.stores.tabs.value[0]).toEqual({ tabs: [{ cwd: '/home', lock: 'tab' }, { cwd: '/tmp', lock: 'none' }], active: 1 });
    expect(t.stores.panels.value[0].cwd).toBe('/tmp');
  });

  it('switching tabs shows the tab folder; closing the active one shows the remaining', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    t.ctl.tabNew(0);
    t.ctl.navigate(0, '/tmp');
    await t.flush();
    expect(t.stores.tabs.value[0].tabs.map((x) => x.cwd)).toEqual(['/home', '/tmp']);
    t.ctl.tabClose(0);
    await t.flush();
    expect(t.stores.panels.value[0].cwd).toBe('/home');
    t.ctl.tabClose(0);
    expect(t.toasts).toHaveLength(1);
  });

  it('a soft refresh keeps the cursor name and drops selections that are gone', async () => {
    const local: Record<string, string[]> = { ...tree };
    const t = setup(local);
    await t.ctl.loadFolder(0, '/home', 'c');
    t.ctl.toggleSelected(0, 'a');
    t.ctl.toggleSelected(0, 'c');
    local['/home'] = ['0new', 'c'];
    t.ctl.softRefresh(0);
    await t.flush();
    expect(t.cursorName()).toBe('c');
    expect([...t.stores.panels.value[0].selected]).toEqual(['c']);
  });

  it('view mode and thumbnail size are remembered per folder', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    t.ctl.setViewMode(0, 'thumbs');
    t.ctl.setThumbSize(0, 999);
    await t.ctl.loadFolder(0, '/tmp');
    t.ctl.setViewMode(0, 'detail');
    expect(t.stores.thumbSizes.value[0]).toBe(104);
    await t.ctl.loadFolder(0, '/home');
    expect([t.stores.viewModes.value[0], t.stores.thumbSizes.value[0]]).toEqual(['thumbs', 320]);
  });

  it('the branch view lists every file below the folder; asked again or by the parent row it returns', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    t.ctl.toggleBranchView(0);
    await t.flush();
    expect([t.stores.panels.value[0].branch, t.ctl.rowsOf(0).map((r) => r.name)]).toEqual([
      true, ['..', 'deep-a', 'deep-b', 'deep-c'],
    ]);
    t.ctl.openRow(0, t.ctl.rowsOf(0)[0]);
    await t.flush();
    expect([t.stores.panels.value[0].branch, t.stores.panels.value[0].cwd]).toEqual([false, '/home']);
    await t.ctl.loadFolder(0, '::recent');
    t.ctl.toggleBranchView(0);
    expect(t.toasts).toEqual(['Branch view works only in normal folders']);
  });

  it('closing a tab whose listing is still on its way leaves the surviving tab on its own folder', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    t.ctl.tabSetLock(0, 0, 'allow');
    t.ctl.tabNew(0);
    t.ctl.navigate(0, '/tmp');
    await t.flush();
    t.ctl.tabNew(0);
    t.ctl.navigate(0, '/home/b');
    await t.flush();
    t.ctl.tabSwitch(0, 1);
    await t.flush();
    // A double-click on the third tab: the first click switches, the second closes it.
    t.holdNext.add('/home/b');
    t.ctl.tabSwitch(0, 2);
    t.ctl.tabClose(0, 2);
    t.held.get('/home/b')!();
    await t.flush();
    expect(t.stores.panels.value[0].cwd).toBe('/tmp');
    expect(t.stores.tabs.value[0]).toEqual({ tabs: [{ cwd: '/home', lock: 'allow' }, { cwd: '/tmp', lock: 'none' }], active: 1 });
    expect(t.stores.loading.value[0]).toBe(false);
  });

  it.each([
    ['a refresh', (t: ReturnType<typeof setup>) => t.ctl.refreshPanel(0)],
    ['a soft refresh', (t: ReturnType<typeof setup>) => t.ctl.softRefresh(0)],
  ])('a cursor move made while %s is on its way stands', async (_, refresh) => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home', 'a');
    t.holdNext.add('/home');
    refresh(t);
    t.ctl.setCursor(0, 3);
    t.held.get('/home')!();
    await t.flush();
    expect(t.cursorName()).toBe('c');
  });

  it('after the cursor row is deleted, a refresh keeps the cursor at the same position', async () => {
    const local: Record<string, string[]> = { ...tree, '/home': ['a', 'b', 'c', 'd'] };
    const t = setup(local);
    await t.ctl.loadFolder(0, '/home', 'b');
    local['/home'] = ['a', 'c', 'd'];
    t.ctl.refreshPanel(0);
    await t.flush();
    expect(t.cursorName()).toBe('c');
    local['/home'] = ['a'];
    t.ctl.refreshPanel(0);
    await t.flush();
    expect(t.cursorName()).toBe('a');
  });

  it('the close action closes the multi-selected tabs when two or more are selected', async () => {
    const t = setup(tree);
    await t.ctl.loadFolder(0, '/home');
    for (const path of ['/tmp', '/home/b', '/']) {
      t.ctl.tabNew(0);
      t.ctl.navigate(0, path);
      await t.flush();
    }
    t.ctl.tabClick(0, 1, { ctrl: true, shift: false });
    t.ctl.tabClick(0, 2, { ctrl: true, shift: false });
    t.ctl.tabCloseAction(0);
    await t.flush();
    expect(t.stores.tabs.value[0]).toEqual({ tabs: [{ cwd: '/home', lock: 'none' }, { cwd: '/', lock: 'none' }], active: 1 });
    t.ctl.tabCloseAction(0);
    await t.flush();
    expect(t.stores.tabs.value[0].tabs.map((x) => x.cwd)).toEqual(['/home']);
    expect(t.stores.panels.value[0].cwd).toBe('/home');
  });
});
