// The main window in the page with a stand-in back end: start-up restores the
// locked tabs, puts the launch folder beside them, and keeps working when
// commands are missing.
import { act, render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const tree: Record<string, string[]> = { '/home/u': ['docs'], '/a': ['x'], '/c': ['one', 'two'] };
const handlers = new Map<string, (e: { payload: unknown }) => void>();
let launch: unknown = null;
/** While set, listing the home folder waits for it: start-up is still running. */
let homeGate: Promise<void> | null = null;
/** The folders listed, in the order asked. */
const listed: string[] = [];
/** Commands that start outside programs, each with whether the sidebar was filled (both panels drawn) when asked. */
const programs: [string, boolean][] = [];
const PROGRAM_COMMANDS = ['rclone_set_path', 'ffmpeg_set_path', 'git_status'];

vi.mock('../shell', () => ({
  invoke: async (cmd: string, args: { path?: string }) => {
    if (cmd === 'home_dir') return '/home/u';
    if (PROGRAM_COMMANDS.includes(cmd)) programs.push([cmd, (document.querySelector('.sb-body')?.childElementCount ?? 0) > 0]);
    if (cmd === 'cli_args' && launch) return launch;
    // A folder listed in parts comes here in one part.
    const listing = cmd === 'list_dir' || cmd === 'list_dir_stream';
    if (listing) listed.push(args.path ?? '');
    if (listing && args.path === '/home/u' && homeGate) await homeGate;
    if (listing && args.path && tree[args.path]) {
      const entries = tree[args.path].map((name) => ({
        name, path: `${args.path}/${name}`, isDir: true, size: 0, modified: 0, ext: '', hidden: false, readonly: false,
      }));
      return cmd === 'list_dir' ? entries : { entries, more: false };
    }
    throw `Command ${cmd} not found`;
  },
  shellOp: async () => {
    throw 'not here';
  },
  listen: async (event: string, h: (e: { payload: unknown }) => void) => {
    handlers.set(event, h);
    return () => handlers.delete(event);
  },
  eventsReady: async () => undefined,
  fileUrl: (p: string) => p,
}));

const { MainWindow } = await import('./MainWindow');
const { askStartEarly } = await import('./startup/startPlan');
const { settingsStore } = await import('../settings/store');

const request = (left: string, asTab = false) => ({
  left, leftCursor: null, right: null, rightCursor: null, active: null,
  byActive: false, asTab, view: null, theme: null, project: null, any: true,
});

async function startWindow() {
  const view = render(<MainWindow />);
  await vi.waitFor(() => expect(view.container.querySelector('.app[data-started="1"]')).not.toBeNull());
  return view.container;
}

const tabs = (root: Element, side: number) =>
  [...root.querySelectorAll(`.panel[data-panel="${side}"] .tab`)].map((t) => t.getAttribute('title')!.split('\n')[0]);
const cwd = (root: Element, side: number) => root.querySelector(`.panel[data-panel="${side}"]`)!.getAttribute('data-cwd');

describe('main window start-up', () => {
  beforeEach(() => {
    localStorage.clear();
    launch = null;
    homeGate = null;
    listed.length = 0;
    programs.length = 0;
  });

  it('starts outside programs only once both panels are drawn', async () => {
    settingsStore.update({ rcloneEnabled: true });
    await startWindow();
    await vi.waitFor(() => expect(new Set(programs.map(([cmd]) => cmd))).toEqual(new Set(PROGRAM_COMMANDS)));
    expect(programs.filter(([, drawn]) => !drawn)).toEqual([]);
  });

  it('with nothing stored and no launch request both panels show the home folder', async () => {
    const root = await startWindow();
    expect([cwd(root, 0), cwd(root, 1)]).toEqual(['/home/u', '/home/u']);
    expect(JSON.parse(localStorage.getItem('vq-tabs-0')!)).toEqual([{ cwd: '/home/u', lock: 'none' }]);
  });

  it('restores only locked tabs and opens the launch folder beside a locked active tab', async () => {
    localStorage.setItem('vq-tabs-0', JSON.stringify([{ cwd: '/a', lock: 'tab' }, { cwd: '/b' }]));
    localStorage.setItem('vq-activetab', JSON.stringify([0, 0]));
    launch = request('/c');
    const root = await startWindow();
    expect(tabs(root, 0)).toEqual(['/a', '/c']);
    expect(cwd(root, 0)).toBe('/c');
  });

  it('a start folder listed before the window is drawn is shown without listing it again', async () => {
    launch = request('/c');
    await askStartEarly(() => settingsStore.get());
    expect(listed).toContain('/c');
    const root = await startWindow();
    expect(cwd(root, 0)).toBe('/c');
    expect(listed.filter((p) => p === '/c')).toHaveLength(1);
    // Once started, the folder is listed afresh.
    await act(async () => handlers.get('cli-args')!({ payload: request('/c', true) }));
    await vi.waitFor(() => expect(listed.filter((p) => p === '/c')).toHaveLength(2));
  });

  it('a launch folder that cannot be listed falls back to the home folder', async () => {
    launch = request('/nowhere');
    const root = await startWindow();
    expect(cwd(root, 0)).toBe('/home/u');
  });

  it('a later launch with /t opens a new tab', async () => {
    const root = await startWindow();
    await act(async () => handlers.get('cli-args')!({ payload: request('/c', true) }));
    await vi.waitFor(() => expect(cwd(root, 0)).toBe('/c'));
    expect(tabs(root, 0)).toEqual(['/home/u', '/c']);
  });

  it('a later launch during start-up is kept and applied when start-up ends', async () => {
    let open = () => {};
    homeGate = new Promise((r) => (open = r));
    const view = render(<MainWindow />);
    await vi.waitFor(() => expect(handlers.has('cli-args')).toBe(true));
    await act(async () => handlers.get('cli-args')!({ payload: request('/c', true) }));
    expect(view.container.querySelector('.app[data-started="1"]')).toBeNull();
    open();
    await vi.waitFor(() => expect(cwd(view.container, 0)).toBe('/c'));
    expect(tabs(view.container, 0)).toEqual(['/home/u', '/c']);
  });
});
