// Where the drawing component finds its fonts: the page's own asset folder,
// set on every page before the component can load.

/** The drawing component's asset folder, as an address of this page. */
export function drawingAssetPath(): string {
  return new URL('/excalidraw-assets/', location.href).href;
}
