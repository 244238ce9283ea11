// What the operations are built over: the window's stores and callbacks, the
// commands they call, and their own state (overlays, rename, quick search).
import type { Api } from '../../api/api';
import type { ArchiveApi } from '../places/archive';
import type { RemoteApi } from '../places/remote';
import type { Settings } from '../../settings/settings';
import type { Controller } from '../controller';
import type { GridInfo } from '../list/geometry';
import type { PanelState } from '../panel/panelState';
import type { Store } from '../services/store';
import type { Toast } from '../services/toasts';
import type { Row, Side, ViewMode } from '../types';
import type { ActionId } from './actions/table';
import type { RunApi } from '../cmdline/run';
import type { ClipApi } from './flows/clipboard';
import type { ConversionApi } from '../conversion/conversion';
import type { FlowApi } from './flows/fileOps';
import type { ActivityApi, ActivityEntry } from './jobs/activity';
import type { JobChip } from './jobs/jobs';
import type { Keymap } from './keys/keymap';
import type { Overlay } from './overlays/overlays';

export interface OpsUi {
  /** Open overlays, at most one of each kind, in the order they opened. */
  overlays: readonly Overlay[];
  renaming: { side: Side; name: string } | null;
  quick: string;
  filterOpen: [boolean, boolean];
}

export const initialUi = (): OpsUi => ({ overlays: [], renaming: null, quick: '', filterOpen: [false, false] });

export type OpsApi = FlowApi & ActivityApi & ArchiveApi & RemoteApi & ClipApi & RunApi & ConversionApi &
  Pick<Api, 'cancelJob' | 'dirSize' | 'revealInExplorer' | 'openTerminal' | 'shellContextMenu' | 'homeDir' | 'readTextPreview' | 'wlxClose'>;

export interface OpsWindow {
  ctl: Controller;
  panels: Store<[PanelState, PanelState]>;
  active: Store<Side>;
  dual(): boolean;
  settings(): Settings;
  /** Changes settings (saved at once). */
  updateSettings(patch: Partial<Settings>): void;
  viewMode(side: Side): ViewMode;
  grid(side: Side): GridInfo;
  /** Actions the window carries out itself (zoom, editing the path…); they replace built-in ones. */
  rootActions?: Partial<Record<ActionId, () => void>>;
  /** The column preset each panel shows, and choosing one. */
  presets?: { ids(): [string, string]; choose(side: Side, id: string): void };
  /** The terminal pane is shown. */
  terminalShown?(): boolean;
  /** Another overlay of the window is open (viewer, settings…). */
  overlayOpen?(): boolean;
  /** The quick preview is shown. */
  quickview?(): boolean;
}

/** The window's panels as the parts of the operations read and change them. */
export interface PanelAccess {
  win: OpsWindow;
  ctl: Controller;
  side(): Side;
  panel(x: Side): PanelState;
  /** The rows a panel shows (hidden files as the settings say). */
  rows(x: Side): Row[];
  updatePanel(x: Side, f: (p: PanelState) => PanelState): void;
}

export interface OpsStores {
  ui: Store<OpsUi>;
  toasts: Store<Toast[]>;
  jobs: Store<JobChip[]>;
  activity: Store<ActivityEntry[]>;
  keymap: Store<Keymap>;
}

export interface Timers {
  setTimeout(f: () => void, ms: number): unknown;
  clearTimeout(id: unknown): void;
}
