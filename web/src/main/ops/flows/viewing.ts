// F3 in the main window: the file in a stand-alone viewer window (setting
// `viewerNewWindow`, with the panel's files as its siblings), or resolved and
// shown in the window's viewer overlay, with navigation over the panel's files.
import { t } from '../../../i18n/lang';
import { openViewerWindow } from '../../../viewers/viewerWindow';
import type { ViewerNav } from '../../../viewers/nav';
import { isImageName, lastName, resolveViewer } from '../../../viewers/routing';
import type { PanelState } from '../../panel/panelState';
import type { Places } from '../../places';
import { errorText } from '../../services/toasts';
import type { Row, Side } from '../../types';
import type { Overlay } from '../overlays/overlays';
import type { ToastType } from '../../services/toasts';

export interface ViewingDeps {
  places: Places;
  panel(side: Side): PanelState;
  rows(side: Side): Row[];
  updatePanel(side: Side, f: (p: PanelState) => PanelState): void;
  newWindow(): boolean;
  openOverlay(o: Overlay): void;
  toast(message: string, type?: ToastType): void;
  resolve?: typeof resolveViewer;
  openWindow?: typeof openViewerWindow;
  /**
   * F3 on a row that names no local file (an archive entry, a remote file):
   * its copy fetched into the temporary folder, then shown. False for rows
   * that are local files already.
   */
  viewCopy?(side: Side, row: Row): boolean;
  /** The panel shows a folder's board. */
  canvasShown?(side: Side): boolean;
}

const CANVAS_DOCUMENT = '.brindlemoss.vcanvas';

export type Viewing = ReturnType<typeof createViewing>;

export function createViewing(d: ViewingDeps) {
  const resolve = d.resolve ?? resolveViewer;
  const openWindow = d.openWindow ?? openViewerWindow;
  const fileRows = (side: Side) => d.rows(side).filter((r) => !r.isUp && !r.isDir);
  /** A folder of the disk: its files are the viewer's neighbours under their own paths. */
  const plainLocal = (side: Side) => !!d.places.shown(d.panel(side)).receive;

  function moveCursor(side: Side, path: string) {
    const i = d.rows(side).findIndex((r) => r.path === path);
    if (i >= 0) d.updatePanel(side, (p) => ({ ...p, cursor: i }));
  }

  // The fetched copies shown in the overlay, by the rows they were fetched
  // from (archive entries, remote files): the overlay names the copy, the
  // panel's rows name the originals.
  const copies = new Map<string, string>();

  async function inOverlay(side: Side, row: Row) {
    try {
      const descriptor = await resolve(row.path, row.name);
      d.openOverlay({ kind: 'viewer', descriptor, side });
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  async function inWindow(side: Side, row: Row) {
    const siblings = plainLocal(side) ? fileRows(side).map((r) => ({ path: r.path, name: r.name })) : undefined;
    try {
      await openWindow(row.path, row.name, undefined, siblings);
    } catch (e) {
      d.toast(errorText(e) || t('뷰어 창을 열 수 없습니다', 'Cannot open a viewer window'), 'error');
    }
  }

  /** Shows a file row the way the settings say; `entry` names the row a copy was fetched from. */
  function show(side: Side, row: Row, entry?: string): Promise<void> {
    if (entry !== undefined) copies.set(row.path, entry);
    return d.newWindow() ? inWindow(side, row) : inOverlay(side, row);
  }

  /** Navigation of the overlay over the panel's file rows (folders and the parent row skipped). */
  function nav(side: Side, shown: string): ViewerNav | undefined {
    const files = fileRows(side);
    const path = copies.get(shown) ?? shown;
    const index = files.findIndex((r) => r.path === path);
    if (index < 0) return undefined;
    const open = (row: Row) => {
      moveCursor(side, row.path);
      // An archive entry or a remote file is fetched first, as F3 does.
      if (!d.viewCopy?.(side, row)) void inOverlay(side, row);
    };
    return {
      index,
      total: files.length,
      hasPrev: index > 0,
      hasNext: index < files.length - 1,
      go: (step) => {
        const target = files[Math.max(0, Math.min(files.length - 1, index + step))];
        if (target && target.path !== path) open(target);
      },
      images: plainLocal(side) ? files.filter((r) => isImageName(r.name)).map((r) => ({ path: r.path, name: r.name })) : undefined,
      sync: (p, load) => {
        const row = files.find((r) => r.path === p);
        if (!row) return;
        if (load) open(row);
        else moveCursor(side, p);
      },
    };
  }

  /** F3 on a board with nothing selected: the folder's board in a viewer window of its own. */
  function showCanvas(side: Side): boolean {
    const p = d.panel(side);
    if (!d.canvasShown?.(side) || p.selected.size > 0 || !plainLocal(side)) return false;
    const sep = p.cwd.includes('\\') && !p.cwd.includes('/') ? '\\' : '/';
    const path = p.cwd.endsWith(sep) ? p.cwd + CANVAS_DOCUMENT : p.cwd + sep + CANVAS_DOCUMENT;
    openWindow(path, CANVAS_DOCUMENT, lastName(p.cwd) || p.cwd).catch((e) => {
      d.toast(errorText(e) || t('뷰어 창을 열 수 없습니다', 'Cannot open a viewer window'), 'error');
    });
    return true;
  }

  return { show, nav, showCanvas };
}
