// What an action's body may use, and the shape of a group's bodies.
import type { Controller } from '../../controller';
import type { PanelState } from '../../panel/panelState';
import type { ToastType } from '../../services/toasts';
import type { Row, Side } from '../../types';
import type { ClipboardFlows } from '../flows/clipboard';
import type { ArchiveFlows } from '../../places/archive';
import type { Flows } from '../flows/fileOps';
import type { Activity } from '../jobs/activity';
import type { Overlay } from '../overlays/overlays';
import type { OpsApi, OpsWindow } from '../window';
import type { ActionGroup, GroupIds } from './table';

export interface ActionContext {
  ctl: Controller;
  win: OpsWindow;
  api: OpsApi;
  flows: Flows;
  clip: ClipboardFlows;
  archives: ArchiveFlows;
  activity: Activity;
  side(): Side;
  panel(x: Side): PanelState;
  /** The rows a panel shows (hidden files as the settings say). */
  rows(x: Side): Row[];
  /** Changes the active panel with its rows at hand. */
  withRows(f: (p: PanelState, r: Row[]) => PanelState): void;
  openOverlay(o: Overlay): void;
  closeOverlay(kind: Overlay['kind']): void;
  openFilter(): void;
  refreshBoth(): void;
  toast(message: string, type?: ToastType): void;
  /** Reports a failed promise as an error toast. */
  report(e: unknown): void;
}

export type Perform = () => void | Promise<void>;

/** An action's body: what it does, and when it applies (always when absent). */
export type ActionBody = Perform | { perform: Perform; when(): boolean };

/** The bodies a group file gives, keyed by the group's own ids. */
export type GroupBodies<G extends ActionGroup> = { [K in GroupIds<G>]?: ActionBody };

/** Runs `f` on the active panel. */
export const inActive = (c: ActionContext, f: (x: Side) => void): Perform => () => f(c.side());
