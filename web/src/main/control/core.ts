// What every part of the controller shares: the window's stores, the panels'
// places, the histories, and the rule that only a panel's latest listing may
// change it. It holds no React: the window binds its stores to its model,
// tests bind them to plain values.
import { api as sharedApi } from '../../api/api';
import type { PluginDef } from '../../api/records';
import { type RemoteSources, remoteSources } from '../../api/remote';
import type { Settings } from '../../settings/settings';
import { type History, emptyHistory } from '../panel/history';
import { type PanelState, visibleRows } from '../panel/panelState';
import { createPlaces } from '../places';
import type { LocalFileApi } from '../places';
import type { ArchiveListApi } from '../places/archive/place';
import type { ListingPartsApi, OnPart } from '../places/listingParts';
import { type Store, setAt } from '../services/store';
import { errorText } from '../services/toasts';
import type { ToastType } from '../services/toasts';
import type { TabList } from '../tabs/tabOps';
import type { Row, Side, ViewMode } from '../types';
import type { ListingNews } from '../window/folderNews';

/** The commands the panels call. */
export type PanelApi = Pick<
  typeof sharedApi,
  'listDir' | 'listDirRecursive' | 'recentFiles' | 'openPath' | 'resolveShortcut' | 'everythingList'
> &
  // Where present, local folders are listed in parts (see places/listingParts.ts).
  Partial<Pick<typeof sharedApi, 'listDirStream' | 'cancelJob'> & Pick<ListingPartsApi, 'listenListingParts'>>;

export interface ControllerDeps {
  api: PanelApi;
  /** Remote sources of the network place (the real commands when absent). */
  remote?: RemoteSources;
  /** The commands of local files the places' folders call (the real ones when absent). */
  files?: LocalFileApi;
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
  /** How often at most a folder listed in parts shows more of them (300 ms when absent). */
  showPartsEveryMs?: number;
  /** Parts are shown while the rows known are at most this many; past them only the whole (65,536 when absent). */
  showPartsUpTo?: number;
  /** A folder listed in parts is sorted as its parts come once this many rows are known (131,072 when absent). */
  sortPartsFrom?: number;
  /** A listing for a panel begins to read `path`; the answer hears when its rows are in the panel and when it is over. */
  listingBegins?(side: Side, path: string): ListingNews;
}

export const other = (side: Side): Side => (side === 0 ? 1 : 0);

/** A listing's cursor: keep the row the cursor is on when the rows land. */
export const KEEP_CURSOR = Symbol('keep cursor');
/** Where a listing puts the cursor: on a name, at the top (none), or where it is. */
export type CursorWish = string | null | undefined | typeof KEEP_CURSOR;

/** What the places and archives know of the session: found at start-up, changed by the user. */
export interface Session {
  home: string;
  plugins: PluginDef[];
  rcloneRemotes: string[];
  started: boolean;
}

export function createCore(d: ControllerDeps) {
  const histories: [History, History] = [emptyHistory(), emptyHistory()];
  const requestIds = [0, 0];
  /** The id of a panel's listing still on its way, 0 when none. */
  const inFlight = [0, 0];
  const folderSizes = new Map<string, number>();
  const session: Session = { home: '/', plugins: [], rcloneRemotes: [], started: false };

  const panel = (side: Side) => d.panels.get()[side];
  const visible = (p: PanelState): Row[] => visibleRows(p, { showHidden: d.settings().showHidden });
  const rowsOf = (side: Side): Row[] => visible(panel(side));
  const updatePanel = (side: Side, f: (p: PanelState) => PanelState) => setAt(d.panels, side, f);
  const setLoading = (side: Side, on: boolean) => setAt(d.loading, side, () => on);
  const showError = (e: unknown) => d.toast(errorText(e), 'error');

  const places = createPlaces({
    api: d.api,
    files: d.files ?? sharedApi,
    remote: d.remote ?? remoteSources,
    plugins: () => session.plugins,
    rcloneRemotes: () => session.rcloneRemotes,
    home: () => session.home,
    folderSize: (path) => folderSizes.get(path),
  });
  const listing = (path: string) => places.of(path).list(path);
  /** A listing whose parts `onPart` hears as they come, where the place lists in parts. */
  const listingInParts = (path: string, onPart: OnPart, wanted: () => boolean) => {
    const place = places.of(path);
    return place.listInParts ? place.listInParts(path, onPart, wanted) : place.list(path);
  };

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

  /** Whether the panel's latest listing is still on its way. */
  const listingInFlight = (side: Side) => inFlight[side] !== 0 && inFlight[side] === requestIds[side];

  /** The number of the panel's latest listing request: a later one changes it. */
  const latestRequest = (side: Side) => requestIds[side];

  return {
    d, histories, session, folderSizes, places, panel, visible, rowsOf, updatePanel, showError, listing,
    listingInParts, latestListing, dropPendingListing, latestRequest, listingInFlight,
  };
}

export type Core = ReturnType<typeof createCore>;
