// Which component shows each kind of overlay, loaded on first use (and
// preloaded when the window is idle after start-up): the window's own and
// those each feature names in its folder. Overlays are drawn in this table's
// order, the context menu last.
import { useMemo } from 'react';
import type { LazyView } from '../../../app/lazyView';
import { BATCH_RENAME_VIEWS } from '../../batchRename/views';
import { CONVERSION_VIEWS } from '../../conversion/views';
import { SEARCH_VIEWS } from '../../search/views';
import { VCS_VIEWS } from '../../vcs/views';
import { useWindow } from '../../services/context';
import { overlayView } from './lazyOverlay';
import { type OverlayKind, type OverlayOf, overlayOf } from './overlays';

export interface OverlayProps<K extends OverlayKind> {
  overlay: OverlayOf<K>;
  close(): void;
}

type Views = { [K in OverlayKind]: LazyView<OverlayProps<K>> };

export const OVERLAY_VIEWS: Views = {
  cheatsheet: overlayView(() => import('./views/cheatsheet')),
  palette: overlayView(() => import('./views/palette')),
  dialog: overlayView(() => import('./views/dialog')),
  conflict: overlayView(() => import('./views/conflict')),
  keymap: overlayView(() => import('./views/keymap')),
  ...SEARCH_VIEWS,
  settings: overlayView(() => import('./views/settings')),
  viewer: overlayView(() => import('./views/viewer')),
  'net-manager': overlayView(() => import('./views/netManager')),
  'wfx-manager': overlayView(() => import('./views/wfxManager')),
  'smart-manager': overlayView(() => import('./views/smartManager')),
  'plugin-mgr': overlayView(() => import('./views/pluginManager')),
  'col-mgr': overlayView(() => import('./views/columnManager')),
  info: overlayView(() => import('./views/info')),
  ...VCS_VIEWS,
  'wfx-request': overlayView(() => import('./views/wfxRequest')),
  'bm-edit': overlayView(() => import('./views/bm-edit')),
  ...BATCH_RENAME_VIEWS,
  ...CONVERSION_VIEWS,
  tour: overlayView(() => import('./views/tour')),
  menu: overlayView(() => import('./views/menu')),
};

const KINDS = Object.keys(OVERLAY_VIEWS) as OverlayKind[];

export function preloadOverlays(): Promise<unknown> {
  return Promise.all(KINDS.map((k) => OVERLAY_VIEWS[k].preload()));
}

function Shown<K extends OverlayKind>({ kind, overlay, close }: { kind: K; overlay: OverlayOf<K>; close(): void }) {
  const View = OVERLAY_VIEWS[kind] as LazyView<OverlayProps<K>>;
  return <View overlay={overlay} close={close} />;
}

/** The open overlays of the window. */
export function OverlayHost() {
  const { ops, ui } = useWindow();
  const closers = useMemo(
    () => Object.fromEntries(KINDS.map((k) => [k, () => ops.closeOverlay(k)])) as Record<OverlayKind, () => void>,
    [ops],
  );
  return (
    <>
      {KINDS.map((kind) => {
        const o = overlayOf(ui.overlays, kind);
        return o ? <Shown key={kind} kind={kind} overlay={o} close={closers[kind]} /> : null;
      })}
    </>
  );
}
