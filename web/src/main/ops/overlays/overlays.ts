// The overlays of the main window as one union. The window keeps at most one
// of each kind open; opening a kind again replaces it. Adding an overlay is a
// member here and a line in `registry.tsx`; a feature names its overlays and
// their views in its own folder, and both lists take them in whole.
import type { EditTarget } from '../../bookmarks/editor';
import type { BatchRenameOverlay } from '../../batchRename/views';
import type { ConversionOverlay } from '../../conversion/views';
import type { SearchOverlay } from '../../search/views';
import type { VcsOverlay } from '../../vcs/views';
import type { ConflictRequest, DialogRequest } from '../flows/requests';
import type { WfxRequest } from '../../places/remote';
import type { MenuRequest } from '../menus/items';
import type { ViewerDescriptor } from '../../../viewers/routing';
import type { Side } from '../../types';

export type Overlay =
  | { kind: 'dialog'; req: DialogRequest }
  | { kind: 'conflict'; req: ConflictRequest }
  | { kind: 'menu'; menu: MenuRequest }
  | { kind: 'palette' }
  | { kind: 'cheatsheet' }
  | { kind: 'keymap' }
  | { kind: 'settings'; focus?: string | null; tab?: string | null }
  | { kind: 'viewer'; descriptor: ViewerDescriptor; side: Side }
  | { kind: 'net-manager' }
  | { kind: 'wfx-manager' }
  | { kind: 'smart-manager' }
  | { kind: 'plugin-mgr'; view: 'installed' | 'directory' }
  | { kind: 'col-mgr' }
  | SearchOverlay
  | { kind: 'info'; path: string }
  | VcsOverlay
  | { kind: 'wfx-request'; req: WfxRequest }
  | { kind: 'bm-edit'; target: EditTarget }
  | BatchRenameOverlay
  | ConversionOverlay
  | { kind: 'tour' };

export type OverlayKind = Overlay['kind'];
export type OverlayOf<K extends OverlayKind> = Extract<Overlay, { kind: K }>;

export function withOverlay(list: readonly Overlay[], o: Overlay): Overlay[] {
  return [...list.filter((x) => x.kind !== o.kind), o];
}

export function withoutOverlay(list: readonly Overlay[], kind: OverlayKind): readonly Overlay[] {
  return list.some((x) => x.kind === kind) ? list.filter((x) => x.kind !== kind) : list;
}

export function overlayOf<K extends OverlayKind>(list: readonly Overlay[], kind: K): OverlayOf<K> | undefined {
  return list.find((x) => x.kind === kind) as OverlayOf<K> | undefined;
}
