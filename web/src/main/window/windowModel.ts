// The main window as plain TypeScript, outside React: one state object that
// the window draws (read through `subscribe`/`snapshot`), the stores the
// parts write it through, and the parts themselves, built once and in order:
// the controller, the operations, the services, bookmarks and projects.
// Start-up and later launches, watching and zoom live here too; MainWindow
// only draws the state and ties it to the page's events.
import { api } from '../../api/api';
import * as desktop from '../../api/desktop';
import { pageLang } from '../../i18n/lang';
import type { LaunchRequest } from '../../api/records';
import { loadPanelPresetIds, nextPresetId, savePanelPresetIds } from '../../settings/columns';
import type { Settings } from '../../settings/settings';
import { settingsStore } from '../../settings/store';
import { KEYS, readDualPane, readOnboarded, readSortPref, readUiZoom, readViewModePanels } from '../../settings/stored';
import { getRaw, setRaw } from '../../settings/storage';
import { THUMB_CLASS_PX } from '../../settings/thumbsizes';
import { type BookmarkWindow, bookmarkWindow } from '../bookmarks/actions';
import { createController } from '../controller';
import { clampZoom, parseSplit, zoomIn, zoomOut } from '../layout/zoom';
import { ContentValueCache } from '../list/contentValues';
import type { GridInfo } from '../list/geometry';
import type { ActivityEntry } from '../ops/jobs/activity';
import type { JobChip } from '../ops/jobs/jobs';
import { type Keymap, loadKeymap } from '../ops/keys/keymap';
import { type OpsUi, type OpsWindow, createOps, initialUi } from '../ops/ops';
import { createDragManager } from '../ops/selection/drag';
import { type PanelState, newPanelState } from '../panel/panelState';
import { type ProjectCommands, registerProjectCommands } from '../projects/commands';
import type { MainServices } from '../services/context';
import { type Store, setAt } from '../services/store';
import type { Toast } from '../services/toasts';
import { type StartupHost, applyLaterLaunch, projectWindow, startUp } from '../startup/startUp';
import { earlyListing } from '../startup/startPlan';
import { FS_CHANGED_DELAY_MS, perPanelDebounce } from '../../api/events';
import { listenListingParts } from '../../api/listingParts';
import { createFolderNews } from './folderNews';
import { type TabList, singleTab } from '../tabs/tabOps';
import { DOCK_CLOSED, type DockState, toggleDock } from '../terminal/shellText';
import type { TerminalDockControl } from '../terminal/TerminalDock';
import { createUpdateFlow, desktopUpdateDeps } from '../update/updateFlow';
import type { Side, ViewMode } from '../types';

/** Everything the main window draws. */
export interface WindowState {
  panels: [PanelState, PanelState];
  tabs: [TabList, TabList];
  active: Side;
  dual: boolean;
  viewModes: [ViewMode, ViewMode];
  thumbSizes: [number, number];
  loading: [boolean, boolean];
  zoom: number;
  /** The split of two panels: the left one's share. */
  split: number;
  quickview: boolean;
  /** The column preset each panel shows. */
  presetIds: [string, string];
  /** Counts of requests to edit a panel's path: a change asks the panel to open its path field. */
  editRequests: [number, number];
  started: boolean;
  /** Both panels have been drawn since start: the parts that waited for that fill in. */
  drawn: boolean;
  /** Bumped whenever content-plug-in values arrive, so the lists draw them. */
  valuesVersion: number;
  dock: DockState;
  ui: OpsUi;
  toasts: Toast[];
  jobs: JobChip[];
  activity: ActivityEntry[];
  keymap: Keymap;
}

const DEFAULT_GRID: GridInfo = { cross: 0, page: 10 };

function initialDual(s: Settings): boolean {
  const stored = s.restoreSession !== 'off' ? readDualPane() : null;
  return stored ?? !s.startSinglePane;
}

function initialState(settings: Settings): WindowState {
  const sort = readSortPref();
  const thumbPx = THUMB_CLASS_PX[settings.thumbSize] ?? THUMB_CLASS_PX.m;
  return {
    panels: [newPanelState('', sort), newPanelState('', sort)],
    tabs: [singleTab(''), singleTab('')],
    active: 0,
    dual: initialDual(settings),
    viewModes: readViewModePanels(),
    thumbSizes: [thumbPx, thumbPx],
    loading: [false, false],
    zoom: readUiZoom(),
    split: parseSplit(getRaw(KEYS.panelSplit)),
    quickview: false,
    presetIds: loadPanelPresetIds(),
    editRequests: [0, 0],
    started: false,
    drawn: false,
    valuesVersion: 0,
    dock: DOCK_CLOSED,
    ui: initialUi(),
    toasts: [],
    jobs: [],
    activity: [],
    keymap: loadKeymap(),
  };
}

/** The state, its stores and the change listeners. */
function createState(initial: WindowState) {
  let state = initial;
  const listeners = new Set<() => void>();
  // While changes are held, listeners hear of them once, when the last hold ends.
  let holds = 0;
  let heldChange = false;
  const changed = () => {
    if (holds > 0) heldChange = true;
    else listeners.forEach((l) => l());
  };
  function store<K extends keyof WindowState>(key: K): Store<WindowState[K]> {
    return {
      get: () => state[key],
      set: (f) => {
        const next = f(state[key]);
        if (next === state[key]) return;
        state = { ...state, [key]: next };
        changed();
      },
    };
  }
  /** Holds the listeners' news of changes until the function answered is called (once). */
  function hold(): () => void {
    holds++;
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      if (--holds > 0 || !heldChange) return;
      heldChange = false;
      changed();
    };
  }
  return {
    store,
    hold,
    snapshot: () => state,
    subscribe: (listener: () => void) => {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

const pairWith = <T>(pair: [T, T], side: Side, value: T): [T, T] => (side === 0 ? [value, pair[1]] : [pair[0], value]);

type StateStores = ReturnType<typeof createState>;
type Controller = ReturnType<typeof createController>;
type Ops = ReturnType<typeof createOps>;
type Notify = (message: string, type?: 'info' | 'ok' | 'error') => void;

/** The controller over the window's stores. */
function windowController(s: StateStores, settings: () => Settings, toast: Notify, news: ReturnType<typeof createFolderNews>): Controller {
  return createController({
    // The start's folders may have been listed before the window was drawn.
    api: {
      ...api,
      listDir: (path: string) => earlyListing(path) ?? api.listDir(path),
      listDirStream: (path: string, listId: string) => {
        const early = earlyListing(path);
        return early ? early.then((entries) => ({ entries, more: false })) : api.listDirStream(path, listId);
      },
      listenListingParts,
    },
    panels: s.store('panels'),
    tabs: s.store('tabs'),
    active: s.store('active'),
    dual: s.store('dual'),
    viewModes: s.store('viewModes'),
    thumbSizes: s.store('thumbSizes'),
    loading: s.store('loading'),
    settings,
    toast,
    listingBegins: news.listingBegins,
  });
}

/** The window's own actions: zoom, the path field, quick view, column presets, the terminal and the update check. */
function windowActions(s: StateStores, checkUpdate: () => void) {
  const zoom = s.store('zoom');
  const active = s.store('active');
  const presetIds = s.store('presetIds');
  const quickview = s.store('quickview');
  const dock = s.store('dock');
  const changeZoom = (next: number) => {
    const z = clampZoom(next);
    zoom.set(() => z);
    setRaw(KEYS.uiZoom, String(z));
  };
  const choosePreset = (side: Side, id: string) => {
    const next = pairWith(presetIds.get(), side, id);
    savePanelPresetIds(next);
    presetIds.set(() => next);
  };
  const terminal: Omit<TerminalDockControl, 'dock'> = {
    toggle: () => dock.set(toggleDock),
    close: () => dock.set(() => DOCK_CLOSED),
    shown: () => dock.get().shown,
  };
  // Every other action lives in the operations' registry.
  const rootActions = {
    'zoom-in': () => changeZoom(zoomIn(zoom.get())),
    'zoom-out': () => changeZoom(zoomOut(zoom.get())),
    'zoom-reset': () => changeZoom(1),
    'path-edit': () => {
      const side = active.get();
      s.store('editRequests').set((r) => pairWith(r, side, r[side] + 1));
    },
    quickview: () => quickview.set((on) => !on),
    'cols-cycle': () => {
      const side = active.get();
      const next = nextPresetId(settingsStore.get().columnPresets, presetIds.get()[side]);
      if (next !== null) choosePreset(side, next);
    },
    terminal: terminal.toggle,
    'terminal-pane': terminal.toggle,
    'check-update': checkUpdate,
  };
  return { changeZoom, choosePreset, terminal, rootActions };
}

/** What the operations see of the window. */
function opsWindow(s: StateStores, ctl: Controller, settings: () => Settings, grids: [GridInfo, GridInfo], own: ReturnType<typeof windowActions>): OpsWindow {
  return {
    ctl,
    panels: s.store('panels'),
    active: s.store('active'),
    dual: () => s.snapshot().dual,
    settings,
    updateSettings: (patch) => settingsStore.update(patch),
    viewMode: (side) => s.snapshot().viewModes[side],
    grid: (side) => grids[side],
    presets: { ids: () => s.snapshot().presetIds, choose: own.choosePreset },
    rootActions: own.rootActions,
    quickview: () => s.snapshot().quickview,
    terminalShown: own.terminal.shown,
  };
}

function servicesOf(ops: Ops, ctl: Controller): MainServices {
  return {
    showToast: ops.showToast,
    requestDialog: ops.requestDialog,
    requestContextMenu: ops.requestContextMenu,
    pushActivity: ops.activity.push,
    runAction: ops.runAction,
    navigate: ctl.navigate,
    loadFolder: (side, path, cursor) => ctl.loadFolder(side, path, cursor),
    goUp: ctl.goUp,
    openRow: ctl.openRow,
    refreshPanel: ctl.refreshPanel,
    softRefresh: ctl.softRefresh,
  };
}

/** What start-up and later launches work on; `panelsDrawn` is called once both panels have been drawn. */
function startupHost(s: StateStores, ctl: Controller, settings: () => Settings, toast: Notify, panelsDrawn: () => void): StartupHost {
  const tabs = s.store('tabs');
  const active = s.store('active');
  const panels = s.store('panels');
  return {
    ctl,
    settings,
    setTabs: (lists) => tabs.set(() => lists),
    tabs: () => tabs.get(),
    setActive: (side) => active.set(() => side),
    activePanel: () => active.get(),
    setDual: (on) => s.store('dual').set(() => on),
    folders: () => [panels.get()[0].cwd, panels.get()[1].cwd],
    toast,
    holdChanges: s.hold,
    panelsDrawn,
  };
}

/** Start-up, and later launches: one that arrives while start-up runs waits for it, in order. */
function launches(s: StateStores, host: StartupHost, panelsDrawn: () => void) {
  let starting: Promise<void> | null = null;
  const waiting: LaunchRequest[] = [];
  function start(): Promise<void> {
    starting ??= startUp(host).catch((e: unknown) => {
      // What waits for both panels to be drawn does not wait for a start that failed.
      panelsDrawn();
      throw e;
    }).finally(() => {
      s.store('started').set(() => true);
      for (const req of waiting.splice(0)) applyLaterLaunch(host, req);
    });
    return starting;
  }
  function laterLaunch(req: LaunchRequest) {
    if (s.snapshot().started) applyLaterLaunch(host, req);
    else waiting.push(req);
  }
  return { start, laterLaunch };
}

/** The back end saw a change in a panel's folder: the panel lists it again a moment later. */
function folderWatch(s: StateStores, ctl: Controller, settings: () => Settings, news: ReturnType<typeof createFolderNews>) {
  // A change the panel's listing shows already (one an operation of this window
  // made, listed when it ended) is not listed again.
  // Judged once the panel's listings under way have ended: one of them may
  // show the change already.
  const refreshChanged = perPanelDebounce(FS_CHANGED_DELAY_MS, (panel) => {
    const side = panel as Side;
    news.afterListings(side, () => {
      if (news.unseen(side, s.snapshot().panels[side].cwd)) ctl.softRefresh(side);
    });
  });
  return function folderChanged(side: Side, number?: number) {
    news.heard(side, number);
    if (!settings().autoRefresh) return;
    refreshChanged(side);
  };
}

export function createWindowModel() {
  const settings = () => settingsStore.get();
  const s = createState(initialState(settings()));
  const panels = s.store('panels');
  const active = s.store('active');
  const quickview = s.store('quickview');
  const grids: [GridInfo, GridInfo] = [DEFAULT_GRID, DEFAULT_GRID];
  const toast = (message: string, type?: 'info' | 'ok' | 'error') => ops.showToast(message, type);
  const news = createFolderNews();

  const ctl = windowController(s, settings, toast, news);
  const own = windowActions(s, () => void update.check(true));
  const win = opsWindow(s, ctl, settings, grids, own);
  const ops = createOps(win, {
    ui: s.store('ui'), toasts: s.store('toasts'), jobs: s.store('jobs'), activity: s.store('activity'), keymap: s.store('keymap'),
  });
  const drag = createDragManager();
  const update = createUpdateFlow(desktopUpdateDeps(ops.showToast, desktop, api.openPath, pageLang));

  const services = servicesOf(ops, ctl);
  /** The sidebar's sections and the top row's bars fill in; the welcome tour of a first start opens over the panels. */
  function panelsDrawn() {
    if (s.snapshot().drawn) return;
    s.store('drawn').set(() => true);
    if (!readOnboarded()) ops.openOverlay({ kind: 'tour' });
  }
  const host = startupHost(s, ctl, settings, toast, panelsDrawn);
  const bookmarks: BookmarkWindow = bookmarkWindow((item) => ops.runBookmarkItem(item), services);
  const projects: ProjectCommands = { w: projectWindow(host), services, dual: () => s.snapshot().dual };
  registerProjectCommands(projects);
  const { start, laterLaunch } = launches(s, host, panelsDrawn);
  const folderChanged = folderWatch(s, ctl, settings, news);
  const values = new ContentValueCache(api.wdxValues, () => s.store('valuesVersion').set((v) => v + 1));

  return {
    subscribe: s.subscribe,
    snapshot: s.snapshot,
    ctl,
    ops,
    win,
    drag,
    services,
    bookmarks,
    projects,
    update,
    values,
    terminal: own.terminal,
    start,
    laterLaunch,
    folderChanged,
    changeZoom: own.changeZoom,
    choosePreset: own.choosePreset,
    activate: (side: Side) => active.set(() => side),
    setGrid: (side: Side, info: GridInfo) => {
      grids[side] = info;
    },
    setSplit: (ratio: number) => s.store('split').set(() => ratio),
    closeQuickview: () => quickview.set(() => false),
    /** The quick preview moves the cursor of the panel it shows. */
    moveCursor: (side: Side, index: number) => setAt(panels, side, (p) => ({ ...p, cursor: index })),
  };
}

export type WindowModel = ReturnType<typeof createWindowModel>;
