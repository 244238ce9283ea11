// Everything the main window does to its panels and tabs, made of four parts
// over one shared core (control/): navigation (listings, history, refreshes),
// the archive view, the tabs and the view state (cursor, selection, sort,
// view modes and thumbnail sizes). Here they meet: opening rows, going up,
// refreshing after an operation, and the panels as a whole. It holds no
// React: the window binds its stores to its model, tests to plain values.
import type { PluginDef } from '../api/records';
import { boardMayLeave } from './panel/canvasActions';
import { type ArchiveView, isArchiveRow } from './places/archive/place';
import { createArchiveView } from './control/archiveView';
import { type ControllerDeps, KEEP_CURSOR, createCore, other } from './control/core';
import { createNavigation } from './control/navigation';
import { createTabs } from './control/tabs';
import { createViewState } from './control/viewState';
import type { Row, Side } from './types';
import { panelCan, placeCan } from './places';

export { type ControllerDeps, type CursorWish, KEEP_CURSOR, type PanelApi } from './control/core';

export type Controller = ReturnType<typeof createController>;

/** What opening rows of archives needs from the window's operations. */
export interface ArchiveHooks {
  /** An archive file was opened (a ZIP may turn out to be a plug-in package). */
  openArchiveFile(side: Side, row: Row): void;
  /** A file row inside an archive was opened. */
  openArchiveEntry(row: Row, view: ArchiveView): void;
}

/** Opening a file row of a remote folder, which the file operations know how to do. */
export type RemoteOpener = (side: Side, row: Row) => void;

export function createController(d: ControllerDeps) {
  const c = createCore(d);
  const view = createViewState(c);
  const nav = createNavigation(c, view);
  const archive = createArchiveView(c, nav);
  const tabs = createTabs(c, nav);
  const { panel, session } = c;
  let archiveHooks: ArchiveHooks | null = null;
  let remoteOpener: RemoteOpener | null = null;

  function goUp(side: Side) {
    const shown = panel(side).archive;
    if (shown) return archive.archiveGoUp(side, shown);
    const cwd = panel(side).cwd;
    const up = c.places.of(cwd).parent(cwd);
    if (up) nav.navigate(side, up.path, up.cursor);
  }

  async function openShortcut(side: Side, row: Row): Promise<boolean> {
    try {
      const r = (await d.api.resolveShortcut(row.path)) as { target?: string; isDir?: boolean } | string | null;
      const target = typeof r === 'string' ? r : r?.isDir ? r.target : undefined;
      if (target) {
        nav.navigate(side, target);
        return true;
      }
    } catch {
      /* a shortcut that does not resolve opens as a file */
    }
    return false;
  }

  async function openRow(side: Side, row: Row) {
    if (row.isUp && panel(side).branch) return void nav.loadFolder(side, panel(side).cwd);
    if (row.isUp) return goUp(side);
    const view = panel(side).archive;
    if (view) {
      if (row.isDir) return archive.enterArchiveFolder(side, row.path);
      return archiveHooks?.openArchiveEntry(row, view);
    }
    if (row.isDir) return nav.navigate(side, row.path);
    if (c.places.of(panel(side).cwd).remote) return remoteOpener?.(side, row);
    if (row.ext.toLowerCase() === 'lnk' && (await openShortcut(side, row))) return;
    if (placeCan(panel(side).cwd, 'disk') && isArchiveRow(row, session.plugins)) {
      if (archiveHooks) return archiveHooks.openArchiveFile(side, row);
      return void archive.openArchive(side, row);
    }
    try {
      await d.api.openPath(row.path);
    } catch (e) {
      c.showError(e);
    }
  }

  /** After an operation: lists the folder again; the cursor stays where the user has it then. */
  function refreshPanel(side: Side) {
    if (panel(side).archive) return void archive.rereadArchive(side);
    if (panel(side).branch) {
      c.updatePanel(side, (p) => ({ ...p, branch: false }));
      return nav.toggleBranchView(side);
    }
    void nav.loadFolder(side, panel(side).cwd, KEEP_CURSOR);
  }

  function mirror() {
    const side = d.active.get();
    if (!panelCan(panel(side), 'listing') || !boardMayLeave(other(side))) return;
    void nav.loadFolder(other(side), panel(side).cwd);
  }

  function swapPanels() {
    if (!boardMayLeave(0) || !boardMayLeave(1)) return;
    d.panels.set(([a, b]) => [b, a]);
    d.tabs.set(([a, b]) => [b, a]);
    d.viewModes.set(([a, b]) => [b, a]);
    d.thumbSizes.set(([a, b]) => [b, a]);
    c.histories.reverse();
  }

  function toggleDual() {
    const going = !d.dual.get();
    if (!going && d.active.get() === 1) swapPanels();
    if (!going) d.active.set(() => 0);
    d.dual.set(() => going);
  }

  return {
    ...nav,
    softRefresh: (side: Side) => void nav.softRefresh(side),
    goUp,
    openRow: (side: Side, row: Row) => void openRow(side, row),
    openArchive: archive.openArchive,
    enterArchiveFolder: archive.enterArchiveFolder,
    rereadArchive: archive.rereadArchive,
    setArchiveHooks: (hooks: ArchiveHooks) => {
      archiveHooks = hooks;
    },
    setRemoteOpener: (open: RemoteOpener) => {
      remoteOpener = open;
    },
    refreshPanel,
    mirror,
    swapPanels,
    toggleDual,
    ...view,
    ...tabs,
    rowsOf: c.rowsOf,
    /** A listing of the panel's folder is on its way (its rows are not all in yet). */
    listingInFlight: c.listingInFlight,
    /** Where each path lives, with the verbs of remote folders. */
    places: c.places,
    history: (side: Side) => c.histories[side],
    home: () => session.home,
    setHome: (h: string) => {
      session.home = h;
    },
    setPlugins: (list: unknown) => {
      session.plugins = Array.isArray(list) ? (list as PluginDef[]) : [];
    },
    plugins: () => session.plugins,
    /** The rclone remotes the network lists after the plug-ins and connections. */
    setRcloneRemotes: (names: string[]) => {
      session.rcloneRemotes = names;
    },
    markStarted: () => {
      session.started = true;
      tabs.saveTabs();
    },
    isStarted: () => session.started,
    rememberFolderSize: (path: string, size: number) => c.folderSizes.set(path, size),
  };
}
