import { beforeEach, describe, expect, it } from 'vitest';
import type { FileEntry } from '../../../api/records';
import { defaultSettings } from '../../../settings/settings';
import { setJson } from '../../../settings/storage';
import { KEYS } from '../../../settings/stored';
import { type PanelState, newPanelState, visibleRows } from '../../panel/panelState';
import { memoryStore } from '../../services/store';
import type { Row, Side } from '../../types';
import { type JobChip, createJobs } from '../../ops/jobs/jobs';
import type { ArchiveFlows } from '../archive/flows';
import { type FlowApi, createFlows } from '../../ops/flows/fileOps';
import { localPlaces, remoteEntry, standInRemotes } from './standIn';
import type { ConflictRequest, DialogRequest } from '../../ops/flows/requests';

const local = (dir: string, name: string): FileEntry =>
  ({ name, path: `${dir}/${name}`, isDir: false, size: 3, modified: 1, ext: 'txt', hidden: false, readonly: false });

/** The left panel in the folder "docs" of the connection "Box", the right one in /r. */
function world(left = '::wfx\\Box\\docs', right = '/r') {
  setJson(KEYS.netConns, [{ id: 'c1', name: 'Box', protocol: 'sftp' }, { id: 'c2', name: 'Other', protocol: 'ftp' }]);
  const remote = standInRemotes({ '\\docs': [remoteEntry('a.txt'), remoteEntry('sub', true)], '\\in': [remoteEntry('a.txt')] });
  const localFolders: Record<string, FileEntry[]> = { '/r': [local('/r', 'a.txt')], '/l': [local('/l', 'a.txt'), local('/l', 'b.txt')] };
  const listDir = (path: string) => (path in localFolders ? Promise.resolve(localFolders[path]) : Promise.reject('no such folder'));
  const places = localPlaces(listDir, remote.sources);
  const panelAt = async (path: string): Promise<PanelState> => ({ ...newPanelState(path, { key: 'name', asc: true }), entries: await places.of(path).list(path) });
  const toasts: [string, string][] = [];
  const loads: [Side, string, string | null | undefined][] = [];
  const shown: Row[] = [];
  const opened: string[] = [];
  const refreshed: Side[] = [];
  let dialog: DialogRequest | null = null;
  let conflict: ConflictRequest | null = null;
  const chips = memoryStore<JobChip[]>([]);
  const api = {
    listDir, tempDir: () => Promise.resolve('/tmp/bm'), openPath: (path: string) => (opened.push(path), Promise.resolve(null)), fileInfo: () => Promise.resolve({ size: 1, modified: 1 }),
  } as unknown as FlowApi;
  const setup = async () => {
    const panels = [await panelAt(left), await panelAt(right)] as [PanelState, PanelState];
    const flows = createFlows({
      api,
      archives: {} as ArchiveFlows, // no archive is shown here
      places,
      panel: (s) => panels[s],
      rows: (s) => visibleRows(panels[s], { showHidden: true }),
      active: () => 0,
      settings: () => defaultSettings(),
      toast: (m, ty = 'info') => toasts.push([m, ty]),
      dialog: (r) => (dialog = r),
      conflict: (r) => (conflict = r),
      jobs: createJobs(chips, { setTimeout: () => 0 }),
      record: () => {},
      refreshPanel: (s) => refreshed.push(s),
      loadFolder: async (side, path, cursor) => void loads.push([side, path, cursor]),
      setRenaming: () => {},
      newJobId: () => 'job-7',
      showViewer: (_, row) => shown.push(row),
    });
    return { flows, panels };
  };
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return {
    setup, settle, calls: remote.calls, toasts, loads, shown, opened, refreshed, chips,
    input: () => dialog as Extract<DialogRequest, { kind: 'input' }>,
    confirm: () => dialog as Extract<DialogRequest, { kind: 'confirm' }>,
    conflict: () => conflict,
  };
}

const press = (d: { buttons: { label: string; action(): void }[] }, label: string) => d.buttons.find((b) => b.label === label)!.action();

beforeEach(() => localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' })));

describe('downloads and transfers out of a remote folder', () => {
  it('asks where to, pre-checks against the folder, and downloads what is left with the inner paths', async () => {
    const w = world();
    const { flows, panels } = await w.setup();
    panels[0].selected = new Set(['a.txt', 'sub']);
    flows.copyToOther();
    expect(w.input()).toMatchObject({ title: 'Download', message: '2 items to:', value: '/r', okLabel: 'Copy' });
    w.input().onOk(' /r ');
    await w.settle();
    expect(w.conflict()).toMatchObject({ title: 'Copy', totalCount: 2, policies: ['overwrite', 'skip'] });
    expect(w.conflict()!.items.map((i) => i.name)).toEqual(['a.txt']);
    w.conflict()!.onResolve('skip');
    await w.settle();
    expect(w.calls.at(-1)).toEqual(['net:c1', 'download', [{ path: '\\docs\\sub', isDir: true }], '/r', false]);
    expect(w.chips.get()[0]).toMatchObject({ op: 'copy', label: 'Copy 1 → r', status: 'done' });
    expect(w.toasts.at(-1)).toEqual(['Copy 1 done', 'ok']);
    expect(w.refreshed).toEqual([0, 1]);
  });

  it('a move titles the dialog as such; skipping every item sends nothing', async () => {
    const w = world();
    const { flows, panels } = await w.setup();
    panels[0].cursor = visibleRows(panels[0], { showHidden: true }).findIndex((r) => r.name === 'a.txt');
    flows.moveToOther();
    expect(w.input().title).toBe('Move (download, then delete source)');
    w.input().onOk('/r');
    await w.settle();
    w.conflict()!.onResolve('skip');
    await w.settle();
    expect(w.toasts.at(-1)).toEqual(['All skipped — nothing to transfer', 'info']);
    expect(w.calls.some((c) => c[1] === 'download')).toBe(false);
  });

  it.each([
    ['::wfx', '/r', 'Cannot transfer from the network root — enter a plugin folder first'],
    ['::wfx\\Box\\docs', '::wfx\\Other', 'Transfers between different WFX plugins are not supported'],
    ['::wfx\\Box\\docs', '::wfx', 'Transfers between different WFX plugins are not supported'],
    ['::wfx\\Box\\docs', '::recent', 'Switch the target panel to a normal folder'],
  ])('from %s to %s is refused', async (left, right, text) => {
    const w = world(left, right);
    const { flows, panels } = await w.setup();
    panels[0].cursor = 1;
    flows.copyToOther();
    expect(w.toasts.at(-1)).toEqual([text, 'error']);
  });

  it('within one remote each item is moved by name after a confirmation', async () => {
    const w = world('::wfx\\Box\\docs', '::wfx\\box\\in');
    const { flows, panels } = await w.setup();
    panels[0].selected = new Set(['a.txt', 'sub']);
    flows.moveToOther();
    expect(w.confirm().message).toBe('Move 2 items within the plugin:\n→ 🌐 box › in');
    press(w.confirm(), 'Move');
    await w.settle();
    expect(w.calls.filter((c) => c[1] === 'renmov')).toEqual([
      ['net:c1', 'renmov', '\\docs\\sub', '\\in\\sub', true, true],
      ['net:c1', 'renmov', '\\docs\\a.txt', '\\in\\a.txt', true, true],
    ]);
    expect(w.toasts.at(-1)).toEqual(['Move 2 done', 'ok']);
  });

  it('a typed destination must be a local folder', async () => {
    const w = world();
    const { flows, panels } = await w.setup();
    panels[0].cursor = 1;
    flows.copyToOther();
    w.input().onOk('relative/dir');
    await w.settle();
    expect(w.toasts.at(-1)).toEqual(['Enter a normal folder path', 'error']);
  });
});

describe('uploads into a remote folder', () => {
  it('sends local items to the folder inner path after the pre-check', async () => {
    const w = world('/l', '::wfx\\Box\\docs');
    const { flows } = await w.setup();
    await flows.copyOrMoveTo('move', [local('/l', 'b.txt')], '::wfx\\Box\\docs');
    expect(w.calls.at(-1)).toEqual(['net:c1', 'upload', ['/l/b.txt'], '\\docs', true]);
    expect(w.chips.get()[0]).toMatchObject({ op: 'move', label: 'Move 1 → 🌐 Box' });
  });

  it('overwriting a clashing name sends every item', async () => {
    const w = world('/l', '::wfx\\Box\\docs');
    const { flows } = await w.setup();
    const going = flows.copyOrMoveTo('copy', [local('/l', 'a.txt'), local('/l', 'b.txt')], '::wfx\\Box\\docs');
    await w.settle();
    w.conflict()!.onResolve('overwrite');
    await going;
    expect(w.calls.at(-1)).toEqual(['net:c1', 'upload', ['/l/a.txt', '/l/b.txt'], '\\docs', false]);
  });

  it.each([
    ['::wfx', [local('/l', 'b.txt')], 'You can only copy into a WFX plugin folder'],
    ['::wfx\\Box\\docs', [{ name: 'x', path: '::wfx\\Other\\x', isDir: false }], 'Virtual items cannot be uploaded'],
  ])('into %s is refused', async (target, items, text) => {
    const w = world('/l', '/r');
    const { flows } = await w.setup();
    await flows.copyOrMoveTo('copy', items, target);
    expect(w.toasts.at(-1)).toEqual([text, 'error']);
  });
});

describe('delete, new folder, rename and view in a remote folder', () => {
  it('deletes after the remote confirmation and refreshes the panel', async () => {
    const w = world();
    const { flows, panels } = await w.setup();
    panels[0].selected = new Set(['a.txt', 'sub']);
    flows.deleteSelected(false);
    expect(w.confirm()).toMatchObject({ title: 'Delete on remote', message: 'Delete 2 items on the remote side (no Recycle Bin — cannot be undone):\nsub, a.txt' });
    press(w.confirm(), 'Delete');
    await w.settle();
    expect(w.calls.at(-1)).toEqual(['net:c1', 'delete', [{ path: '\\docs\\sub', isDir: true }, { path: '\\docs\\a.txt', isDir: false }]]);
    expect(w.toasts.at(-1)).toEqual(['Deleted 2 items', 'ok']);
    expect(w.refreshed).toEqual([0, 1]);
  });

  it.each([
    ['::wfx', 'delete', 'Cannot delete at the network root'],
    ['::wfx', 'mkdir', 'Cannot create at the network root'],
    ['::wfx', 'newfile', 'Cannot create inside a virtual folder'],
    ['::wfx\\Box\\docs', 'newfile', 'Cannot create inside a virtual folder'],
  ])('in %s, %s is refused', async (where, what, text) => {
    const w = world(where);
    const { flows } = await w.setup();
    if (what === 'delete') flows.deleteSelected(true);
    else if (what === 'mkdir') flows.newFolder();
    else flows.newFile();
    expect(w.toasts.at(-1)).toEqual([text, 'error']);
  });

  it('makes a remote folder and puts the cursor on it; a name with a separator is refused', async () => {
    const w = world();
    const { flows } = await w.setup();
    flows.newFolder();
    expect(w.input().title).toBe('New remote folder');
    w.input().onOk(' new ');
    await w.settle();
    expect(w.calls.at(-1)).toEqual(['net:c1', 'mkdir', '\\docs\\new']);
    expect(w.loads.at(-1)).toEqual([0, '::wfx\\Box\\docs', 'new']);
    flows.newFolder();
    w.input().onOk('a\\b');
    expect(w.toasts.at(-1)).toEqual(["'a\\b' cannot be used as a name", 'error']);
  });

  it('renames within the folder without overwriting', async () => {
    const w = world();
    const { flows, panels } = await w.setup();
    await flows.commitRename(0, visibleRows(panels[0], { showHidden: true })[2], 'c.txt');
    expect(w.calls.at(-1)).toEqual(['net:c1', 'renmov', '\\docs\\a.txt', '\\docs\\c.txt', true, false]);
    expect(w.loads.at(-1)).toEqual([0, '::wfx\\Box\\docs', 'c.txt']);
  });

  it('F3 fetches the file into a folder of its own below the temporary folder and shows the copy', async () => {
    const w = world();
    const { flows, panels } = await w.setup();
    panels[0].cursor = visibleRows(panels[0], { showHidden: true }).findIndex((r) => r.name === 'a.txt');
    await flows.view(false);
    const [, verb, remotePath, dest] = w.calls.at(-1)!;
    expect([verb, remotePath]).toEqual(['fetch', '\\docs\\a.txt']);
    expect(dest).toMatch(/^\/tmp\/bm\/remote-/);
    expect(w.shown[0]).toMatchObject({ name: 'a.txt', path: `${dest}/a.txt` });
  });

  it('Enter on a remote file the remote leaves to us fetches it and opens the copy', async () => {
    const w = world();
    const { flows, panels } = await w.setup();
    const row = visibleRows(panels[0], { showHidden: true }).find((r) => r.name === 'a.txt')!;
    await flows.remote.open(0, row);
    expect(w.calls.filter((c) => c[1] === 'execute' || c[1] === 'fetch').map((c) => c.slice(1, 3))).toEqual([['execute', '\\docs\\a.txt'], ['fetch', '\\docs\\a.txt']]);
    expect(w.opened[0]).toMatch(/^\/tmp\/bm\/remote-.*\/a\.txt$/);
  });
});
