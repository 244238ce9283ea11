// Opening the context menus of a panel: Ctrl asks the desktop's own menu,
// otherwise the row or background menu of the place.
import type { Controller } from '../../controller';
import type { PanelState } from '../../panel/panelState';
import { panelCan } from '../../places';
import type { Row, Side } from '../../types';
import type { Registry } from '../actions/registry';
import type { ClipboardFlows } from '../flows/clipboard';
import type { ActionId } from '../actions/table';
import type { Keymap } from '../keys/keymap';
import { canvasActionsOf } from '../../panel/canvasActions';
import { actedOnRows } from '../selection/selection';
import type { OpsApi, OpsWindow } from '../window';
import { type MenuHooks, backgroundMenu, rowMenu } from './contextMenus';
import type { MenuItem, MenuOptions } from './items';

export interface MenuDeps {
  win: OpsWindow;
  ctl: Controller;
  api: OpsApi;
  registry: Registry;
  clip: ClipboardFlows;
  keymap(): Keymap;
  side(): Side;
  panel(x: Side): PanelState;
  rows(x: Side): Row[];
  runAction(id: ActionId): void;
  open(x: number, y: number, items: MenuItem[], opts?: MenuOptions): void;
  report(e: unknown): void;
  toast?(message: string, type: 'ok' | 'error'): void;
}

export function createMenuOpeners(d: MenuDeps) {
  const { api, ctl, report } = d;

  const hooks: MenuHooks = {
    open: (row) => ctl.openRow(d.side(), row),
    reveal: (path) => void api.revealInExplorer(path).catch(report),
    openTerminalHere: (folder) => {
      const st = d.win.settings();
      api.openTerminal(folder, st.terminal, st.wtProfile).catch(report);
    },
    openFolder: (folder) => void api.openPath(folder).catch(report),
    copyContent: (row) => void d.clip.copyContent(row),
    copyImage: (row) => void d.clip.copyImage(row),
    manageWfx: () => d.runAction('wfx-manager'),
    canvas: () => {
      const board = canvasActionsOf(d.side());
      if (!board) return null;
      // A board action answers a message to show, or nothing when the user cancelled.
      const shown = (run: () => Promise<{ ok: boolean; msg: string } | undefined>) => () => {
        run().then((r) => r && d.toast?.(r.msg, r.ok ? 'ok' : 'error'), report);
      };
      return {
        tidy: board.tidySelected,
        reset: board.resetLayout,
        saveSelection: shown(board.saveSelectionImage),
        copySelection: shown(board.copySelectionImage),
        exportPng: shown(board.exportCanvasPng),
        exportJson: shown(board.exportJsonCanvas),
      };
    },
  };

  const openMenu = (x: number, y: number, items: MenuItem[], opts: MenuOptions = {}) => {
    if (items.length > 0) d.open(x, y, items, opts);
  };

  function rowMenuAt(x: Side, index: number, px: number, py: number, mods: { shift: boolean; ctrl: boolean }) {
    d.win.active.set(() => x);
    const r = d.rows(x);
    const row = r[index];
    if (!row) return;
    if (!row.isUp) ctl.setCursor(x, index);
    const p = d.panel(x);
    const acted = p.selected.has(row.name) ? actedOnRows({ ...p, cursor: index }, r) : [row];
    if (mods.ctrl && panelCan(p, 'localFiles')) {
      api.shellContextMenu(acted.map((a) => a.path), mods.shift).catch(report);
      return;
    }
    const place = { panel: { ...p, cursor: index }, acted, canvas: d.win.viewMode(x) === 'canvas' };
    const map = d.keymap();
    openMenu(px, py, row.isUp ? backgroundMenu(d.registry, map, place, hooks) : rowMenu(d.registry, map, place, row, hooks), { shift: mods.shift });
  }

  function backgroundMenuAt(x: Side, px: number, py: number, mods: { shift: boolean; ctrl: boolean }) {
    d.win.active.set(() => x);
    const p = d.panel(x);
    if (mods.ctrl && panelCan(p, 'disk')) {
      api.shellContextMenu([p.cwd], mods.shift).catch(report);
      return;
    }
    openMenu(px, py, backgroundMenu(d.registry, d.keymap(), { panel: p, acted: [], canvas: d.win.viewMode(x) === 'canvas' }, hooks), { shift: mods.shift });
  }

  return { openMenu, rowMenuAt, backgroundMenuAt };
}
