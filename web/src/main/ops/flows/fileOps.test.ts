import { beforeEach, describe, expect, it } from 'vitest';
import type { FileEntry, FileOpResult } from '../../../api/records';
import { defaultSettings } from '../../../settings/settings';
import { type PanelState, newPanelState, visibleRows } from '../../panel/panelState';
import { CommandError } from '../../../shell/commandError';
import { memoryStore } from '../../services/store';
import type { ToastAction } from '../../services/toasts';
import type { Side } from '../../types';
import type { UndoAction } from '../jobs/activity';
import { type JobChip, createJobs } from '../jobs/jobs';
import type { ArchiveFlows } from '../../places/archive';
import { type FlowApi, absoluteDestination, createFlows, namesLine } from './fileOps';
import type { ConflictRequest, DialogRequest } from './requests';
import { localPlaces } from '../../places/remote/standIn';

const file = (dir: string, name: string, modified = 1000, isDir = false): FileEntry => ({
  name, path: `${dir}/${name}`, isDir, size: 10, modified, ext: name.includes('.') ? name.split('.').pop()! : '', hidden: false, readonly: false,
});

/** A small in-memory back end with two folders. */
function world(opts: {
  fail?: Partial<Record<keyof FlowApi, unknown>>; settings?: Partial<ReturnType<typeof defaultSettings>>;
  /** The panels' rows stand for their folders: the clash check asks no listing of a folder a panel shows. */
  held?: boolean;
} = {}) {
  const folders: Record<string, FileEntry[]> = {
    '/l': [file('/l', 'a.txt', 2000), file('/l', 'b.txt')],
    '/r': [file('/r', 'a.txt', 500)],
    '/l/inner': [],
    '/other': [],
  };
  const calls: unknown[][] = [];
  const listed: string[] = [];
  const fails = (k: keyof FlowApi) => opts.fail?.[k];
  const reply = <T>(k: keyof FlowApi, v: T) => (fails(k) ? Promise.reject(fails(k)) : Promise.resolve(v));
  const transfer = (name: 'copy_items' | 'move_items') => (jobId: string, sources: string[], destDir: string, policy: string) => {
    calls.push([name, sources, destDir, policy]);
    const skip = policy === 'skip' ? sources.filter((s) => folders[destDir].some((e) => e.name === s.split('/').pop())) : [];
    const done = sources.filter((s) => !skip.includes(s));
    const result: FileOpResult = { processed: done.length, skipped: skip.length, undo: done.map((s) => ({ src: s, dst: `${destDir}/${s.split('/').pop()}`, undoable: true })) };
    return reply(name === 'copy_items' ? 'copyItems' : 'moveItems', result);
  };
  const api: FlowApi = {
    listDir: (path) => (listed.push(path), path in folders ? Promise.resolve(folders[path]) : Promise.reject('not found')),
    fileInfo: (path) =>
      path in folders || Object.values(folders).some((list) => list.some((e) => e.path === path))
        ? Promise.resolve({ size: 1, modified: 1 })
        : Promise.reject('정보를 읽을 수 없습니다: No such file or directory'),
    copyItems: transfer('copy_items'),
    moveItems: transfer('move_items'),
    deleteItems: (paths, permanent) => (calls.push(['delete_items', paths, permanent]), reply('deleteItems', paths.length)),
    createDir: (parent, name) => (calls.push(['create_dir', parent, name]), name === 'bad' ? Promise.reject('exists') : reply('createDir', `${parent}/${name}`)),
    createFile: (parent, name) => (calls.push(['create_file', parent, name]), reply('createFile', `${parent}/${name}`)),
    renameItem: (path, newName, overwrite) => {
      calls.push(['rename_item', path, newName, overwrite]);
      if (fails('renameItem')) return Promise.reject(fails('renameItem'));
      if (!overwrite && folders['/l'].some((e) => e.name === newName)) return Promise.reject(new CommandError('RENAME_EXISTS', 'RENAME_EXISTS'));
      return Promise.resolve(`/l/${newName}`);
    },
    editFile: (path, editor) => (calls.push(['edit_file', path, editor]), Promise.resolve(null)),
    openPath: (path) => (calls.push(['open_path', path]), Promise.resolve(null)),
    elevatedOp: (...a) => (calls.push(['elevated_op', ...a]), Promise.reject('이 플랫폼에서는 지원하지 않습니다')),
    wlxView: () => Promise.reject('no'),
    tempDir: () => Promise.resolve('/tmp'),
  };
  const panels: [PanelState, PanelState] = [
    { ...newPanelState('/l', { key: 'name', asc: true }), entries: folders['/l'], cursor: 1 },
    { ...newPanelState('/r', { key: 'name', asc: true }), entries: folders['/r'] },
  ];
  const toasts: [string, string, ToastAction?][] = [];
  const recorded: UndoAction[] = [];
  const loads: [Side, string, string | null | undefined][] = [];
  const refreshed: Side[] = [];
  let dialog: DialogRequest | null = null;
  let conflict: ConflictRequest | null = null;
  const chips = memoryStore<JobChip[]>([]);
  const settings = { ...defaultSettings(), ...opts.settings };
  const flows = createFlows({
    api,
    places: localPlaces(api.listDir, undefined, api),
    panel: (s) => panels[s],
    rows: (s) => visibleRows(panels[s], { showHidden: true }),
    active: () => 0,
    settings: () => settings,
    toast: (m, ty = 'info', action) => toasts.push([m, ty, action]),
    dialog: (r) => (dialog = r),
    conflict: (r) => (conflict = r),
    jobs: createJobs(chips, { setTimeout: () => 0 }),
    record: (a) => recorded.push(a),
    refreshPanel: (s) => void refreshed.push(s),
    heldListing: opts.held ? (path) => panels.find((p) => p.cwd === path)?.entries ?? null : undefined,
    loadFolder: async (side, path, cursor) => void loads.push([side, path, cursor]),
    setRenaming: () => {},
    newJobId: () => 'job-1',
    archives: {} as ArchiveFlows, // no archive is shown here
  });
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return {
    flows, calls, listed, toasts, recorded, loads, refreshed, chips, panels, settle,
    dialog: () => dialog as DialogRequest | null,
    conflict: () => conflict as ConflictRequest | null,
    input: () => dialog as Extract<DialogRequest, { kind: 'input' }>,
    confirm: () => dialog as Extract<DialogRequest, { kind: 'confirm' }>,
  };
}

beforeEach(() => localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' })));

describe('copy and move to the other panel', () => {
  it('asks for the destination with the other panel folder', () => {
    const w = world();
    w.panels[0].selected = new Set(['a.txt', 'b.txt']);
    w.flows.copyToOther();
    expect(w.input()).toMatchObject({ kind: 'input', title: 'Copy', message: 'Copy 2 items to:', value: '/r', okLabel: 'Copy' });
  });

  it('nothing to act on says so', () => {
    const w = world();
    w.panels[0].cursor = 0;
    w.flows.moveToOther();
    expect(w.toasts).toEqual([['No items selected', 'info', undefined]]);
  });

  it.each([
    ['relative text', 'r', 'Enter a normal folder path'],
    ['a virtual folder', '::recent', 'Cannot copy/move into a virtual folder'],
    ['a folder that does not exist', '/nope', 'The target folder does not exist'],
  ])('refuses %s', async (_, typed, msg) => {
    const w = world();
    await w.flows.copyOrMoveTo('copy', [file('/l', 'b.txt')], typed);
    expect(w.toasts).toEqual([[msg, 'error', undefined]]);
    expect(w.calls).toEqual([]);
  });

  it('one clash of two opens the sheet; Skip copies one and says so', async () => {
    const w = world();
    const done = w.flows.copyOrMoveTo('copy', w.panels[0].entries, '/r');
    await w.settle();
    expect(w.conflict()).toMatchObject({ title: 'Copy', totalCount: 2, items: [{ name: 'a.txt', srcModified: 2000, dstModified: 500 }] });
    w.conflict()!.onResolve('skip');
    await done;
    expect(w.calls).toEqual([['copy_items', ['/l/a.txt', '/l/b.txt'], '/r', 'skip']]);
    expect(w.toasts).toEqual([['Copy 1 done, 1 skipped', 'ok', undefined]]);
    expect(w.recorded).toEqual([{ kind: 'copy', targets: ['/r/b.txt'], label: 'Copy 1' }]);
    expect(w.chips.value[0].status).toBe('done');
  });

  it('cancelling the sheet does nothing', async () => {
    const w = world();
    const done = w.flows.copyOrMoveTo('move', w.panels[0].entries, '/r');
    await w.settle();
    w.conflict()!.onResolve(null);
    await done;
    expect(w.calls).toEqual([]);
  });

  it('names differing only in case do not clash', async () => {
    const w = world();
    await w.flows.copyOrMoveTo('move', [file('/l', 'A.txt')], '/r/');
    expect(w.conflict()).toBeNull();
    expect(w.calls).toEqual([['move_items', ['/l/A.txt'], '/r', 'skip']]);
    expect(w.recorded).toEqual([{ kind: 'move', pairs: [{ src: '/l/A.txt', dst: '/r/A.txt' }], label: 'Move 1' }]);
  });

  it('a folder a panel shows is checked against its rows; only the panel showing the target lists again after a copy', async () => {
    const w = world({ held: true });
    const done = w.flows.copyOrMoveTo('copy', w.panels[0].entries, '/r');
    await w.settle();
    expect(w.listed).toEqual([]);
    expect(w.conflict()).toMatchObject({ totalCount: 2, items: [{ name: 'a.txt', srcModified: 2000, dstModified: 500 }] });
    w.conflict()!.onResolve('overwrite');
    await done;
    expect(w.calls).toEqual([['copy_items', ['/l/a.txt', '/l/b.txt'], '/r', 'overwrite']]);
    expect(w.refreshed).toEqual([1]);
  });

  it.each([
    ['a move', 'move', '/r', [0, 1]],
    ['a copy into a folder below the left one', 'copy', '/l/inner', [0]],
    ['a copy into a folder no panel shows', 'copy', '/other', []],
  ] as const)('%s lists again the panels that show what changed', async (_, verb, target, sides) => {
    const w = world({ held: true });
    await w.flows.copyOrMoveTo(verb, [file('/l', 'b.txt')], target);
    expect(w.calls).toHaveLength(1);
    expect(w.refreshed).toEqual(sides);
  });

  it('a name taken since the panel was listed is kept: the copy skips it and says so', async () => {
    const w = world({ held: true });
    w.panels[1] = { ...w.panels[1], entries: [] }; // the panel has not heard of /r/a.txt yet
    await w.flows.copyOrMoveTo('copy', [file('/l', 'a.txt')], '/r');
    expect(w.conflict()).toBeNull();
    expect(w.calls).toEqual([['copy_items', ['/l/a.txt'], '/r', 'skip']]);
    expect(w.toasts).toEqual([['Copy 0 done, 1 skipped', 'ok', undefined]]);
  });

  it.each([
    [new CommandError('작업이 취소되었습니다', 'CANCELLED'), 'cancelled', 'Copy cancelled — some items may already have been processed', 'info'],
    ['No space left on device (os error 28)', 'error', 'No space left on device (os error 28)', 'error'],
  ])('a failure "%s" ends the chip %s', async (text, status, msg, type) => {
    const w = world({ fail: { copyItems: text } });
    await w.flows.copyOrMoveTo('copy', [file('/l', 'b.txt')], '/r');
    expect(w.chips.value[0].status).toBe(status);
    expect(w.toasts).toEqual([[msg, type, undefined]]);
  });

  it('a rights failure offers the retry, which answers the platform message', async () => {
    const w = world({ fail: { moveItems: 'Permission denied (os error 13)' } });
    await w.flows.copyOrMoveTo('move', [file('/l', 'b.txt')], '/r');
    const [, , action] = w.toasts[0];
    expect(action?.label).toBe('Retry as administrator');
    action!.run();
    await w.settle();
    expect(w.calls.at(-1)).toEqual(['elevated_op', 'move', ['/l/b.txt'], '/r', '']);
    expect(w.toasts.at(-1)).toEqual(['Not supported on this platform', 'error', undefined]);
  });
});

describe('delete', () => {
  it.each([
    ['Trash with confirmation', false, true, 'Delete', 'Send 1 items to the Recycle Bin:\nb.txt', true],
    ['permanent always asks', true, false, 'Delete permanently', 'Permanently delete 1 items (cannot be undone):\nb.txt', false],
  ])('%s', async (_, permanent, confirmDelete, title, message, primary) => {
    const w = world({ settings: { confirmDelete } });
    w.panels[0].cursor = 2;
    w.flows.deleteSelected(permanent);
    expect(w.confirm()).toMatchObject({ title, message, buttons: [{ label: title, danger: true, primary }, { label: 'Cancel' }] });
    w.confirm().buttons[0].action();
    await w.settle();
    expect(w.calls).toEqual([['delete_items', ['/l/b.txt'], permanent]]);
    expect(w.recorded).toEqual(permanent ? [] : [{ kind: 'delete', paths: ['/l/b.txt'], label: 'Delete 1' }]);
    expect(w.toasts).toEqual([['Deleted 1 items', 'ok', undefined]]);
  });

  it('a Trash delete with confirmation off runs at once', async () => {
    const w = world({ settings: { confirmDelete: false } });
    w.flows.deleteSelected(false);
    await w.settle();
    expect([w.dialog(), w.calls]).toEqual([null, [['delete_items', ['/l/a.txt'], false]]]);
  });

  it('lists five names and an ellipsis', () => expect(namesLine(['1', '2', '3', '4', '5', '6'])).toBe('1, 2, 3, 4, 5 …'));
});

describe('new folder and file', () => {
  it('"a | b | | c" creates a, b and c and puts the cursor on a', async () => {
    const w = world();
    w.flows.newFolder();
    expect(w.input()).toMatchObject({ title: 'New folder (| for multiple)', value: 'a.txt' });
    w.input().onOk('a | b | | c');
    await w.settle();
    expect(w.calls).toEqual([['create_dir', '/l', 'a'], ['create_dir', '/l', 'b'], ['create_dir', '/l', 'c']]);
    expect(w.loads).toEqual([[0, '/l', 'a']]);
    expect(w.recorded.map((a) => a.label)).toEqual(["New folder 'a'", "New folder 'b'", "New folder 'c'"]);
  });

  it('collects failures of several names', async () => {
    const w = world();
    w.flows.newFolder();
    w.input().onOk('bad|ok');
    await w.settle();
    expect(w.toasts).toEqual([['Failed to create: bad', 'error', undefined]]);
    expect(w.loads).toEqual([[0, '/l', 'ok']]);
  });

  it('an existing name says so and records nothing that undo could remove', async () => {
    const w = world();
    w.flows.newFolder();
    w.input().onOk('a.txt|new');
    await w.settle();
    expect(w.calls).toEqual([['create_dir', '/l', 'new']]);
    expect(w.toasts).toEqual([["'a.txt' already exists", 'error', undefined]]);
    expect(w.recorded).toEqual([expect.objectContaining({ kind: 'create', path: '/l/new' })]);
  });

  it('"." and ".." are refused before any call, for folders and files', async () => {
    const w = world();
    w.flows.newFolder();
    w.input().onOk('..|x/./y|.');
    w.flows.newFile();
    w.input().onOk('..');
    await w.settle();
    expect([w.calls, w.recorded, w.loads]).toEqual([[], [], []]);
    expect(w.toasts.map((x) => x[0])).toEqual(["'.., x/./y, .' cannot be used as a name", "'..' cannot be used as a name"]);
  });

  it('undo of a nested new folder removes only the first step that did not exist', async () => {
    const w = world();
    w.flows.newFolder();
    w.input().onOk('sub/deeper');
    await w.settle();
    expect(w.recorded).toEqual([expect.objectContaining({ kind: 'create', path: '/l/sub' })]);
  });

  it('a new file opens in the configured editor', async () => {
    const w = world({ settings: { editorPath: ' /usr/bin/ed ' } });
    w.flows.newFile();
    expect(w.input().value).toBe('New file.txt');
    w.input().onOk(' n.txt ');
    await w.settle();
    expect(w.calls).toEqual([['create_file', '/l', 'n.txt'], ['edit_file', '/l/n.txt', '/usr/bin/ed']]);
  });
});

describe('rename', () => {
  it('an existing name asks to overwrite; confirming repeats with overwrite', async () => {
    const w = world();
    const row = w.panels[0].entries[0];
    await w.flows.commitRename(0, row, 'b.txt');
    expect(w.confirm()).toMatchObject({ title: 'Overwrite', message: "An item named 'b.txt' already exists. Overwrite it?" });
    w.confirm().buttons[0].action();
    await w.settle();
    expect(w.calls).toEqual([['rename_item', '/l/a.txt', 'b.txt', false], ['rename_item', '/l/a.txt', 'b.txt', true]]);
    expect(w.recorded).toEqual([{ kind: 'rename', from: '/l/a.txt', to: '/l/b.txt', label: "Rename 'a.txt' → 'b.txt'" }]);
  });

  it.each([['blank', '  '], ['unchanged', ' a.txt ']])('%s text does nothing', async (_, text) => {
    const w = world();
    await w.flows.commitRename(0, w.panels[0].entries[0], text);
    expect(w.calls).toEqual([]);
  });
});

describe('destination paths', () => {
  it.each([
    ['/tmp/x/', '/tmp/x'],
    ['  /a  ', '/a'],
    ['a/b', null],
    ['~/x', null],
    ['', null],
  ])('%s', (text, want) => expect(absoluteDestination(text)).toBe(want));
});
