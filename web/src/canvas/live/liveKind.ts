// Which files a card can show inline, and with what. The user's preview
// override of an extension decides first; otherwise the file's kind, where
// pictures, Markdown, office documents, web pages and 3D models stay tiles.
import { extOf } from '../../viewers/extensions';
import { type ViewerDescriptor, routeFile } from '../../viewers/kinds';
import { overrideFor } from '../../viewers/overrides';

const LIVE_KINDS = new Set(['media', 'pdf', 'psd', 'pur', 'hwp', 'excalidraw', 'font', 'icns', 'csv', 'xlsx', 'edit', 'code']);

/** The viewer a live card shows for a file, or null when the file has no inline preview. */
export function liveDescriptor(row: { path: string; name: string; isDir: boolean }): ViewerDescriptor | null {
  if (row.isDir) return null;
  const ext = extOf(row.name);
  const override = ext ? overrideFor(ext) : null;
  const d = routeFile({ path: row.path, name: row.name, ext }, override);
  if (!d) return null;
  return override || LIVE_KINDS.has(d.kind) ? d : null;
}

export function hasLivePreview(row: { path: string; name: string; isDir: boolean }): boolean {
  return liveDescriptor(row) !== null;
}

/** Audio and video cards show "▶" centred instead of the preview toggle. */
export function isPlayable(row: { path: string; name: string; isDir: boolean }): boolean {
  return liveDescriptor(row)?.kind === 'media';
}
