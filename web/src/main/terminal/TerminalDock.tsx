// Where the terminal pane sits in the main window, under the panels. The pane
// is mounted the first time it is shown and kept (hidden) afterwards, so its
// shell lives on; closing it, or the shell ending, unmounts it. Its code and
// the emulator library load on first use.
import { useEffect, useState } from 'react';
import { api } from '../../api/api';
import { lazyView } from '../../app/lazyView';
import type { Settings } from '../../settings/settings';
import type { PanelState } from '../panel/panelState';
import { panelCan } from '../places';
import { type ToastType, errorText } from '../services/toasts';
import { type DockState, followedFolder } from './shellText';

const Pane = lazyView(() => import('./pane/TerminalPane'));

export interface TerminalDockControl {
  dock: DockState;
  toggle(): void;
  close(): void;
  shown(): boolean;
}

export interface TerminalDockProps {
  control: TerminalDockControl;
  /** The active panel. */
  panel: PanelState;
  settings: Settings;
  /** The combinations bound to the terminal toggle action. */
  combos: readonly string[];
  toast(message: string, type?: ToastType): void;
}

export function TerminalDock({ control, panel, settings, combos, toast }: TerminalDockProps) {
  const onDisk = panelCan(panel, 'disk');
  const [folder, setFolder] = useState(() => followedFolder('', panel.cwd, onDisk));
  useEffect(() => setFolder((prev) => followedFolder(prev, panel.cwd, onDisk)), [panel.cwd, onDisk]);
  if (!control.dock.mounted) return null;
  const openOutside = () => {
    api.openTerminal(folder || panel.cwd, settings.terminal, settings.wtProfile).catch((e) => toast(errorText(e), 'error'));
  };
  return (
    <Pane
      visible={control.dock.shown}
      cwd={folder}
      toggleCombos={combos}
      onToggle={control.toggle}
      onClose={control.close}
      onOpenExternal={openOutside}
      toast={toast}
    />
  );
}
