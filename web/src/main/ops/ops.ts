// The main window's operations as one object, put together from their parts:
// the core (toasts, jobs, panels, overlays: `core.ts`), the file-operation
// flows and the activity log, the action registry (bodies in
// `actions/<group>.ts`, features in their folders: `features.ts`), quick
// search and filter, and the input (keys, mouse, menus: `input.ts`). It holds
// no React; the window binds its stores to state and calls it from events.
import { api as sharedApi } from '../../api/api';
import { newJobId } from '../../api/ids';
import { canvasActionsOf } from '../panel/canvasActions';
import type { Row, Side } from '../types';
import type { ActionContext } from './actions/context';
import { registerActions } from './actions';
import { createRegistry } from './actions/registry';
import { createOpsCore } from './core';
import { createClipboardFlows, pageClipboard } from './flows/clipboard';
import { createArchiveFlows } from '../places/archive';
import { createDrops } from './flows/drops';
import { registerFeatures } from './features';
import { followCanvasRename } from '../../canvas/model/io';
import { createRenameFlows } from './flows/renames';
import { type Flows, createFlows } from './flows/fileOps';
import { createRemote } from '../places/remote';
import type { DialogRequest } from './flows/requests';
import { createViewing } from './flows/viewing';
import { createActivity } from './jobs/activity';
import type { MenuItem, MenuOptions } from './menus/items';
import { createInput } from './input';
import { createQuickSearch } from './selection/quick';
import type { OpsApi, OpsStores, OpsWindow, Timers } from './window';

export { initialUi } from './window';
export type { OpsApi, OpsStores, OpsUi, OpsWindow, Timers } from './window';

export type Ops = ReturnType<typeof createOps>;

export function createOps(w: OpsWindow, s: OpsStores, api: OpsApi = sharedApi, timers: Timers = globalThis) {
  const { ctl } = w;
  const core = createOpsCore(w, s, timers);
  const {
    toasts, toast, report, jobs, ui, setUi, side, panel, rows, updatePanel, heldListing, refreshBoth,
    openOverlay, closeOverlay, setOverlay,
  } = core;

  // ---- flows and jobs -----------------------------------------------------------------------

  /** Boards of the renamed entry's folder move its card with it. */
  const canvasRenamed = (from: string, to: string) => void followCanvasRename(from, to);

  const activity = createActivity(s.activity, { api, toast, refreshBoth, canvasRenamed });
  const viewing = createViewing({
    places: ctl.places,
    panel, rows, updatePanel, openOverlay, toast, newWindow: () => w.settings().viewerNewWindow,
    viewCopy: (x, row) => flows.viewCopy(x, row),
    canvasShown: (x) => w.viewMode(x) === 'canvas' && canvasActionsOf(x) !== null,
  });

  /** What every file-operation flow is given. */
  const flowBase = {
    api,
    panel,
    rows,
    active: side,
    settings: w.settings,
    toast,
    dialog: (req: DialogRequest | null) => setOverlay('dialog', req && { kind: 'dialog', req }),
    jobs,
    newJobId: () => newJobId(),
    showViewer: (x: Side, row: Row, entry?: string) => void viewing.show(x, row, entry),
  };
  const archives = createArchiveFlows({ ...flowBase, panels: ctl });
  ctl.setArchiveHooks(archives);

  const remote = createRemote({
    api,
    toast,
    setRcloneRemotes: ctl.setRcloneRemotes,
    showRequest: (req) => setOverlay('wfx-request', req && { kind: 'wfx-request', req }),
  });

  const flows: Flows = createFlows({
    ...flowBase,
    conflict: (req) => setOverlay('conflict', req && { kind: 'conflict', req }),
    record: activity.push,
    refreshPanel: ctl.refreshPanel,
    heldListing,
    loadFolder: ctl.loadFolder,
    navigate: ctl.navigate,
    places: ctl.places,
    hasLister: () => ctl.plugins().some((p) => p.kind === 'wlx' && p.enabled !== false),
    setRenaming: (r) => setUi({ renaming: r }),
    archives,
    viewCanvas: viewing.showCanvas,
    canvasRenamed,
  });

  ctl.setRemoteOpener((x, row) => void flows.remote.open(x, row));

  const clip = createClipboardFlows({
    api, places: ctl.places, system: pageClipboard, panel, rows, active: side, settings: w.settings, toast,
    dialog: (req) => setOverlay('dialog', req && { kind: 'dialog', req }),
    record: activity.push, loadFolder: ctl.loadFolder, refreshPanel: ctl.refreshPanel, navigate: ctl.navigate,
    transfer: flows.copyOrMoveTo,
    localFile: (row) => flows.localFile(row),
  });

  const renames = createRenameFlows({
    api, places: ctl.places, panel, rows, active: side, toast, record: activity.push, refreshPanel: ctl.refreshPanel, openOverlay, renameInArchive: archives.renameMany,
    canvasRenamed,
  });
  const drops = createDrops({
    places: ctl.places, panel, dual: w.dual, toast, dialog: (req) => setOverlay('dialog', req && { kind: 'dialog', req }), transfer: flows.copyOrMoveTo,
    intoArchive: archives.dropPaths,
  });

  const quick = createQuickSearch({ win: w, ctl, ui, side, panel, rows, updatePanel, timers });

  // ---- actions ----------------------------------------------------------------------------------

  const reg = createRegistry(report);
  const context: ActionContext = {
    ctl, win: w, api, flows, clip, archives, activity, side, panel, rows,
    withRows: (f) => {
      const x = side();
      const r = rows(x);
      updatePanel(x, (p) => f(p, r));
    },
    openOverlay, closeOverlay, openFilter: () => quick.openFilter(), refreshBoth, toast, report,
  };
  registerActions(reg, context, w.rootActions);
  const { conversion } = registerFeatures(reg, {
    ...flowBase, places: ctl.places, openOverlay, closeOverlay, refreshBoth, renames, ffmpegPath: () => w.settings().ffmpegPath,
  });

  const input = createInput({ w, s, api, timers, core, reg, flows, clip, quick });

  return {
    registry: reg,
    runAction: input.runAction,
    handleKey: input.handleKey,
    toasts,
    showToast: toast,
    jobs,
    cancelJob: (id: string) => {
      conversion.cancel(id);
      void api.cancelJob(id).catch(() => undefined);
    },
    activity,
    flows,
    clip,
    renames,
    conversion,
    drops,
    runLine: input.runLine,
    runBookmarkItem: input.runBookmarkItem,
    archives,
    remote,
    viewing,
    setKeymap: input.setKeymap,
    openOverlay,
    closeOverlay,
    requestDialog: (req: DialogRequest | null) => setOverlay('dialog', req && { kind: 'dialog', req }),
    requestContextMenu: (x: number, y: number, items: MenuItem[], opts?: MenuOptions) => input.openMenu(x, y, items, opts),
    closeMenu: () => closeOverlay('menu'),
    setUi,
    quickSearch: quick.quickSearch,
    openFilter: quick.openFilter,
    closeFilter: quick.closeFilter,
    setFilterText: quick.setFilterText,
    ...input.mouse,
    rowMenuAt: input.rowMenuAt,
    backgroundMenuAt: input.backgroundMenuAt,
  };
}
