// The document storage of the back end, as the boards reach it, and the
// window's renames followed into the boards of the renamed entry's folder.
import { api } from '../../api';
import { baseName, isLocalPath, parentPath } from '../../paths';
import { type CanvasIo, canvasRenameItem } from './cache';

export const canvasIo: CanvasIo = { load: (dir) => api.canvasLoad(dir), save: (dir, json) => api.canvasSave(dir, json) };

/** A local entry renamed within its folder: its card and connectors follow. A move elsewhere changes no board. */
export function followCanvasRename(fromPath: string, toPath: string, io: CanvasIo = canvasIo): Promise<void> {
  if (!isLocalPath(fromPath) || !isLocalPath(toPath)) return Promise.resolve();
  const dir = parentPath(fromPath);
  if (dir === null || dir !== parentPath(toPath)) return Promise.resolve();
  return canvasRenameItem(dir, baseName(fromPath), baseName(toPath), io);
}
