// Stand-alone viewer windows: opening one, and the sibling list handed over
// to it through local storage for a moment.

import { webview } from '../api/desktop';
import { newViewerWindowLabel } from '../api/ids';
import { getRaw, isPlainObject, remove } from '../settings/storage';

export interface Sibling { path: string; name: string }
export interface SiblingList { list: Sibling[]; index: number }

export const SIBLING_KEY_PREFIX = 'viewer-sib-';
export const VIEWER_WINDOW_SIZE = { width: 1000, height: 720 };

export function viewerWindowUrl(path: string, name: string, sibKey?: string): string {
  let url = `viewerwin.html?path=${encodeURIComponent(path)}&name=${encodeURIComponent(name)}`;
  if (sibKey) url += `&sib=${encodeURIComponent(sibKey)}`;
  return url;
}

/** Stores the siblings for the new window; answers the key, or null when there is nothing to hand over. */
function handOverSiblings(label: string, path: string, siblings: Sibling[] | undefined): string | null {
  if (!siblings || siblings.length <= 1) return null;
  const index = siblings.findIndex((s) => s.path === path);
  if (index < 0) return null;
  const key = SIBLING_KEY_PREFIX + label;
  try {
    localStorage.setItem(key, JSON.stringify({ list: siblings, index }));
    return key;
  } catch {
    return null;
  }
}

export async function openViewerWindow(path: string, name: string, title?: string, siblings?: Sibling[]): Promise<string> {
  const label = newViewerWindowLabel();
  const sibKey = handOverSiblings(label, path, siblings);
  await webview.createWindow({
    label,
    url: viewerWindowUrl(path, name, sibKey ?? undefined),
    title: title || name,
    ...VIEWER_WINDOW_SIZE,
    center: true,
  });
  return label;
}

/** Reads and removes the handed-over siblings; anything unreadable means none. */
export function takeSiblings(key: string | null): SiblingList | null {
  if (!key) return null;
  const raw = getRaw(key);
  remove(key);
  if (raw === null) return null;
  try {
    const v = JSON.parse(raw) as unknown;
    if (!isPlainObject(v) || !Array.isArray(v.list) || typeof v.index !== 'number') return null;
    const list = v.list.filter((s): s is Sibling => isPlainObject(s) && typeof s.path === 'string' && typeof s.name === 'string');
    if (list.length === 0) return null;
    return { list, index: Math.max(0, Math.min(list.length - 1, Math.trunc(v.index))) };
  } catch {
    return null;
  }
}
