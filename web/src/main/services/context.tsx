// The services the root hands down to every part of the main window.
import { createContext, useContext } from 'react';
import type { Row, Side } from '../types';
import type { ToastAction, ToastType } from './toasts';

export interface ContextMenuItem {
  label?: string;
  shortcut?: string;
  checked?: boolean;
  danger?: boolean;
  disabled?: boolean;
  separator?: boolean;
  run?: () => void;
}

export interface DialogRequest {
  title: string;
  message?: string;
  buttons?: { label: string; run?: () => void; primary?: boolean }[];
}

export interface ActivityEntry {
  at: number;
  text: string;
  undo?: () => Promise<void>;
}

export interface MainServices {
  showToast(message: string, type?: ToastType, action?: ToastAction): void;
  requestDialog(req: DialogRequest | null): void;
  requestContextMenu(x: number, y: number, items: ContextMenuItem[]): void;
  pushActivity(entry: ActivityEntry): void;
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
