import { describe, expect, it, vi } from 'vitest';
import { type PanelState, newPanelState } from '../panel/panelState';
import type { Row } from '../types';
import { createRunner } from './run';

const file = (name: string, dir: string): Row => ({
  name, path: `${dir}/${name}`, isDir: false, size: 1, modified: 0, ext: 'txt', hidden: false, readonly: false,
});

function setup(cwd: string, archive = false) {
  const p = { ...newPanelState(cwd, { key: 'name', asc: true }), cursor: 0, archive: archive ? ({ path: '/z.zip', inner: '' } as unknown as PanelState['archive']) : null };
  const api = {
    runCommand: vi.fn(async () => null),
    runExec: vi.fn(async () => null),
    makeListFile: vi.fn(async () => '/tmp/l.txt'),
    openPath: vi.fn(async () => null),
  };
  const toast = vi.fn();
  const navigate = vi.fn();
  const runner = createRunner({
    api, panel: () => p, rows: () => [file('x y.txt', cwd)], active: () => 0, navigate,
    runAction: (id) => id === 'refresh', toast, report: (e) => toast(String(e), 'error'),
  });
  return { api, toast, navigate, runner };
}

describe('running typed lines and bookmark items', () => {
  it('runs a command in a local folder with the values quoted', async () => {
    const s = setup('/w');
    expect(await s.runner.runLine(0, 'wc -l %N')).toBe(false);
    expect(s.api.runCommand).toHaveBeenCalledWith('/w', "wc -l 'x y.txt'");
  });

  it.each([['::recent', false], ['/w', true]])('refuses commands in %s (archive %s)', async (cwd, archive) => {
    const s = setup(cwd, archive);
    await s.runner.runLine(0, 'ls');
    expect(s.api.runCommand).not.toHaveBeenCalled();
    expect(s.toast).toHaveBeenCalledWith('Cannot run a command at this location', 'error');
  });

  it('navigates typed paths from the panel folder', async () => {
    const s = setup('/w/a');
    expect(await s.runner.runLine(0, 'cd ../b')).toBe(true);
    expect(s.navigate).toHaveBeenCalledWith(0, '/w/b');
  });

  it('runs bookmark items of each kind', async () => {
    const s = setup('/w');
    await s.runner.runBookmarkItem({ kind: 'cli', path: '/bin/tool', params: '--in %P%N' });
    expect(s.api.runExec).toHaveBeenCalledWith('/bin/tool', "--in '/w/x y.txt'", '/w');
    await s.runner.runBookmarkItem({ kind: 'file', path: '/doc.pdf' });
    expect(s.api.openPath).toHaveBeenCalledWith('/doc.pdf');
    await s.runner.runBookmarkItem({ kind: 'command', path: 'make', params: 'all' });
    expect(s.api.runCommand).toHaveBeenCalledWith('/w', 'make all');
    await s.runner.runBookmarkItem({ kind: 'command', path: '', action: 'nope' });
    expect(s.toast).toHaveBeenCalledWith('Unknown action: nope', 'error');
    await s.runner.runBookmarkItem({ kind: 'folder', path: '/etc', other: '/var/log' });
    expect(s.navigate.mock.calls).toEqual([[0, '/etc'], [1, '/var/log']]);
    await s.runner.runBookmarkItem({ kind: 'command', path: 'touch', params: '%N.marker' });
    expect(s.api.runCommand).toHaveBeenLastCalledWith('/w', "touch 'x y.txt'.marker");
  });
});
