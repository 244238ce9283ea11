// What the file-operation flows of every family share: the conflict sheet as
// a promise, sizes and times of items for it, the lister plug-in, failures
// (with the offer to retry as administrator) and refreshing the panels that
// show what changed.
import { t } from '../../../i18n/lang';
import { isLocalPath } from '../../path/pathKinds';
import type { Side } from '../../types';
import { type ElevationRequest, reportFailure } from './elevation';
import type { FlowDeps } from './fileOps';
import type { ConflictPolicy, ConflictRequest, SourceItem } from './requests';

export type SizedItem = SourceItem & { size: number; modified: number };

function infoNumbers(v: unknown): { size: number; modified: number } {
  const o = (v ?? {}) as { size?: unknown; modified?: unknown };
  return { size: typeof o.size === 'number' ? o.size : 0, modified: typeof o.modified === 'number' ? o.modified : 0 };
}

export type FlowKit = ReturnType<typeof createFlowKit>;

export function createFlowKit(d: FlowDeps) {
  /** Whether a panel showing `cwd` shows what changed in `folders`: one of them, a folder holding one, or a gathered list. */
  const shows = (cwd: string, folders: readonly string[]) =>
    !isLocalPath(cwd) || folders.some((f) => f === cwd || f.startsWith(cwd.endsWith('/') ? cwd : `${cwd}/`));

  /** Lists again the panels that show what changed in `folders`, each once. */
  function refreshShowing(folders: readonly string[]) {
    for (const side of [0, 1] as const) {
      const cwd = d.panel(side).cwd;
      if (cwd !== '' && shows(cwd, folders)) d.refreshPanel(side);
    }
  }

  const failure = (e: unknown, req: ElevationRequest, refresh: () => void) =>
    reportFailure({ elevatedOp: d.api.elevatedOp, toast: d.toast, refresh }, e, req);

  function askConflict(req: Omit<ConflictRequest, 'onResolve'>): Promise<ConflictPolicy | null> {
    return new Promise((resolve) => {
      d.conflict({
        ...req,
        onResolve: (p) => {
          d.conflict(null);
          resolve(p);
        },
      });
    });
  }

  async function withSizes(items: SourceItem[]): Promise<SizedItem[]> {
    return Promise.all(items.map(async (i) => {
      if (typeof i.size === 'number' && typeof i.modified === 'number') return { ...i, size: i.size, modified: i.modified };
      try {
        return { ...i, ...infoNumbers(await d.api.fileInfo(i.path)) };
      } catch {
        return { ...i, size: 0, modified: 0 };
      }
    }));
  }

  /** `view` hands a file to an enabled lister plug-in first; false when none took it. */
  async function tryLister(path: string): Promise<boolean> {
    if (!d.hasLister?.()) return false;
    try {
      const shown = await d.api.wlxView(path);
      const plugin = (shown as { plugin?: unknown } | null)?.plugin;
      d.toast(t('WLX 플러그인으로 표시: {plugin}', 'Shown with WLX plugin: {plugin}', { plugin: typeof plugin === 'string' ? plugin : '' }), 'ok');
      return true;
    } catch {
      return false; // no lister plug-in took it: the built-in viewer shows it
    }
  }

  const refuse = (why: string | null) => {
    if (why) d.toast(why, 'error');
  };

  return { refreshShowing, failure, askConflict, withSizes, tryLister, refuse, other: (s: Side): Side => (s === 0 ? 1 : 0) };
}
