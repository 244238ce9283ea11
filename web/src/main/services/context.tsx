// The one context of the main window: its operations with their state, and
// the services every part of the window may call.
import { createContext, useContext } from 'react';
import type { Row, Side } from '../types';
import type { ToastAction, ToastType } from './toasts';
import type { ActionId } from '../ops/actions/table';
import type { MenuItem, MenuOptions } from '../ops/menus/items';
import type { DialogRequest } from '../ops/flows/requests';
import type { UndoAction } from '../ops/jobs/activity';
import type { OpsView } from '../ops/OpsRoot';

export type { MenuItem as ContextMenuItem } from '../ops/menus/items';
export type { DialogRequest } from '../ops/flows/requests';
export type { UndoAction } from '../ops/jobs/activity';

export interface MainServices {
  showToast(message: string, type?: ToastType, action?: ToastAction): void;
  requestDialog(req: DialogRequest | null): void;
  requestContextMenu(x: number, y: number, items: MenuItem[], opts?: MenuOptions): void;
  pushActivity(action: UndoAction): void;
  runAction(id: ActionId): void;
  navigate(panel: Side, path: string, cursor?: string | null): void;
  loadFolder(panel: Side, path: string, cursor?: string | null): Promise<boolean>;
  goUp(panel: Side): void;
  openRow(panel: Side, row: Row): void;
  refreshPanel(panel: Side): void;
  softRefresh(panel: Side): void;
}

export interface WindowView extends OpsView {
  services: MainServices;
}

const WindowContext = createContext<WindowView | null>(null);
export const WindowProvider = WindowContext.Provider;

export function useWindow(): WindowView {
  const v = useContext(WindowContext);
  if (!v) throw new Error('main window services used outside the main window');
  return v;
}

export function useServices(): MainServices {
  return useWindow().services;
}
