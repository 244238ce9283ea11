// The canvas board's part in the page's shared registries, entered once at
// every page's start: the viewer shows a folder's board through it.
import { registerViewerKind } from '../viewers/registry';

export function registerCanvas(): void {
  registerViewerKind('canvas', () => import('./viewerKind'));
}
