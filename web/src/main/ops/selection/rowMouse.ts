// The mouse on a panel's rows: press, click (a slow second click renames),
// double click and middle click.
import { panelCan } from '../../places';
import type { Side } from '../../types';
import type { PanelAccess, Timers } from '../window';
import { type Modifiers, type PressMemory, clickRow, pressRow } from './selection';

const RENAME_DELAY_MS = 450;

export interface RowMouseDeps extends PanelAccess {
  renaming(): boolean;
  startRename(x: Side): void;
  timers: Timers;
}

export function createRowMouse(d: RowMouseDeps) {
  const { ctl, timers } = d;
  const presses: [PressMemory | null, PressMemory | null] = [null, null];
  let renameTimer: unknown = null;
  const cancelRenameTimer = () => {
    if (renameTimer !== null) timers.clearTimeout(renameTimer);
    renameTimer = null;
  };

  function rowPress(x: Side, index: number, mods: Modifiers, wasActive = d.side() === x) {
    cancelRenameTimer();
    d.win.active.set(() => x);
    const r = d.rows(x);
    let memory: PressMemory | null = null;
    d.updatePanel(x, (p) => {
      const out = pressRow(p, r, index, mods, { wasActive, clearSelOnClick: d.win.settings().clearSelOnClick });
      memory = out.memory;
      return out.panel;
    });
    presses[x] = memory;
  }

  function rowClick(x: Side, index: number, mods: Modifiers) {
    const memory = presses[x];
    presses[x] = null;
    if (!memory || memory.index !== index || mods.ctrl || mods.shift || mods.alt || mods.meta) return;
    const p = d.panel(x);
    const special = !panelCan(p, 'disk');
    let start = false;
    d.updatePanel(x, (q) => {
      const out = clickRow(q, d.rows(x), memory!, { special, renaming: d.renaming() });
      start = out.startRename;
      return out.panel;
    });
    if (!start) return;
    const cwd = p.cwd;
    const name = d.rows(x)[index]?.name;
    renameTimer = timers.setTimeout(() => {
      renameTimer = null;
      const cur = d.rows(x)[d.panel(x).cursor];
      if (d.panel(x).cwd === cwd && cur && cur.name === name) d.startRename(x);
    }, RENAME_DELAY_MS);
  }

  function rowDoubleClick(x: Side, index: number) {
    cancelRenameTimer();
    const row = d.rows(x)[index];
    if (row) ctl.openRow(x, row);
  }

  function rowMiddleClick(x: Side, index: number) {
    const p = d.panel(x);
    const row = d.rows(x)[index];
    if (row && row.isDir && !row.isUp && panelCan(p, 'disk')) ctl.openPathInNewTab(x, row.path);
  }

  return { rowPress, rowClick, rowDoubleClick, rowMiddleClick, cancelRenameTimer };
}
