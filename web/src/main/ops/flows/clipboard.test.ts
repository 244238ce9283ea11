import { describe, expect, it } from 'vitest';
import { CommandError } from '../../../shell/commandError';
import { defaultSettings } from '../../../settings/settings';
import { type PanelState, newPanelState } from '../../panel/panelState';
import type { Row } from '../../types';
import type { UndoAction } from '../jobs/activity';
import { type ClipApi, type PageClip, createClipboardFlows, nameFromText, suggestedName } from './clipboard';
import { createDrops, movingItems, panelAt } from './drops';
import { createRenameFlows } from './renames';
import type { DialogRequest } from './requests';
import { localPlaces } from '../../places/remote/standIn';

const row = (dir: string, name: string, extra: Partial<Row> = {}): Row => ({
  name, path: `${dir}/${name}`, isDir: false, size: 1, modified: 0, ext: name.split('.').pop() ?? '', hidden: false, readonly: false, ...extra,
});

function world(opts: { page?: PageClip | null; cwd?: [string, string]; failLinkAt?: number } = {}) {
  const [lcwd, rcwd] = opts.cwd ?? ['/l', '/r'];
  const panels: [PanelState, PanelState] = [
    { ...newPanelState(lcwd, { key: 'name', asc: true }), entries: [row(lcwd, 'a.txt'), row(lcwd, 'b.txt'), row(lcwd, 'c.txt')], cursor: 1 },
    { ...newPanelState(rcwd, { key: 'name', asc: true }), entries: [], cursor: 0 },
  ];
  const rows = (x: 0 | 1): Row[] => [{ ...row('', '..'), isUp: true }, ...panels[x].entries];
  const calls: unknown[][] = [];
  const toasts: [string, string | undefined][] = [];
  const dialogs: DialogRequest[] = [];
  const recorded: UndoAction[] = [];
  let links = 0;
  const api: ClipApi = {
    clipboardSeq: async () => 0,
    readClipboard: async () => ({ kind: 'empty', text: null }),
    stashClipboard: async (kind, data) => (calls.push(['stash', kind, data]), null),
    saveClipFile: async (parent, name, overwrite) => {
      calls.push(['save', parent, name, overwrite]);
      if (!overwrite && name === 'taken.txt') throw new CommandError('EXISTS', 'EXISTS');
      return `${parent}/${name}`;
    },
    createSymlink: async (linkPath, target) => {
      calls.push(['link', linkPath, target]);
      if (++links === opts.failLinkAt) throw '같은 이름의 항목이 이미 존재합니다';
    },
    resolveShortcut: async () => ({ target: '', isDir: false }),
    fileInfo: async (path) => ({ linkTarget: path === '/l/ln' ? '../t/dir' : null, isDir: path === '/t/dir' }),
    readTextEnc: async () => ({ text: 'body', truncated: true, binary: false }),
    copyImageToClipboard: async () => Promise.reject('이 플랫폼에서는 지원하지 않습니다'),
  };
  const written: string[] = [];
  let active: 0 | 1 = 0;
  const deps = {
    api,
    system: {
      read: async () => opts.page ?? null,
      writeText: async (t: string) => void written.push(t),
      encodeImage: async () => 'iVBO',
    },
    panel: (x: 0 | 1) => panels[x],
    rows,
    active: () => active,
    settings: () => defaultSettings(),
    toast: (m: string, type?: string) => void toasts.push([m, type]),
    dialog: (r: DialogRequest | null) => void (r && dialogs.push(r)),
    record: (a: UndoAction) => void recorded.push(a),
    loadFolder: async (x: number, path: string, cursor?: string | null) => void calls.push(['load', x, path, cursor]),
    refreshPanel: (x: number) => void calls.push(['refresh', x]),
    navigate: (x: number, path: string, cursor?: string | null) => void calls.push(['navigate', x, path, cursor ?? null]),
    transfer: async (verb: string, items: { path: string }[], target: string) => void calls.push([verb, items.map((i) => i.path), target]),
    now: () => new Date(2024, 2, 7, 9, 5, 1),
    places: localPlaces(async () => []),
  };
  const clip = createClipboardFlows(deps);
  const select = (...names: string[]) => (panels[0] = { ...panels[0], selected: new Set(names) });
  return { clip, deps, calls, toasts, dialogs, recorded, written, panels, select, setActive: (x: 0 | 1) => (active = x) };
}

describe('suggested names', () => {
  it('a text gives its first line without forbidden characters', () => {
    expect(nameFromText('\n a/b: c?\nmore')).toBe('a b c');
    expect(nameFromText('x'.repeat(50))).toHaveLength(40);
  });
  it('the cursor row wins, then the text, then the time', () => {
    const now = new Date(2024, 2, 7, 9, 5, 1);
    expect(suggestedName('text', 'hello', row('/l', 'note.md'), 'txt', now)).toBe('note.txt');
    expect(suggestedName('text', 'hello', row('/l', 'dir.v2', { isDir: true }), 'txt', now)).toBe('dir.v2.txt');
    expect(suggestedName('text', 'hello', undefined, 'txt', now)).toBe('hello.txt');
    expect(suggestedName('image', '', undefined, 'png', now)).toBe('Pasted 2024-03-07 09-05-01.png');
  });
});

describe('the window clipboard', () => {
  it('cut then paste moves the rows once; copy pastes again and again', async () => {
    const w = world();
    w.select('a.txt', 'b.txt');
    await w.clip.cut();
    expect(w.toasts).toEqual([['Cut 2 — paste with Ctrl+V', 'ok']]);
    w.setActive(1);
    await w.clip.paste();
    expect(w.calls).toEqual([['move', ['/l/a.txt', '/l/b.txt'], '/r']]);
    await w.clip.paste();
    expect(w.toasts.at(-1)).toEqual(['Clipboard is empty', 'info']);
    w.setActive(0);
    await w.clip.copy();
    w.setActive(1);
    await w.clip.paste();
    await w.clip.paste();
    expect(w.calls.filter((c) => c[0] === 'copy')).toHaveLength(2);
  });

  it('copies only from normal folders and pastes only into them', async () => {
    const w = world({ cwd: ['::recent', '/r'] });
    await w.clip.copy();
    expect(w.toasts).toEqual([['Can only copy from a normal folder', 'error']]);
  });

  it('saves a pasted text under the chosen name and asks before overwriting', async () => {
    const w = world({ page: { kind: 'text', text: '한글' } });
    w.panels[0] = { ...w.panels[0], cursor: 0 };
    await w.clip.paste();
    const ask = w.dialogs[0] as Extract<DialogRequest, { kind: 'input' }>;
    expect([ask.title, ask.value, ask.exts?.map((x) => x.value)]).toEqual(['Save text as file', '한글.txt', ['txt', 'md', 'json', 'csv', 'html']]);
    ask.onOk(' taken.txt ');
    await new Promise((r) => setTimeout(r, 0));
    expect(w.calls[0]).toEqual(['stash', 'text', '7ZWc6riA']);
    const confirm = w.dialogs[1] as Extract<DialogRequest, { kind: 'confirm' }>;
    expect(confirm.message).toBe("'taken.txt' already exists. Overwrite?");
    confirm.buttons[0].action();
    await new Promise((r) => setTimeout(r, 0));
    expect(w.calls.filter((c) => c[0] === 'save')).toEqual([['save', '/l', 'taken.txt', false], ['save', '/l', 'taken.txt', true]]);
    expect(w.recorded).toEqual([{ kind: 'create', path: '/l/taken.txt', label: "Pasted 'taken.txt'" }]);
  });
});

describe('links and texts', () => {
  it('makes links into the other panel and stops at the first failure', async () => {
    const w = world({ failLinkAt: 2 });
    w.select('a.txt', 'b.txt', 'c.txt');
    await w.clip.createLinks();
    expect(w.calls.filter((c) => c[0] === 'link')).toEqual([['link', '/r/a.txt', '/l/a.txt'], ['link', '/r/b.txt', '/l/b.txt']]);
    expect(w.toasts).toEqual([['An item of the same name already exists', 'error'], ['Created 1 symbolic link(s)', 'ok']]);
  });

  it('goes to a relative link target folder', async () => {
    const w = world();
    w.panels[0] = { ...w.panels[0], entries: [row('/l', 'ln', { link: true, ext: '' })], cursor: 1 };
    await w.clip.gotoLinkTarget();
    expect(w.calls).toEqual([['navigate', 0, '/t/dir', null]]);
  });

  it('copies paths, names and contents to the system clipboard', async () => {
    const w = world();
    w.select('a.txt', 'b.txt');
    await w.clip.copyPaths();
    await w.clip.copyNames();
    await w.clip.copyContent(row('/l', 'a.txt'));
    expect(w.written).toEqual(['/l/a.txt\n/l/b.txt', 'a.txt\nb.txt', 'body']);
    expect(w.toasts.map((x) => x[0])).toEqual(['Copied 2 paths to clipboard', 'Copied 2 names to clipboard', 'Copied partial content to clipboard (file is large)']);
  });
});

describe('drops', () => {
  it('leaves out what is already there and asks copy or move', async () => {
    const items = [{ path: '/d', name: 'd', isDir: true }, { path: '/D/x', name: 'x', isDir: false }, { path: '/e/y', name: 'y', isDir: false }];
    expect(movingItems(items, '/d').map((i) => i.path)).toEqual(['/e/y']);
    const dialogs: DialogRequest[] = [];
    const moved: unknown[] = [];
    const drops = createDrops({
      places: localPlaces(async () => []),
      panel: () => newPanelState('/d', { key: 'name', asc: true }), dual: () => true, toast: () => undefined,
      dialog: (r) => void (r && dialogs.push(r)), transfer: async (verb, list, target) => void moved.push([verb, list.length, target]),
    });
    drops.confirmDrop(items, '/d');
    const c = dialogs[0] as Extract<DialogRequest, { kind: 'confirm' }>;
    expect(c.message).toBe('1 items to:\n/d');
    c.buttons[1].action();
    expect(moved).toEqual([['move', 1, '/d']]);
    expect([panelAt(900, 2, 1000, true), panelAt(1100, 2, 1000, true), panelAt(1100, 1, 1000, false)]).toEqual([0, 1, 0]);
  });
});

describe('applying a batch rename', () => {
  it('records the renamed pairs and reports the failures', async () => {
    const toasts: [string, string | undefined][] = [];
    const recorded: UndoAction[] = [];
    const flows = createRenameFlows({
      places: localPlaces(async () => []),
      api: {
        renameBatch: async () => [
          { from: '/l/a', to: '/l/x', error: null },
          { from: '/l/b', to: null, error: 'RENAME_EXISTS' },
        ],
      },
      panel: () => newPanelState('/l', { key: 'name', asc: true }), rows: () => [], active: () => 0,
      toast: (m, type) => void toasts.push([m, type]), record: (a) => void recorded.push(a), refreshPanel: () => undefined, openOverlay: () => undefined,
    });
    await flows.applyBatch(0, [{ path: '/l/a', newName: 'x' }, { path: '/l/b', newName: 'y' }]);
    expect(recorded).toEqual([{ kind: 'batch', pairs: [{ from: '/l/a', to: '/l/x' }], label: 'Batch rename 1' }]);
    expect(toasts).toEqual([['1 renamed, 1 failed: An item with the same name already exists', 'error']]);
  });
});
