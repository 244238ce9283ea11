// How the user reaches the operations: running an action of the registry,
// command lines and bookmark items, the key map and its dispatch, the row
// mouse rules and the context menus.
import { t } from '../../i18n/lang';
import { createRunner } from '../cmdline/run';
import type { Registry } from './actions/registry';
import type { ActionId } from './actions/table';
import type { OpsCore } from './core';
import type { ClipboardFlows } from './flows/clipboard';
import type { Flows } from './flows/fileOps';
import { createKeyDispatch } from './keys/dispatch';
import { type Keymap, lookupMap, storeKeymap } from './keys/keymap';
import { createMenuOpeners } from './menus/openMenus';
import type { createQuickSearch } from './selection/quick';
import { createRowMouse } from './selection/rowMouse';
import type { OpsApi, OpsStores, OpsWindow, Timers } from './window';

export interface InputDeps {
  w: OpsWindow;
  s: OpsStores;
  api: OpsApi;
  timers: Timers;
  core: OpsCore;
  reg: Registry;
  flows: Flows;
  clip: ClipboardFlows;
  quick: Pick<ReturnType<typeof createQuickSearch>, 'closeFilter' | 'quickSearch'>;
}

export function createInput({ w, s, api, timers, core, reg, flows, clip, quick }: InputDeps) {
  const { ctl } = w;
  const { side, panel, rows, updatePanel, toast, report } = core;

  function runAction(id: ActionId) {
    if (!reg.run(id) && !reg.has(id)) toast(t('알 수 없는 동작: {a}', 'Unknown action: {a}', { a: id }), 'error');
  }

  const runner = createRunner({
    api, panel, rows, active: side, navigate: ctl.navigate, toast, report,
    runAction: (id) => reg.has(id as ActionId) && (runAction(id as ActionId), true),
  });

  let lookup = lookupMap(s.keymap.get());
  function setKeymap(map: Keymap) {
    s.keymap.set(() => map);
    storeKeymap(map);
    lookup = lookupMap(map);
  }

  const handleKey = createKeyDispatch({
    win: w, ctl, api, side, panel, rows, updatePanel, lookup: () => lookup, overlayOpen: core.overlayOpen, runAction,
    closeFilter: quick.closeFilter, quickSearch: quick.quickSearch,
  });

  const mouse = createRowMouse({
    win: w, ctl, side, panel, rows, updatePanel, timers,
    renaming: () => s.ui.get().renaming !== null,
    startRename: (x) => flows.startRename(x),
  });

  const menus = createMenuOpeners({
    win: w, ctl, api, registry: reg, clip, keymap: s.keymap.get, side, panel, rows, runAction, report, toast,
    open: (x, y, items, opts) => core.openOverlay({ kind: 'menu', menu: { ...opts, x, y, items } }),
  });

  return {
    runAction,
    handleKey,
    setKeymap,
    runLine: runner.runLine,
    runBookmarkItem: runner.runBookmarkItem,
    mouse,
    openMenu: menus.openMenu,
    rowMenuAt: menus.rowMenuAt,
    backgroundMenuAt: menus.backgroundMenuAt,
  };
}
