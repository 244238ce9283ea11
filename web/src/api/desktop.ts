// The desktop shell's own operations (windows, web-view zoom, dialogs, updater,
// process restart, application version), each addressed by family and name.
// Argument and answer shapes of the shell live here and nowhere else.

import { listen, shellOp, windowLabel, type Unlisten } from '../shell';

export interface Position { x: number; y: number }
export interface Size { width: number; height: number }
export interface Monitor { position: Position; size: Size; name?: string | null; scaleFactor?: number }

export const appVersion = () => shellOp<string>('app', 'version');

export const win = {
  minimize: () => shellOp<null>('window', 'minimize'),
  maximize: () => shellOp<null>('window', 'maximize'),
  unmaximize: () => shellOp<null>('window', 'unmaximize'),
  toggleMaximize: () => shellOp<null>('window', 'toggle_maximize'),
  isMaximized: () => shellOp<boolean>('window', 'is_maximized'),
  close: () => shellOp<null>('window', 'close'),
  center: () => shellOp<null>('window', 'center'),
  setFocus: () => shellOp<null>('window', 'set_focus'),
  startDragging: () => shellOp<null>('window', 'start_dragging'),
  /** Inner size in physical pixels. */
  innerSize: () => shellOp<Size>('window', 'inner_size'),
  /** Outer position in physical pixels. */
  outerPosition: () => shellOp<Position>('window', 'outer_position'),
  setSize: (size: Size) => shellOp<null>('window', 'set_size', size),
  setPosition: (pos: Position) => shellOp<null>('window', 'set_position', pos),
  availableMonitors: () => shellOp<Monitor[]>('window', 'available_monitors'),
  /** Native backdrop effects; an empty list clears them. */
  setEffects: (effects: string[]) => shellOp<null>('window', 'set_effects', { effects }),
};

/** Moved and resized notices, payload {label}; every window hears them, each keeps its own. */
export const WINDOW_MOVED_EVENT = 'window-moved';
export const WINDOW_RESIZED_EVENT = 'window-resized';

export function onWindowMovedOrResized(handler: () => void): Promise<Unlisten> {
  const own = (e: { payload: unknown }) => {
    const label = (e.payload as { label?: unknown } | null)?.label;
    if (label === undefined || label === windowLabel()) handler();
  };
  return Promise.all([listen(WINDOW_MOVED_EVENT, own), listen(WINDOW_RESIZED_EVENT, own)])
    .then((stops) => () => stops.forEach((s) => s()));
}

export interface NewWindow {
  label: string;
  url: string;
  title: string;
  width: number;
  height: number;
  center: boolean;
}

export const webview = {
  createWindow: (w: NewWindow) => shellOp<null>('webview', 'create_webview_window', w),
  setZoom: (value: number) => shellOp<null>('webview', 'set_webview_zoom', { value }),
};

export interface DialogFilter { name: string; extensions: string[] }
export interface OpenDialogOptions { multiple?: boolean; directory?: boolean; title?: string; filters?: DialogFilter[] }
export interface SaveDialogOptions { title?: string; defaultPath?: string; filters?: DialogFilter[] }

export const dialogs = {
  open: (opts: OpenDialogOptions = {}) =>
    shellOp<string | null>('dialog', 'open', { multiple: false, ...opts }),
  save: (opts: SaveDialogOptions = {}) => shellOp<string | null>('dialog', 'save', opts),
};

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
  rawJson: Record<string, unknown>;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

/** Progress of an update download arrives as this event while `download` runs. */
export const UPDATER_PROGRESS_EVENT = 'updater-download';

export const updater = {
  check: () => shellOp<UpdateInfo | null>('updater', 'check'),
  async download(onEvent: (e: DownloadEvent) => void): Promise<void> {
    const stop = await listen<DownloadEvent>(UPDATER_PROGRESS_EVENT, (e) => onEvent(e.payload));
    try {
      await shellOp<null>('updater', 'download');
    } finally {
      stop();
    }
  },
  install: () => shellOp<null>('updater', 'install'),
};

export const processOps = {
  restart: () => shellOp<null>('process', 'restart'),
  exit: (code = 0) => shellOp<null>('process', 'exit', { code }),
};

export interface DragOutRequest {
  item: string[];
  image: string;
  options: { mode: 'copy' };
}

export const dragOut = {
  start: (req: DragOutRequest) => shellOp<null>('drag', 'start_drag', req),
};
