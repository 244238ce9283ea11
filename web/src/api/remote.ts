// Remote file systems as objects: one source per family — rclone remotes,
// built-in SFTP/FTP connections and file-system plug-ins — each with the same
// verbs. The network place builds a source from what it knows (a connection
// id, a plug-in path) and calls it; `remoteApi` keeps the older spelling, a
// path string per family ("rclone://<remote>", "net://<connId>" or the
// plug-in's library path), and routes it to the same objects.

import { call } from './call';
import type { RemoteEntry, WfxItem } from './records';

export interface ExecuteAnswer {
  kind: string;
  [key: string]: unknown;
}

export type RemoteFamily = 'rclone' | 'net' | 'wfx';

/** One remote file system; `inner` paths are the remote's own. */
export interface RemoteSource {
  readonly family: RemoteFamily;
  list(inner: string): Promise<RemoteEntry[]>;
  mkdir(inner: string): Promise<unknown>;
  renmov(oldPath: string, newPath: string, mov: boolean, overwrite: boolean): Promise<unknown>;
  delete(items: WfxItem[]): Promise<unknown>;
  download(jobId: string, items: WfxItem[], destDir: string, mov: boolean): Promise<unknown>;
  upload(jobId: string, sources: string[], destDir: string, mov: boolean): Promise<unknown>;
  /** Copies one remote file into a local folder; answers the local path. */
  fetch(remote: string, destDir: string): Promise<string>;
  /** Remotes cannot run an item themselves: they answer "yourself" and the caller downloads and opens it. */
  execute(remote: string, verb: string): Promise<ExecuteAnswer>;
  disconnect(root: string): Promise<unknown>;
}

const yourself = (): Promise<ExecuteAnswer> => Promise.resolve({ kind: 'yourself' });

export function rcloneSource(remote: string): RemoteSource {
  return {
    family: 'rclone',
    list: (path) => call('rclone_list', { remote, path }),
    mkdir: (path) => call('rclone_mkdir', { remote, path }),
    renmov: (oldPath, newPath, mov, overwrite) => call('rclone_renmov', { remote, oldPath, newPath, mov, overwrite }),
    delete: (items) => call('rclone_delete', { remote, items }),
    download: (jobId, items, destDir, mov) => call('rclone_download', { jobId, remote, items, destDir, mov }),
    upload: (jobId, sources, destDir, mov) => call('rclone_upload', { jobId, remote, sources, destDir, mov }),
    fetch: (remotePath, destDir) => call('rclone_fetch', { remote, remotePath, destDir }),
    execute: yourself,
    disconnect: () => call('rclone_disconnect', { remote }),
  };
}

export function netSource(connId: string): RemoteSource {
  return {
    family: 'net',
    list: (path) => call('net_list', { connId, path }),
    mkdir: (path) => call('net_mkdir', { connId, path }),
    renmov: (oldPath, newPath, mov, overwrite) => call('net_renmov', { connId, oldPath, newPath, mov, overwrite }),
    delete: (items) => call('net_delete', { connId, items }),
    download: (jobId, items, destDir, mov) => call('net_download', { jobId, connId, items, destDir, mov }),
    upload: (jobId, sources, destDir, mov) => call('net_upload', { jobId, connId, sources, destDir, mov }),
    fetch: (remote, destDir) => call('net_fetch', { connId, remote, destDir }),
    execute: yourself,
    disconnect: () => call('net_disconnect', { connId }),
  };
}

export function wfxSource(pluginPath: string): RemoteSource {
  return {
    family: 'wfx',
    list: (path) => call('wfx_list', { pluginPath, path }),
    mkdir: (path) => call('wfx_mkdir', { pluginPath, path }),
    renmov: (oldPath, newPath, mov, overwrite) => call('wfx_renmov', { pluginPath, oldPath, newPath, mov, overwrite }),
    delete: (items) => call('wfx_delete', { pluginPath, items }),
    download: (jobId, items, destDir, mov) => call('wfx_download', { jobId, pluginPath, items, destDir, mov }),
    upload: (jobId, sources, destDir, mov) => call('wfx_upload', { jobId, pluginPath, sources, destDir, mov }),
    fetch: (remote, destDir) => call('wfx_fetch', { pluginPath, remote, destDir }),
    execute: (remote, verb) => call('wfx_execute', { pluginPath, remote, verb }),
    disconnect: (root) => call('wfx_disconnect', { pluginPath, root }),
  };
}

/** How a place makes sources: tests hand in their own. */
export interface RemoteSources {
  rclone(remote: string): RemoteSource;
  net(connId: string): RemoteSource;
  wfx(pluginPath: string): RemoteSource;
}

export const remoteSources: RemoteSources = { rclone: rcloneSource, net: netSource, wfx: wfxSource };

export const RCLONE_PREFIX = 'rclone://';
export const NET_PREFIX = 'net://';

/** The source a family path string names; rclone is tested before net, anything else is a plug-in path. */
export function remoteSource(path: string): RemoteSource {
  if (path.startsWith(RCLONE_PREFIX)) return rcloneSource(path.slice(RCLONE_PREFIX.length));
  if (path.startsWith(NET_PREFIX)) return netSource(path.slice(NET_PREFIX.length));
  return wfxSource(path);
}

// The remote places reach their sources through `remoteSources`; these two
// serve the plug-in manager, which names a remote by its path.
export const remoteApi = {
  wfxExecute: (path: string, remote: string, verb: string) => remoteSource(path).execute(remote, verb),
  wfxDisconnect: (path: string, root: string) => remoteSource(path).disconnect(root),
};
