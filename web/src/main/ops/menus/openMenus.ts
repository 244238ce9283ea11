// Opening the context menus of a panel: Ctrl asks the desktop's own menu,
// otherwise the row or background menu of the place.
import type { Controller } from '../../controller';
import type { PanelState } from '../../panel/panelState';
import { isVirtual } from '../../path/pathKinds';
import { placeKind } from '../../places';
import type { Row, Side } from '../../types';
import type { Registry } from '../actions/registry';
import type { ActionId } from '../actions/table';
import type { Keymap } from '../keys/keymap';
import { actedOnRows } from '../selection/selection';
import type { OpsApi, OpsWindow } from '../window';
import { type MenuHooks, backgroundMenu, rowMenu } from './contextMenus';
import type { MenuItem, MenuOptions } from './items';

export interface MenuDeps {
  win: OpsWindow;
  ctl: Controller;
  api: OpsApi;
  registry: Registry;
  keymap(): Keymap;
  side(): Side;
  panel(x: Side): PanelState;
  rows(x: Side): Row[];
  runAction(id: ActionId): void;
  open(x: number, y: number, items: MenuItem[], opts?: MenuOptions): void;
  report(e: unknown): void;
}

export function createMenuOpeners(d: MenuDeps) {
  const { api, ctl, report } = d;
  const copyLines = (lines: string[]) => navigator.clipboard.writeText(lines.join('\n')).catch(report);

  const hooks: MenuHooks = {
    open: (row) => ctl.openRow(d.side(), row),
    reveal: (path) => void api.revealInExplorer(path).catch(report),
    openTerminalHere: (folder) => {
      const st = d.win.settings();
      api.openTerminal(folder, st.terminal, st.wtProfile).catch(report);
    },
    openFolder: (folder) => void api.openPath(folder).catch(report),
    copyContent: (row) => void api.readTextPreview(row.path, 1 << 20).then((r) => copyLines([r?.text ?? '']), report),
    copyImage: (row) => void api.copyImageToClipboard(row.path).catch(report),
    convertImage: () => d.runAction('convert-image'),
    convertVideo: () => d.runAction('convert-video'),
    normaliseNames: () => d.runAction('nfc-fix'),
    manageWfx: () => d.runAction('wfx-manager'),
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
    if (mods.ctrl && !p.archive && placeKind(p.cwd) !== 'network') {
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
    if (mods.ctrl && !p.archive && !isVirtual(p.cwd)) {
      api.shellContextMenu([p.cwd], mods.shift).catch(report);
      return;
    }
    openMenu(px, py, backgroundMenu(d.registry, d.keymap(), { panel: p, acted: [], canvas: d.win.viewMode(x) === 'canvas' }, hooks), { shift: mods.shift });
  }

  return { openMenu, rowMenuAt, backgroundMenuAt };
}
