// The main window's operations as one object, put together from their parts:
// the action registry (bodies in `actions/<group>.ts`), the key dispatch, the
// row mouse rules, quick search and filter, the context menus, the overlays,
// the file-operation flows, jobs, toasts and the activity log. It holds no
// React; the window binds its stores to state and calls it from events.
import { api as sharedApi } from '../../api/api';
import { newJobId } from '../../api/ids';
import { t } from '../../i18n/lang';
import { canvasActionsOf } from '../panel/canvasActions';
import type { FileEntry } from '../../api/records';
import { type PanelState, visibleRows } from '../panel/panelState';
import { setAt } from '../services/store';
import { errorText } from '../services/toasts';
import type { Row, Side } from '../types';
import type { ActionContext } from './actions/context';
import { registerActions } from './actions';
import { createRegistry } from './actions/registry';
import type { ActionId } from './actions/table';
import { createRunner } from '../cmdline/run';
import { createClipboardFlows, pageClipboard } from './flows/clipboard';
import { createArchiveFlows } from '../places/archive';
import { flattenBoard } from './convert/flattenBoard';
import { createConversionFlows } from './flows/conversion';
import { createDrops } from './flows/drops';
import { followCanvasRename } from '../../canvas/model/io';
import { createRenameFlows } from './flows/renames';
import { type Flows, createFlows } from './flows/fileOps';
import { createRemote } from '../places/remote';
import type { DialogRequest } from './flows/requests';
import { createViewing } from './flows/viewing';
import { createActivity } from './jobs/activity';
import { createJobs } from './jobs/jobs';
import { createToastQueue } from './jobs/toastQueue';
import { createKeyDispatch } from './keys/dispatch';
import { type Keymap, lookupMap, storeKeymap } from './keys/keymap';
import type { MenuItem, MenuOptions } from './menus/items';
import { createMenuOpeners } from './menus/openMenus';
import { type Overlay, type OverlayKind, withOverlay, withoutOverlay } from './overlays/overlays';
import { createQuickSearch } from './selection/quick';
import { createRowMouse } from './selection/rowMouse';
import type { OpsApi, OpsStores, OpsUi, OpsWindow, Timers } from './window';
import { panelCan } from '../places';

export { initialUi } from './window';
export type { OpsApi, OpsStores, OpsUi, OpsWindow, Timers } from './window';

export type Ops = ReturnType<typeof createOps>;

export function createOps(w: OpsWindow, s: OpsStores, api: OpsApi = sharedApi as unknown as OpsApi, timers: Timers = globalThis) {
  const { ctl } = w;
  const toasts = createToastQueue(s.toasts, timers);
  const toast = toasts.show;
  const report = (e: unknown) => toast(errorText(e), 'error');
  const jobs = createJobs(s.jobs, timers);
  const ui = { get: s.ui.get, set: (f: (u: OpsUi) => OpsUi) => s.ui.set(f) };
  const setUi = (part: Partial<OpsUi>) => ui.set((u) => ({ ...u, ...part }));
  const side = () => w.active.get();
  const panel = (x: Side) => w.panels.get()[x];
  const rows = (x: Side): Row[] => visibleRows(panel(x), { showHidden: w.settings().showHidden });
  const updatePanel = (x: Side, f: (p: PanelState) => PanelState) => setAt(w.panels, x, f);
  /** The rows of a panel that shows `path` as a plain folder with its listing all in. */
  const heldListing = (path: string): FileEntry[] | null => {
    const x = ([0, 1] as const).find((y) => {
      const p = panel(y);
      return p.cwd === path && panelCan(p, 'listing') && !p.branch && !ctl.listingInFlight(y);
    });
    return x === undefined ? null : panel(x).entries;
  };
  const refreshBoth = () => {
    ctl.refreshPanel(0);
    ctl.refreshPanel(1);
  };

  // ---- overlays ----------------------------------------------------------------------------

  const openOverlay = (o: Overlay) => ui.set((u) => ({ ...u, overlays: withOverlay(u.overlays, o) }));
  const closeOverlay = (kind: OverlayKind) => ui.set((u) => {
    const overlays = withoutOverlay(u.overlays, kind);
    return overlays === u.overlays ? u : { ...u, overlays };
  });
  const setOverlay = <K extends OverlayKind>(kind: K, o: Overlay | null) => (o ? openOverlay(o) : closeOverlay(kind));
  const overlayOpen = () => s.ui.get().overlays.length > 0 || !!w.overlayOpen?.();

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
  const conversion = createConversionFlows({ ...flowBase, places: ctl.places, openOverlay, refreshBoth, flattenBoard });
  const drops = createDrops({
    places: ctl.places, panel, dual: w.dual, toast, dialog: (req) => setOverlay('dialog', req && { kind: 'dialog', req }), transfer: flows.copyOrMoveTo,
    intoArchive: archives.dropPaths,
  });

  const quick = createQuickSearch({ win: w, ctl, ui, side, panel, rows, updatePanel, timers });

  // ---- actions ----------------------------------------------------------------------------------

  const reg = createRegistry(report);
  const context: ActionContext = {
    ctl, win: w, api, flows, clip, archives, renames, conversion, activity, side, panel, rows,
    withRows: (f) => {
      const x = side();
      const r = rows(x);
      updatePanel(x, (p) => f(p, r));
    },
    openOverlay, closeOverlay, openFilter: () => quick.openFilter(), refreshBoth, toast, report,
  };
  registerActions(reg, context, w.rootActions);

  function runAction(id: ActionId) {
    if (!reg.run(id) && !reg.has(id)) toast(t('알 수 없는 동작: {a}', 'Unknown action: {a}', { a: id }), 'error');
  }

  const runner = createRunner({
    api, panel, rows, active: side, navigate: ctl.navigate, toast, report,
    runAction: (id) => reg.has(id as ActionId) && (runAction(id as ActionId), true),
  });

  // ---- keys ---------------------------------------------------------------------------------

  let lookup = lookupMap(s.keymap.get());
  function setKeymap(map: Keymap) {
    s.keymap.set(() => map);
    storeKeymap(map);
    lookup = lookupMap(map);
  }

  const handleKey = createKeyDispatch({
    win: w, ctl, api, side, panel, rows, updatePanel, lookup: () => lookup, overlayOpen, runAction,
    closeFilter: quick.closeFilter, quickSearch: quick.quickSearch,
  });

  // ---- mouse and menus ------------------------------------------------------------------------

  const mouse = createRowMouse({
    win: w, ctl, side, panel, rows, updatePanel, timers,
    renaming: () => s.ui.get().renaming !== null,
    startRename: (x) => flows.startRename(x),
  });

  const menus = createMenuOpeners({
    win: w, ctl, api, registry: reg, clip, keymap: s.keymap.get, side, panel, rows, runAction, report, toast,
    open: (x, y, items, opts) => openOverlay({ kind: 'menu', menu: { ...opts, x, y, items } }),
  });

  return {
    registry: reg,
    runAction,
    handleKey,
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
    runLine: runner.runLine,
    runBookmarkItem: runner.runBookmarkItem,
    archives,
    remote,
    viewing,
    setKeymap,
    openOverlay,
    closeOverlay,
    requestDialog: (req: DialogRequest | null) => setOverlay('dialog', req && { kind: 'dialog', req }),
    requestContextMenu: (x: number, y: number, items: MenuItem[], opts?: MenuOptions) => menus.openMenu(x, y, items, opts),
    closeMenu: () => closeOverlay('menu'),
    setUi,
    quickSearch: quick.quickSearch,
    openFilter: quick.openFilter,
    closeFilter: quick.closeFilter,
    setFilterText: quick.setFilterText,
    ...mouse,
    rowMenuAt: menus.rowMenuAt,
    backgroundMenuAt: menus.backgroundMenuAt,
  };
}
