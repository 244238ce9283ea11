// The panel over a scripted back end: picks that survive a refresh, the
// save that follows them, and the identity form that retries the save.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WindowView } from '../services/context';

const calls: { cmd: string; args: Record<string, unknown> }[] = [];
let overviews: unknown[] = [];
let failCommit: string | null = null;

vi.mock('../../shell', () => ({
  invoke: async (cmd: string, args: Record<string, unknown>) => {
    calls.push({ cmd, args });
    if (cmd === 'vcs_overview') return overviews.length > 1 ? overviews.shift() : overviews[0];
    if (cmd === 'git_graph') return [{ hash: 'abc1234', parents: [], refs: ['HEAD -> main'], subject: 'start', author: 'a', date: 'd' }];
    if (cmd === 'vcs_commit') {
      if (failCommit) throw failCommit;
      return '저장 지점을 만들었어요 (파일 2개).';
    }
    if (cmd === 'vcs_set_identity') return '';
    throw `Command ${cmd} not found`;
  },
  listen: async () => () => undefined,
}));

const { WindowProvider } = await import('../services/context');
const { VcsPanel } = await import('./VcsPanel');

const git = (changes: { path: string; code: string; orig?: string }[]) => ({
  vcs: 'git', root: '/r', branch: 'main', hasRemote: false, hasUpstream: false, ahead: 0, behind: 0, remoteChecked: false,
  remoteError: null, operation: null, unpushed: [], tool: true, tortoise: false,
  changes: changes.map((c) => ({ orig: null, ...c })),
});

const view = { services: { requestContextMenu: () => undefined } } as unknown as WindowView;
const settle = () => act(async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
});
const box = (path: string) => document.querySelector(`.vcs-file[data-path="${path}"] input`) as HTMLInputElement;

beforeEach(() => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
  calls.length = 0;
  failCommit = null;
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe('version-control panel', () => {
  it('keeps an unticked file unticked across a refresh, ticks a new one, and saves the picks with the suggestion', async () => {
    overviews = [git([{ path: 'a.txt', code: 'U' }, { path: 'b.txt', code: 'M' }])];
    const heard: unknown[] = [];
    const hear = (e: Event) => heard.push((e as CustomEvent).detail);
    window.addEventListener('vq-vcs-changed', hear);
    render(<WindowProvider value={view}><VcsPanel root="/r" /></WindowProvider>);
    await settle();
    fireEvent.click(box('b.txt'));
    overviews = [git([{ path: 'a.txt', code: 'U' }, { path: 'b.txt', code: 'M' }, { path: 'd/new.txt', code: 'R', orig: 'd/old.txt' }])];
    fireEvent.click(screen.getByText(/Refresh/));
    await settle();
    expect([box('a.txt').checked, box('b.txt').checked, box('d/new.txt').checked]).toEqual([true, false, true]);

    fireEvent.click(document.querySelector('[data-op="commit"]')!);
    await settle();
    const commit = calls.find((c) => c.cmd === 'vcs_commit')!;
    expect(commit.args).toEqual({ path: '/r', files: ['a.txt', 'd/new.txt', 'd/old.txt'], message: 'update a.txt and 1 more' });
    // The back end's own text, in the page's language.
    expect(document.querySelector('.vcs-result.ok')?.textContent).toBe('✓ Saved a commit (files: 2).');
    expect(heard).toEqual([{ root: '/r' }]);
    window.removeEventListener('vq-vcs-changed', hear);
  });

  it('a save that wants a name and e-mail opens the form; Save & retry sets them and saves again', async () => {
    overviews = [git([{ path: 'a.txt', code: 'U' }])];
    failCommit = '저장 지점에 남길 이름·메일이 설정되지 않았어요.';
    render(<WindowProvider value={view}><VcsPanel root="/r" /></WindowProvider>);
    await settle();
    fireEvent.click(document.querySelector('[data-op="commit"]')!);
    await settle();
    fireEvent.change(document.querySelector('input[name="vcs-name"]')!, { target: { value: 'Tess' } });
    fireEvent.change(document.querySelector('input[name="vcs-email"]')!, { target: { value: 't@x' } });
    failCommit = null;
    fireEvent.click(document.querySelector('[data-op="identity"]')!);
    await settle();
    expect(calls.filter((c) => c.cmd === 'vcs_set_identity' || c.cmd === 'vcs_commit').map((c) => [c.cmd, c.args])).toEqual([
      ['vcs_commit', { path: '/r', files: ['a.txt'], message: 'add a.txt' }],
      ['vcs_set_identity', { path: '/r', name: 'Tess', email: 't@x' }],
      ['vcs_commit', { path: '/r', files: ['a.txt'], message: 'add a.txt' }],
    ]);
    expect(document.querySelector('.vcs-identity')).toBeNull();
  });
});
