// Which component shows each kind of overlay, loaded on first use (and
// preloaded when the window is idle after start-up). Overlays are drawn in
// this table's order, the context menu last.
import { useMemo } from 'react';
import { type LazyView, lazyView as lazyViewOf } from '../../../app/lazyView';
import { tp } from '../../../i18n/lang';
import { TEXTS } from '../../../i18n/texts';
import { useWindow } from '../../services/context';
import { type OverlayKind, type OverlayOf, overlayOf } from './overlays';

export interface OverlayProps<K extends OverlayKind> {
  overlay: OverlayOf<K>;
  close(): void;
}

type Views = { [K in OverlayKind]: LazyView<OverlayProps<K>> };

/** What an overlay opened before its code has arrived shows meanwhile. */
function OverlayLoading() {
  return (
    <div className="dialog-backdrop">
      <div className="dialog loading-note" role="status" data-testid="overlay-loading">{tp(TEXTS.loading)}</div>
    </div>
  );
}
const lazyView = <P extends object>(load: () => Promise<{ default: React.ComponentType<P> }>) => lazyViewOf(load, <OverlayLoading />);

export const OVERLAY_VIEWS: Views = {
  cheatsheet: lazyView(() => import('./views/cheatsheet')),
  palette: lazyView(() => import('./views/palette')),
  dialog: lazyView(() => import('./views/dialog')),
  conflict: lazyView(() => import('./views/conflict')),
  keymap: lazyView(() => import('./views/keymap')),
  search: lazyView(() => import('./views/search')),
  settings: lazyView(() => import('./views/settings')),
  viewer: lazyView(() => import('./views/viewer')),
  'net-manager': lazyView(() => import('./views/netManager')),
  'wfx-manager': lazyView(() => import('./views/wfxManager')),
  'smart-manager': lazyView(() => import('./views/smartManager')),
  'plugin-mgr': lazyView(() => import('./views/pluginManager')),
  'col-mgr': lazyView(() => import('./views/columnManager')),
  info: lazyView(() => import('./views/info')),
  vcs: lazyView(() => import('./views/vcs')),
  'wfx-request': lazyView(() => import('./views/wfxRequest')),
  'bm-edit': lazyView(() => import('./views/bm-edit')),
  rename: lazyView(() => import('./views/rename')),
  nfc: lazyView(() => import('./views/nfc')),
  'video-convert': lazyView(() => import('./views/videoConvert')),
  'image-convert': lazyView(() => import('./views/imageConvert')),
  tour: lazyView(() => import('./views/tour')),
  menu: lazyView(() => import('./views/menu')),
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
