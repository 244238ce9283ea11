// What every part of the operations reads first: toasts and jobs, the
// window's panels and rows, the operations' own state and its overlays.
import type { FileEntry } from '../../api/records';
import { type PanelState, visibleRows } from '../panel/panelState';
import { setAt } from '../services/store';
import { errorText } from '../services/toasts';
import type { Row, Side } from '../types';
import { createJobs } from './jobs/jobs';
import { createToastQueue } from './jobs/toastQueue';
import { type Overlay, type OverlayKind, withOverlay, withoutOverlay } from './overlays/overlays';
import type { OpsStores, OpsUi, OpsWindow, Timers } from './window';
import { panelCan } from '../places';

export function createOpsCore(w: OpsWindow, s: OpsStores, timers: Timers) {
  const { ctl } = w;
  const toasts = createToastQueue(s.toasts, timers);
  const toast = toasts.show;
  const ui = { get: s.ui.get, set: (f: (u: OpsUi) => OpsUi) => s.ui.set(f) };
  const panel = (x: Side) => w.panels.get()[x];

  const openOverlay = (o: Overlay) => ui.set((u) => ({ ...u, overlays: withOverlay(u.overlays, o) }));
  const closeOverlay = (kind: OverlayKind) => ui.set((u) => {
    const overlays = withoutOverlay(u.overlays, kind);
    return overlays === u.overlays ? u : { ...u, overlays };
  });

  return {
    toasts,
    toast,
    report: (e: unknown) => toast(errorText(e), 'error'),
    jobs: createJobs(s.jobs, timers),
    ui,
    setUi: (part: Partial<OpsUi>) => ui.set((u) => ({ ...u, ...part })),
    side: () => w.active.get(),
    panel,
    rows: (x: Side): Row[] => visibleRows(panel(x), { showHidden: w.settings().showHidden }),
    updatePanel: (x: Side, f: (p: PanelState) => PanelState) => setAt(w.panels, x, f),
    /** The rows of a panel that shows `path` as a plain folder with its listing all in. */
    heldListing: (path: string): FileEntry[] | null => {
      const x = ([0, 1] as const).find((y) => {
        const p = panel(y);
        return p.cwd === path && panelCan(p, 'listing') && !p.branch && !ctl.listingInFlight(y);
      });
      return x === undefined ? null : panel(x).entries;
    },
    refreshBoth: () => {
      ctl.refreshPanel(0);
      ctl.refreshPanel(1);
    },
    openOverlay,
    closeOverlay,
    setOverlay: <K extends OverlayKind>(kind: K, o: Overlay | null) => (o ? openOverlay(o) : closeOverlay(kind)),
    overlayOpen: () => s.ui.get().overlays.length > 0 || !!w.overlayOpen?.(),
  };
}

export type OpsCore = ReturnType<typeof createOpsCore>;
