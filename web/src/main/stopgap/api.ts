// Stop-gap until the shared command table lands: the few commands the main
// window calls, with the argument keys the back end expects.
import { invoke } from '../../shell';
import type { FileEntry, LaunchRequest } from '../types';

export const api = {
  cliArgs: () => invoke<LaunchRequest>('cli_args'),
  listDrives: () => invoke<unknown[]>('list_drives'),
  listDir: (path: string) => invoke<FileEntry[]>('list_dir', { path }),
  listDirRecursive: (path: string) => invoke<FileEntry[]>('list_dir_recursive', { path }),
  recentFiles: () => invoke<FileEntry[]>('recent_files'),
  homeDir: () => invoke<string>('home_dir'),
  openPath: (path: string) => invoke<unknown>('open_path', { path }),
  resolveShortcut: (path: string) => invoke<{ target?: string; isDir?: boolean } | string | null>('resolve_shortcut', { path }),
  pluginsGet: () => invoke<unknown[]>('plugins_get'),
  thumbCachePrune: (maxBytes: number) => invoke<number>('thumb_cache_prune', { maxBytes }),
  weatherGet: (city: string, units: string, refresh = false) =>
    invoke<unknown>('weather_get', { city: city.trim() === '' ? null : city.trim(), units, refresh }),
  watchDir: (panel: number, path: string) => invoke<unknown>('watch_dir', { panel, path }),
  unwatch: (panel: number) => invoke<unknown>('unwatch', { panel }),
  gitStatus: (path: string) => invoke<unknown>('git_status', { path }),
};
