// The drawing component reads where its fonts live when its module is first
// evaluated, so the page's own asset folder is set before the library loads,
// and the library is only ever loaded through here. The folder is given as
// a whole address: the component would otherwise build it from the page's
// origin, which the window's own scheme does not have.
import { drawingAssetPath } from '../../drawingAssets';

type Library = typeof import('@excalidraw/excalidraw');
let loading: Promise<Library> | null = null;

export function loadDrawingLibrary(): Promise<Library> {
  (window as unknown as { EXCALIDRAW_ASSET_PATH?: string }).EXCALIDRAW_ASSET_PATH = drawingAssetPath();
  loading ??= import('@excalidraw/excalidraw').catch((e: unknown) => {
    loading = null;
    throw e;
  });
  return loading;
}
