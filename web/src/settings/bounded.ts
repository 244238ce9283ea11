// Per-folder memories kept to a fixed number of folders, oldest first out.

import { getJson, isPlainObject, setJson } from './storage';

export const FOLDER_MEMORY_LIMIT = 400;

/** Reads a folder → value map; anything else reads as empty. */
export function readFolderMap(key: string): Record<string, unknown> {
  const v = getJson(key);
  return isPlainObject(v) ? v : {};
}

/** Puts `value` as the newest entry and drops the oldest beyond `limit`. */
export function withNewest<T>(map: Record<string, T>, folder: string, value: T, limit = FOLDER_MEMORY_LIMIT): Record<string, T> {
  const entries = Object.entries(map).filter(([k]) => k !== folder);
  entries.push([folder, value]);
  return Object.fromEntries(entries.slice(Math.max(0, entries.length - limit)));
}

export function setFolderValue(key: string, folder: string, value: unknown): void {
  setJson(key, withNewest(readFolderMap(key), folder.toLowerCase(), value));
}

export function getFolderValue(key: string, folder: string): unknown {
  return readFolderMap(key)[folder.toLowerCase()];
}
