// The services the root hands down to every part of the main window.
import { createContext, useContext } from 'react';
import type { Row, Side } from '../types';
import type { ToastAction, ToastType } from './toasts';
import type { MenuItem } from '../ops/menus/items';
import type { DialogRequest } from '../ops/flows/requests';
import type { UndoAction } from '../ops/jobs/activity';

export type { MenuItem as ContextMenuItem } from '../ops/menus/items';
export type { DialogRequest } from '../ops/flows/requests';
export type { UndoAction } from '../ops/jobs/activity';

export interface MainServices {
  showToast(message: string, type?: ToastType, action?: ToastAction): void;
  requestDialog(req: DialogRequest | null): void;
  requestContextMenu(x: number, y: number, items: MenuItem[]): void;
  pushActivity(action: UndoAction): void;
  runAction(id: string): void;
  navigate(panel: Side, path: string, cursor?: string | null): void;
  loadFolder(panel: Side, path: string, cursor?: string | null): Promise<boolean>;
  goUp(panel: Side): void;
  openRow(panel: Side, row: Row): void;
  refreshPanel(panel: Side): void;
  softRefresh(panel: Side): void;
}

export const ServicesContext = createContext<MainServices | null>(null);

export function useServices(): MainServices {
  const s = useContext(ServicesContext);
  if (!s) throw new Error('main window services used outside the main window');
  return s;
}
