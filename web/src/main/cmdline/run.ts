// Running what the user typed or bookmarked: navigation, commands in a
// panel's folder, programs with parameters, key-map actions.
import type { Api } from '../../api/api';
import { t } from '../../i18n/lang';
import type { PanelState } from '../panel/panelState';
import { actedOnRows } from '../ops/selection/selection';
import type { Row, Side } from '../types';
import { classifyLine, navigationTarget } from './commandLine';
import { type CommandContext, expandParams } from './params';
import { panelCan } from '../places';

export type RunApi = Pick<Api, 'runCommand' | 'runExec' | 'makeListFile' | 'openPath'>;

export interface RunDeps {
  api: RunApi;
  panel(x: Side): PanelState;
  rows(x: Side): Row[];
  active(): Side;
  navigate(x: Side, path: string): void;
  /** Runs a key-map action; false when the id names none. */
  runAction(id: string): boolean;
  toast(message: string, type: 'info' | 'ok' | 'error'): void;
  report(e: unknown): void;
}

/** A bookmark's item as the bookmark bar, the sidebar and the palette run it. */
export interface BookmarkItem {
  kind: 'folder' | 'file' | 'command' | 'cli';
  path: string;
  params?: string;
  action?: string;
  /** A folder bookmark's folder for the other panel. */
  other?: string;
}

const other = (x: Side): Side => (x === 0 ? 1 : 0);

export const cannotRunHere = () => t('이 위치에서는 명령을 실행할 수 없습니다', 'Cannot run a command at this location');

/** A panel's folder when commands may run in it: local, outside archives and virtual folders. */
export function workingFolder(p: PanelState): string | null {
  return p.cwd !== '' && panelCan(p, 'disk') ? p.cwd : null;
}

/** The command context with `x` as the source panel. */
export function commandContext(d: Pick<RunDeps, 'panel' | 'rows'>, x: Side): CommandContext {
  const cursorName = (side: Side) => {
    const r = d.rows(side)[d.panel(side).cursor];
    return r && !r.isUp ? r.name : '';
  };
  const acted = actedOnRows(d.panel(x), d.rows(x));
  return {
    sourceDir: d.panel(x).cwd,
    targetDir: d.panel(other(x)).cwd,
    cursorName: cursorName(x),
    targetName: cursorName(other(x)),
    selectedNames: acted.map((r) => r.name),
    selectedPaths: acted.map((r) => r.path),
  };
}

export function createRunner(d: RunDeps) {
  const fail = (e: unknown) => d.report(e);

  async function runIn(x: Side, line: string) {
    const dir = workingFolder(d.panel(x));
    if (dir === null) return d.toast(cannotRunHere(), 'error');
    try {
      await d.api.runCommand(dir, await expandParams(line, commandContext(d, x), d.api.makeListFile));
    } catch (e) {
      fail(e);
    }
  }

  /** A line of the command line of panel `x`; true when it navigated (the field then lets go of the focus). */
  async function runLine(x: Side, text: string): Promise<boolean> {
    const typed = classifyLine(text);
    if (!typed) return false;
    if (typed.kind === 'navigate') {
      d.navigate(x, navigationTarget(d.panel(x).cwd, typed.target));
      return true;
    }
    await runIn(x, typed.line);
    return false;
  }

  async function runProgram(path: string, params: string | undefined) {
    const x = d.active();
    const text = params ? await expandParams(params, commandContext(d, x), d.api.makeListFile) : '';
    await d.api.runExec(path, text === '' ? null : text, workingFolder(d.panel(x)));
  }

  async function runBookmarkItem(item: BookmarkItem) {
    const x = d.active();
    try {
      switch (item.kind) {
        case 'folder':
          d.navigate(x, item.path);
          if (item.other) d.navigate(other(x), item.other);
          return;
        case 'file':
          if (item.params) return await runProgram(item.path, item.params);
          return void (await d.api.openPath(item.path));
        case 'cli':
          return await runProgram(item.path, item.params);
        case 'command':
          if (item.action) {
            if (!d.runAction(item.action)) d.toast(t('알 수 없는 동작: {a}', 'Unknown action: {a}', { a: item.action }), 'error');
            return;
          }
          return await runIn(x, item.params ? `${item.path} ${item.params}` : item.path);
      }
    } catch (e) {
      fail(e);
    }
  }

  return { runLine, runBookmarkItem };
}
