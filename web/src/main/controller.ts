// Everything the main window does to its panels and tabs: listing folders
// through their places (the latest request wins), navigation with history
// and tab locks, opening rows, refreshes, tab operations and the view
// memories. It holds no React:
// the window binds its stores to state, tests bind them to plain values.
import { api as sharedApi } from '../api/api';
import type { PluginDef } from '../api/records';
import { type RemoteSources, remoteSources } from '../api/remote';
import { nextTask } from '../shell/tasks';
import { t } from '../i18n/lang';
import type { Settings } from '../settings/settings';
import { KEYS, readFolderViewMode, readFrecency, writeFolderViewMode } from '../settings/stored';
import { setJson } from '../settings/storage';
import { THUMB_CLASS_PX, clampThumbSize, getFolderThumbSize, setFolderThumbSize } from '../settings/thumbsizes';
import { type History, emptyHistory, pushVisit, stepBack, stepForward } from './panel/history';
import { type Frecency, recordVisit } from './panel/frecency';
import { type PanelState, clampCursor, indexOfName, presortVisibleRows, visibleRows } from './panel/panelState';
import { folderApplied, folderAsked, folderListed } from './panel/loadTiming';
import { RECENT, isVirtual, normaliseTypedPath } from './path/pathKinds';
import { createPlaces } from './places';
import {
  type ArchiveListApi, type ArchiveView, archiveRows, archiveUp, isArchiveRow, listArchive, packerFor,
} from './places/archive';
import { nextSort } from './list/sort';
import { nextViewMode } from './list/viewMemory';
import {
  type TabClick, type TabList, type TabLock, activeTab, clickTab, closeMany, closeTab, dropAcross, followFolder, isRefused,
  multiSelected, newTab, nextTab, openInNewTab, refusalText, reorder, sendToOther, setLock, switchTo,
} from './tabs/tabOps';
import { saveTabLists } from './tabs/tabStorage';
import { type Store, setAt } from './services/store';
import { errorText } from './services/toasts';
import type { ToastType } from './services/toasts';
import type { FileEntry, Row, Side, SortKey, ViewMode } from './types';

// Folders from this many entries are sorted in slices before they go in.
const SORT_IN_SLICES_FROM = 200_000;

/** The commands the panels call. */
export type PanelApi = Pick<
  typeof sharedApi,
  'listDir' | 'listDirRecursive' | 'recentFiles' | 'openPath' | 'resolveShortcut' | 'everythingList'
>;

export interface ControllerDeps {
  api: PanelApi;
  /** Remote sources of the network place (the real commands when absent). */
  remote?: RemoteSources;
  /** The commands that list archives (the real ones when absent). */
  archives?: ArchiveListApi;
  panels: Store<[PanelState, PanelState]>;
  tabs: Store<[TabList, TabList]>;
  active: Store<Side>;
  dual: Store<boolean>;
  viewModes: Store<[ViewMode, ViewMode]>;
  thumbSizes: Store<[number, number]>;
  loading: Store<[boolean, boolean]>;
  settings: () => Settings;
  toast: (message: string, type?: ToastType) => void;
  now?: () => number;
  loadingDelayMs?: number;
}


const other = (side: Side): Side => (side === 0 ? 1 : 0);

/** A listing's cursor: keep the row the cursor is on when the rows land. */
export const KEEP_CURSOR = Symbol('keep cursor');
/** Where a listing puts the cursor: on a name, at the top (none), or where it is. */
export type CursorWish = string | null | undefined | typeof KEEP_CURSOR;

export type Controller = ReturnType<typeof createController>;

/** What opening rows of archives needs from the window's operations. */
export interface ArchiveHooks {
  /** An archive file was opened (a ZIP may turn out to be a plug-in package). */
  openArchiveFile(side: Side, row: Row): void;
  /** A file row inside an archive was opened. */
  openArchiveEntry(side: Side, row: Row): void;
}

export function createController(d: ControllerDeps) {
  const now = d.now ?? Date.now;
  const histories: [History, History] = [emptyHistory(), emptyHistory()];
  const requestIds = [0, 0];
  /** The id of a panel's listing still on its way, 0 when none. */
  const inFlight = [0, 0];
  const folderSizes = new Map<string, number>();
  let frecency: Frecency = readFrecency();
  let home = '/';
  let plugins: PluginDef[] = [];
  let rcloneRemotes: string[] = [];
  let started = false;
  let archiveHooks: ArchiveHooks | null = null;
  const archiveApi: ArchiveListApi = d.archives ?? sharedApi;

  const panel = (side: Side) => d.panels.get()[side];
  const rowsOf = (side: Side): Row[] => visibleRows(panel(side), { showHidden: d.settings().showHidden });
  const updatePanel = (side: Side, f: (p: PanelState) => PanelState) => setAt(d.panels, side, f);
  const setLoading = (side: Side, on: boolean) => setAt(d.loading, side, () => on);
  const showError = (e: unknown) => d.toast(errorText(e), 'error');

  // ---- listings ------------------------------------------------------------

  const places = createPlaces({
    api: d.api,
    remote: d.remote ?? remoteSources,
    plugins: () => plugins,
    rcloneRemotes: () => rcloneRemotes,
    home: () => home,
    folderSize: (path) => folderSizes.get(path),
  });
  const listing = (path: string) => places.of(path).list(path);

  // ---- loading and navigation -----------------------------------------------

  function recordFolderVisit(path: string) {
    frecency = recordVisit(frecency, path, now());
    setJson(KEYS.frecency, frecency);
  }

  function applyFolderThumbSize(side: Side, path: string) {
    const size = getFolderThumbSize(path) ?? THUMB_CLASS_PX[d.settings().thumbSize] ?? THUMB_CLASS_PX.m;
    setAt(d.thumbSizes, side, () => size);
  }

  function applyFolderMemories(side: Side, path: string) {
    const mode = readFolderViewMode(path);
    if (mode) setAt(d.viewModes, side, () => mode);
    applyFolderThumbSize(side, path);
  }

  /**
   * Where the cursor goes when a listing lands: on a name, or (KEEP_CURSOR, a
   * refresh) on the row the cursor is on at that moment, by name, else at the
   * same position, so a key pressed while the listing was on its way stands.
   */
  function cursorAfter(p: PanelState, next: PanelState, wish: CursorWish): number {
    const rows = visibleRows(next, { showHidden: d.settings().showHidden });
    if (wish !== KEEP_CURSOR) return Math.max(0, indexOfName(rows, wish));
    if (p.cwd !== next.cwd) return 0;
    const cur = visibleRows(p, { showHidden: d.settings().showHidden })[p.cursor];
    const at = cur && !cur.isUp ? indexOfName(rows, cur.name) : -1;
    return at >= 0 ? at : clampCursor(p.cursor, rows.length);
  }

  /** The panel as a listing of `path` leaves it (the cursor aside). */
  function listedState(p: PanelState, path: string, rows: FileEntry[]): PanelState {
    const toRecent = path === RECENT && p.cwd !== RECENT;
    return {
      ...p,
      cwd: path,
      entries: rows,
      archive: null,
      branch: false,
      selected: new Set(),
      cursor: 0,
      filter: '',
      sortKey: toRecent ? 'modified' : p.sortKey,
      sortAsc: toRecent ? false : p.sortAsc,
    };
  }

  function applyListing(side: Side, path: string, rows: FileEntry[], cursor: CursorWish) {
    updatePanel(side, (p) => {
      const next = listedState(p, path, rows);
      return { ...next, cursor: cursorAfter(p, next, cursor) };
    });
    if (!isVirtual(path)) recordFolderVisit(path);
    applyFolderMemories(side, path);
    setAt(d.tabs, side, (l) => followFolder(l, path));
  }

  /** Runs one listing for a panel; only the panel's latest request may apply its rows or clear the loading mark. */
  async function latestListing<T>(
    side: Side,
    list: () => Promise<T[]>,
    apply: (rows: T[]) => void,
    quiet: boolean,
  ): Promise<boolean> {
    const id = ++requestIds[side];
    inFlight[side] = id;
    const latest = () => requestIds[side] === id;
    const timer = setTimeout(() => latest() && setLoading(side, true), d.loadingDelayMs ?? 300);
    try {
      const rows = await list();
      if (!latest()) return false;
      apply(Array.isArray(rows) ? rows : []);
      return true;
    } catch (e) {
      if (latest() && !quiet) showError(e);
      return false;
    } finally {
      clearTimeout(timer);
      if (latest()) {
        setLoading(side, false);
        inFlight[side] = 0;
      }
    }
  }

  /** A listing still on its way may no longer change the panel. */
  function dropPendingListing(side: Side) {
    if (inFlight[side] === 0 || inFlight[side] !== requestIds[side]) return;
    ++requestIds[side];
    inFlight[side] = 0;
    setLoading(side, false);
  }

  /** Lists `path` into the panel; only the panel's latest request may change it. */
  function loadFolder(side: Side, path: string, cursor?: CursorWish, quiet = false): Promise<boolean> {
    folderAsked();
    const listed = async () => {
      const rows = await listing(path);
      folderListed(rows);
      // A huge folder is sorted before it goes in, a slice per task, so the
      // window keeps answering; the panel then finds its rows ready.
      if (rows.length >= SORT_IN_SLICES_FROM) {
        await presortVisibleRows(listedState(panel(side), path, rows), { showHidden: d.settings().showHidden }, nextTask);
      }
      return rows;
    };
    const applied = (rows: FileEntry[]) => {
      applyListing(side, path, rows, cursor);
      folderApplied(path);
    };
    return latestListing(side, listed, applied, quiet);
  }

  /** The branch view: every file below the folder in one list; asked again, it returns to the folder. */
  function toggleBranchView(side: Side) {
    const p = panel(side);
    if (p.branch) return void loadFolder(side, p.cwd);
    if (p.archive || isVirtual(p.cwd)) {
      d.toast(t('일반 폴더에서만 브랜치 뷰를 쓸 수 있습니다', 'Branch view works only in normal folders'), 'error');
      return;
    }
    void latestListing(
      side,
      () => d.api.listDirRecursive(p.cwd),
      (rows) => updatePanel(side, (q) => ({ ...q, entries: rows, branch: true, selected: new Set(), cursor: 0, filter: '' })),
      false,
    );
  }

  /** Rows found elsewhere (search hits) shown as the panel's flat list; the folder goes to the history. */
  function showFlatList(side: Side, rows: FileEntry[]) {
    dropPendingListing(side);
    histories[side] = pushVisit(histories[side], panel(side).cwd);
    updatePanel(side, (q) => ({ ...q, entries: rows, archive: null, branch: true, selected: new Set(), cursor: 0, filter: '' }));
  }

  function lockedToNewTab(side: Side, target: string): boolean {
    const p = panel(side);
    return !p.archive && target !== p.cwd && activeTab(d.tabs.get()[side]).lock === 'tab';
  }

  function rememberLeaving(side: Side, target: string) {
    const p = panel(side);
    if (!p.archive && target !== p.cwd) histories[side] = pushVisit(histories[side], p.cwd);
  }

  function openPathInNewTab(side: Side, path: string, cursor?: string | null) {
    setAt(d.tabs, side, (l) => openInNewTab(l, path).list);
    void loadFolder(side, path, cursor);
  }

  /** User navigation: tab locks, history, then the listing. */
  function navigate(side: Side, path: string, cursor?: string | null) {
    const target = normaliseTypedPath(path);
    if (target === '') return;
    if (lockedToNewTab(side, target)) {
      openPathInNewTab(side, target, cursor);
      return;
    }
    rememberLeaving(side, target);
    void loadFolder(side, target, cursor);
  }

  /**
   * Tab switching: loads only when the folder differs, an archive shows, or a
   * cursor is asked for. Staying means staying: a listing still on its way
   * (say, of a tab closed meanwhile) is dropped.
   */
  function navigateSoft(side: Side, path: string, cursor?: string | null) {
    const p = panel(side);
    if (path === p.cwd && !p.archive && !cursor) return dropPendingListing(side);
    rememberLeaving(side, path);
    void loadFolder(side, path, cursor);
  }

  function walkHistory(side: Side, walk: typeof stepBack) {
    const step = walk(histories[side], panel(side).cwd);
    if (!step) return;
    if (lockedToNewTab(side, step.target)) return openPathInNewTab(side, step.target);
    histories[side] = step.history;
    void loadFolder(side, step.target);
  }

  const goBack = (side: Side) => walkHistory(side, stepBack);
  const goForward = (side: Side) => walkHistory(side, stepForward);

  // ---- archives -------------------------------------------------------------------

  /** Shows one folder of the panel's archive; the cursor goes to `cursor` when it is there, else to the top. */
  function showArchiveFolder(side: Side, view: ArchiveView, cursor?: string | null) {
    updatePanel(side, (p) => {
      const next: PanelState = {
        ...p, archive: view, entries: archiveRows(view.all, view.inner), branch: false, selected: new Set(), cursor: 0, filter: '',
      };
      return { ...next, cursor: Math.max(0, indexOfName(visibleRows(next, { showHidden: d.settings().showHidden }), cursor)) };
    });
  }

  /** Opens an archive file of the panel's folder as folders; a listing failure leaves the panel as it was. */
  function openArchive(side: Side, row: Row): Promise<boolean> {
    const packer = packerFor(row.ext, plugins);
    if (!packer) return Promise.resolve(false);
    return latestListing(
      side,
      () => listArchive(archiveApi, packer, row.path),
      (all) => showArchiveFolder(side, { plugin: packer, path: row.path, all, inner: '' }),
      false,
    );
  }

  function enterArchiveFolder(side: Side, inner: string, cursor?: string | null) {
    const view = panel(side).archive;
    if (view) showArchiveFolder(side, { ...view, inner }, cursor);
  }

  /**
   * Reads the panel's archive again after a change: the selection is emptied
   * and the cursor goes to the named row when it is there, else stays.
   */
  function rereadArchive(side: Side, cursor?: string | null): Promise<boolean> {
    const view = panel(side).archive;
    if (!view) return Promise.resolve(false);
    return latestListing(
      side,
      () => listArchive(archiveApi, view.plugin, view.path),
      (all) => updatePanel(side, (p) => {
        if (p.archive?.path !== view.path) return p;
        const archive = { ...p.archive, all };
        const next: PanelState = { ...p, archive, entries: archiveRows(archive.all, archive.inner), selected: new Set() };
        const rows = visibleRows(next, { showHidden: d.settings().showHidden });
        const at = indexOfName(rows, cursor);
        return { ...next, cursor: at >= 0 ? at : clampCursor(p.cursor, rows.length) };
      }),
      false,
    );
  }

  /** Up inside an archive: the folder above, or out of the archive onto its file. */
  function archiveGoUp(side: Side, view: ArchiveView) {
    const up = archiveUp(view.inner);
    if (up) return enterArchiveFolder(side, up.inner, up.cursor);
    const name = view.path.slice(view.path.lastIndexOf('/') + 1);
    void loadFolder(side, panel(side).cwd, name);
  }

  function goUp(side: Side) {
    const view = panel(side).archive;
    if (view) return archiveGoUp(side, view);
    const cwd = panel(side).cwd;
    const up = places.of(cwd).parent(cwd);
    if (up) navigate(side, up.path, up.cursor);
  }

  async function openShortcut(side: Side, row: Row): Promise<boolean> {
    try {
      const r = (await d.api.resolveShortcut(row.path)) as { target?: string; isDir?: boolean } | string | null;
      const target = typeof r === 'string' ? r : r?.isDir ? r.target : undefined;
      if (target) {
        navigate(side, target);
        return true;
      }
    } catch {
      /* a shortcut that does not resolve opens as a file */
    }
    return false;
  }

  async function openRow(side: Side, row: Row) {
    if (row.isUp && panel(side).branch) return void loadFolder(side, panel(side).cwd);
    if (row.isUp) return goUp(side);
    if (panel(side).archive) {
      if (row.isDir) return enterArchiveFolder(side, row.path);
      return archiveHooks?.openArchiveEntry(side, row);
    }
    if (row.isDir) return navigate(side, row.path);
    if (row.ext.toLowerCase() === 'lnk' && (await openShortcut(side, row))) return;
    if (!isVirtual(panel(side).cwd) && isArchiveRow(row, plugins)) {
      if (archiveHooks) return archiveHooks.openArchiveFile(side, row);
      return void openArchive(side, row);
    }
    try {
      await d.api.openPath(row.path);
    } catch (e) {
      showError(e);
    }
  }

  /** After an operation: lists the folder again; the cursor stays where the user has it then. */
  function refreshPanel(side: Side) {
    if (panel(side).archive) return void rereadArchive(side);
    if (panel(side).branch) {
      updatePanel(side, (p) => ({ ...p, branch: false }));
      return toggleBranchView(side);
    }
    void loadFolder(side, panel(side).cwd, KEEP_CURSOR);
  }

  /** Re-lists in place, keeping the cursor's row and the selection that still exists. */
  async function softRefresh(side: Side) {
    const before = panel(side);
    if (before.archive || before.branch || before.cwd === '') return;
    const request = requestIds[side];
    try {
      const rows = await listing(before.cwd);
      if (requestIds[side] !== request || panel(side).cwd !== before.cwd || panel(side).archive) return;
      updatePanel(side, (p) => {
        const names = new Set(rows.map((r) => r.name));
        const next: PanelState = { ...p, entries: rows, selected: new Set([...p.selected].filter((n) => names.has(n))) };
        return { ...next, cursor: cursorAfter(p, next, KEEP_CURSOR) };
      });
    } catch {
      /* a refresh that fails leaves the rows as they are */
    }
  }

  function mirror() {
    const side = d.active.get();
    if (panel(side).archive) return;
    void loadFolder(other(side), panel(side).cwd);
  }

  function swapPanels() {
    d.panels.set(([a, b]) => [b, a]);
    d.tabs.set(([a, b]) => [b, a]);
    d.viewModes.set(([a, b]) => [b, a]);
    d.thumbSizes.set(([a, b]) => [b, a]);
    histories.reverse();
  }

  // ---- cursor, selection, sorting and views ----------------------------------

  function setCursor(side: Side, index: number) {
    updatePanel(side, (p) => (p.cursor === index ? p : { ...p, cursor: Math.max(0, index) }));
  }

  function toggleSelected(side: Side, name: string) {
    updatePanel(side, (p) => {
      const selected = new Set(p.selected);
      if (selected.has(name)) selected.delete(name);
      else selected.add(name);
      return { ...p, selected };
    });
  }

  function sortBy(side: Side, key: SortKey) {
    const p = panel(side);
    const curName = rowsOf(side)[p.cursor]?.name;
    const next = nextSort(p.sortKey, p.sortAsc, key);
    setJson(KEYS.sortPref, next);
    updatePanel(side, (q) => ({ ...q, sortKey: next.key, sortAsc: next.asc }));
    const at = indexOfName(rowsOf(side), curName);
    if (at >= 0) setCursor(side, at);
  }

  function setViewMode(side: Side, mode: ViewMode) {
    setAt(d.viewModes, side, () => mode);
    setJson(KEYS.viewModePanels, d.viewModes.get());
    const p = panel(side);
    if (!p.archive && p.cwd !== '') writeFolderViewMode(p.cwd, mode);
  }

  function cycleViewMode(side: Side) {
    setViewMode(side, nextViewMode(d.viewModes.get()[side]));
  }

  function setThumbSize(side: Side, size: number) {
    const s = clampThumbSize(size);
    setAt(d.thumbSizes, side, () => s);
    const p = panel(side);
    if (!p.archive && p.cwd !== '') setFolderThumbSize(p.cwd, s);
  }

  // ---- tabs ---------------------------------------------------------------------

  function saveTabs() {
    if (!started) return;
    saveTabLists(d.tabs.get());
  }

  function refuseOr<T extends object>(r: T | { refusal: Parameters<typeof refusalText>[0] }): T | null {
    if (isRefused(r)) {
      d.toast(refusalText(r.refusal), 'info');
      return null;
    }
    return r;
  }

  function tabNew(side: Side) {
    setAt(d.tabs, side, (l) => newTab(l, panel(side).cwd));
  }

  function tabSwitch(side: Side, index: number) {
    const r = switchTo(d.tabs.get()[side], index);
    setAt(d.tabs, side, () => r.list);
    if (r.navigate !== undefined) navigateSoft(side, r.navigate);
  }

  function tabClick(side: Side, index: number, mods: TabClick) {
    const r = clickTab(d.tabs.get()[side], index, mods);
    setAt(d.tabs, side, () => r.list);
    if (r.navigate !== undefined) navigateSoft(side, r.navigate);
  }

  /** The close action: the multi-selected tabs when two or more are, else the active one. */
  function tabCloseAction(side: Side) {
    const multi = multiSelected(d.tabs.get()[side]);
    if (multi.length >= 2) tabCloseMany(side, multi);
    else tabClose(side);
  }

  function tabNext(side: Side) {
    const r = nextTab(d.tabs.get()[side]);
    setAt(d.tabs, side, () => r.list);
    if (r.navigate !== undefined) navigateSoft(side, r.navigate);
  }

  function tabClose(side: Side, index?: number) {
    const r = refuseOr(closeTab(d.tabs.get()[side], index));
    if (!r) return;
    setAt(d.tabs, side, () => r.list);
    if (r.navigate !== undefined) navigateSoft(side, r.navigate);
  }

  function tabCloseMany(side: Side, indexes: number[]) {
    const r = refuseOr(closeMany(d.tabs.get()[side], indexes));
    if (!r) return;
    setAt(d.tabs, side, () => r.list);
    if (r.navigate !== undefined) navigateSoft(side, r.navigate);
  }

  function tabSetLock(side: Side, index: number, lock: TabLock) {
    setAt(d.tabs, side, (l) => setLock(l, index, lock));
  }

  function tabReorder(side: Side, from: number, to: number) {
    setAt(d.tabs, side, (l) => reorder(l, from, to));
  }

  function applyAcross(source: Side, r: ReturnType<typeof dropAcross>) {
    const ok = refuseOr(r);
    if (!ok) return;
    const target = other(source);
    setAt(d.tabs, source, () => ok.source);
    setAt(d.tabs, target, () => ok.target);
    if (ok.sourceNavigate !== undefined) navigateSoft(source, ok.sourceNavigate);
    navigateSoft(target, ok.targetNavigate);
  }

  function tabDropFromOther(target: Side, index: number) {
    const source = other(target);
    const [s, t] = source === 0 ? d.tabs.get() : [d.tabs.get()[1], d.tabs.get()[0]];
    applyAcross(source, dropAcross(s, t, index));
  }

  function tabSendToOther(side: Side, indexes: number[]) {
    const r = sendToOther(d.tabs.get()[side], d.tabs.get()[other(side)], indexes);
    if (isRefused(r)) return void refuseOr(r);
    d.dual.set(() => true);
    d.active.set(() => other(side));
    applyAcross(side, r);
  }

  // ---- panels as a whole ---------------------------------------------------------

  function toggleDual() {
    const going = !d.dual.get();
    if (!going && d.active.get() === 1) swapPanels();
    if (!going) d.active.set(() => 0);
    d.dual.set(() => going);
  }

  return {
    loadFolder,
    navigate,
    navigateSoft,
    openPathInNewTab,
    goUp,
    goBack,
    goForward,
    openRow: (side: Side, row: Row) => void openRow(side, row),
    openArchive,
    enterArchiveFolder,
    rereadArchive,
    setArchiveHooks: (hooks: ArchiveHooks) => {
      archiveHooks = hooks;
    },
    refreshPanel,
    softRefresh: (side: Side) => void softRefresh(side),
    mirror,
    toggleBranchView,
    showFlatList,
    swapPanels,
    toggleDual,
    setCursor,
    toggleSelected,
    sortBy,
    setViewMode,
    cycleViewMode,
    setThumbSize,
    /** The default thumbnail size changed: both panels take it unless their folder remembers one. */
    reapplyThumbSizes: () => ([0, 1] as const).forEach((side) => applyFolderThumbSize(side, panel(side).cwd)),
    tabNew,
    tabSwitch,
    tabNext,
    tabClick,
    tabClose,
    tabCloseAction,
    tabCloseMany,
    tabSetLock,
    tabReorder,
    tabDropFromOther,
    tabSendToOther,
    saveTabs,
    rowsOf,
    history: (side: Side) => histories[side],
    frecency: () => frecency,
    home: () => home,
    setHome: (h: string) => {
      home = h;
    },
    setPlugins: (list: unknown) => {
      plugins = Array.isArray(list) ? (list as PluginDef[]) : [];
    },
    plugins: () => plugins,
    /** The rclone remotes the network lists after the plug-ins and connections. */
    setRcloneRemotes: (names: string[]) => {
      rcloneRemotes = names;
    },
    markStarted: () => {
      started = true;
      saveTabs();
    },
    isStarted: () => started,
    rememberFolderSize: (path: string, size: number) => folderSizes.set(path, size),
  };
}
