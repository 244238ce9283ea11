// The remote-file methods serve three families of commands with one set of
// names: rclone remotes ("rclone://<remote>"), built-in SFTP/FTP connections
// ("net://<connId>") and file-system plug-ins (the plug-in's library path).

import { call } from './call';
import type { RemoteEntry, WfxItem } from './records';

type Family =
  | { kind: 'rclone'; remote: string }
  | { kind: 'net'; connId: string }
  | { kind: 'wfx'; pluginPath: string };

export const RCLONE_PREFIX = 'rclone://';
export const NET_PREFIX = 'net://';

/** Which family a remote path belongs to; rclone is tested before net. */
export function remoteFamily(path: string): Family {
  if (path.startsWith(RCLONE_PREFIX)) return { kind: 'rclone', remote: path.slice(RCLONE_PREFIX.length) };
  if (path.startsWith(NET_PREFIX)) return { kind: 'net', connId: path.slice(NET_PREFIX.length) };
  return { kind: 'wfx', pluginPath: path };
}

export interface ExecuteAnswer {
  kind: string;
  [key: string]: unknown;
}

export const remoteApi = {
  wfxList(path: string, inner: string): Promise<RemoteEntry[]> {
    const f = remoteFamily(path);
    if (f.kind === 'rclone') return call('rclone_list', { remote: f.remote, path: inner });
    if (f.kind === 'net') return call('net_list', { connId: f.connId, path: inner });
    return call('wfx_list', { pluginPath: f.pluginPath, path: inner });
  },

  wfxMkdir(path: string, inner: string): Promise<unknown> {
    const f = remoteFamily(path);
    if (f.kind === 'rclone') return call('rclone_mkdir', { remote: f.remote, path: inner });
    if (f.kind === 'net') return call('net_mkdir', { connId: f.connId, path: inner });
    return call('wfx_mkdir', { pluginPath: f.pluginPath, path: inner });
  },

  wfxRenmov(path: string, oldPath: string, newPath: string, mov: boolean, overwrite: boolean): Promise<unknown> {
    const f = remoteFamily(path);
    const rest = { oldPath, newPath, mov, overwrite };
    if (f.kind === 'rclone') return call('rclone_renmov', { remote: f.remote, ...rest });
    if (f.kind === 'net') return call('net_renmov', { connId: f.connId, ...rest });
    return call('wfx_renmov', { pluginPath: f.pluginPath, ...rest });
  },

  wfxDelete(path: string, items: WfxItem[]): Promise<unknown> {
    const f = remoteFamily(path);
    if (f.kind === 'rclone') return call('rclone_delete', { remote: f.remote, items });
    if (f.kind === 'net') return call('net_delete', { connId: f.connId, items });
    return call('wfx_delete', { pluginPath: f.pluginPath, items });
  },

  wfxDownload(jobId: string, path: string, items: WfxItem[], destDir: string, mov: boolean): Promise<unknown> {
    const f = remoteFamily(path);
    if (f.kind === 'rclone') return call('rclone_download', { jobId, remote: f.remote, items, destDir, mov });
    if (f.kind === 'net') return call('net_download', { jobId, connId: f.connId, items, destDir, mov });
    return call('wfx_download', { jobId, pluginPath: f.pluginPath, items, destDir, mov });
  },

  wfxUpload(jobId: string, path: string, sources: string[], destDir: string, mov: boolean): Promise<unknown> {
    const f = remoteFamily(path);
    if (f.kind === 'rclone') return call('rclone_upload', { jobId, remote: f.remote, sources, destDir, mov });
    if (f.kind === 'net') return call('net_upload', { jobId, connId: f.connId, sources, destDir, mov });
    return call('wfx_upload', { jobId, pluginPath: f.pluginPath, sources, destDir, mov });
  },

  wfxFetch(path: string, remote: string, destDir: string): Promise<string> {
    const f = remoteFamily(path);
    if (f.kind === 'rclone') return call('rclone_fetch', { remote: f.remote, remotePath: remote, destDir });
    if (f.kind === 'net') return call('net_fetch', { connId: f.connId, remote, destDir });
    return call('wfx_fetch', { pluginPath: f.pluginPath, remote, destDir });
  },

  /** Remotes cannot run an item themselves: the caller downloads and opens it. */
  wfxExecute(path: string, remote: string, verb: string): Promise<ExecuteAnswer> {
    const f = remoteFamily(path);
    if (f.kind !== 'wfx') return Promise.resolve({ kind: 'yourself' });
    return call('wfx_execute', { pluginPath: f.pluginPath, remote, verb });
  },

  wfxDisconnect(path: string, root: string): Promise<unknown> {
    const f = remoteFamily(path);
    if (f.kind === 'rclone') return call('rclone_disconnect', { remote: f.remote });
    if (f.kind === 'net') return call('net_disconnect', { connId: f.connId });
    return call('wfx_disconnect', { pluginPath: f.pluginPath, root });
  },
};
