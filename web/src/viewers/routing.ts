// Which viewer shows a file, decided by its extension alone through the table
// of kinds (kinds.ts); files of no known kind go to the text fallback.

import { api } from '../api/api';
import { extOf } from './extensions';
import { type ViewerDescriptor, routeFile } from './kinds';
import { overrideFor } from './overrides';

export { type ViewerDescriptor, type ViewerKind, lastName, parentFolder } from './kinds';

/** Bytes read for files of no known kind. */
export const TEXT_FALLBACK_BYTES = 524_288;

/** Descriptors decided without touching the file; null sends the file to the text fallback. */
export function routeByName(path: string, name: string): ViewerDescriptor | null {
  const ext = extOf(name);
  return routeFile({ path, name, ext }, ext ? overrideFor(ext) : null);
}

/** Resolves the viewer of a file; only the text fallback reads it (and may fail with the back end's text). */
export async function resolveViewer(path: string, name: string): Promise<ViewerDescriptor> {
  const known = routeByName(path, name);
  if (known) return known;
  const preview = await api.readTextPreview(path, TEXT_FALLBACK_BYTES);
  return { ...preview, kind: 'text', path, name };
}

export function isImageName(name: string): boolean {
  return routeByName('', name)?.kind === 'image';
}
