// The overlays of the main window as one union. The window keeps at most one
// of each kind open; opening a kind again replaces it. Adding an overlay is a
// member here and a line in `registry.tsx`.
import type { EditTarget } from '../../bookmarks/editor';
import type { ConflictRequest, DialogRequest } from '../flows/requests';
import type { WfxRequest } from '../../places/remote';
import type { MenuRequest } from '../menus/items';
import type { ViewerDescriptor } from '../../../viewers/routing';
import type { Row, Side } from '../../types';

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
  | { kind: 'search'; root: string }
  | { kind: 'info'; path: string }
  | { kind: 'vcs'; root: string }
  | { kind: 'wfx-request'; req: WfxRequest }
  | { kind: 'bm-edit'; target: EditTarget }
  | { kind: 'rename'; side: Side; rows: Row[]; existing: string[] }
  | { kind: 'nfc'; folder: string }
  | { kind: 'video-convert'; rows: Row[] }
  | { kind: 'image-convert'; rows: Row[] }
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
