// The network: file-system plug-ins, built-in connections and rclone remotes
// as folders below "::wfx", in that order, each reached through its remote
// source.
import type { RemoteSource } from '../../../api/remote';
import { t } from '../../../i18n/lang';
import { readNetConnections } from '../../../settings/stored';
import { NETWORK, splitNetworkPath, virtualLeaf, virtualParent } from '../../path/pathKinds';
import { REMOTE_FILES } from '../abilities';
import { type Folder, type FolderVerb, VIRTUAL_REFUSALS } from '../folder';
import { type PlaceEnv, type PlaceModule, extOf, folderRow } from '../place';
import { type RemoteFolder, remoteFolder } from './folder';

function fsPlugins(env: PlaceEnv) {
  return env.plugins().filter((p) => p.kind === 'wfx' && p.enabled !== false && typeof p.name === 'string');
}

const rcloneRemotes = (env: PlaceEnv) => env.rcloneRemotes?.() ?? [];

/** The source behind a remote's name: a plug-in first, then a connection, then an rclone remote (names compared without case). */
function sourceNamed(env: PlaceEnv, name: string): RemoteSource | null {
  const want = name.toLowerCase();
  const plugin = fsPlugins(env).find((p) => p.name!.toLowerCase() === want);
  if (plugin) return env.remote.wfx(plugin.path);
  const conn = readNetConnections().find((c) => c.name.toLowerCase() === want);
  if (conn) return env.remote.net(conn.id);
  const remote = rcloneRemotes(env).find((r) => r.toLowerCase() === want);
  return remote === undefined ? null : env.remote.rclone(remote);
}

/** The remote folder of a network path; null at the top or for a name no source answers to. */
function folderAt(env: PlaceEnv, path: string): RemoteFolder | null {
  const split = splitNetworkPath(path);
  const source = split && sourceNamed(env, split.remote);
  return split && source ? remoteFolder(split.remote, split.inner, source) : null;
}

// New folders are the remote's own; other new items, as in every virtual folder, are refused.
const REFUSALS: Record<FolderVerb, () => string | null> = {
  ...VIRTUAL_REFUSALS,
  receive: () => t('WFX 플러그인 폴더 안으로만 복사할 수 있습니다', 'You can only copy into a WFX plugin folder'),
  pack: () => t('원격 항목은 먼저 로컬로 복사(F5)한 뒤 압축해 주세요', 'Copy remote items locally (F5) first, then archive them'),
  unpack: () => t('원격 압축은 먼저 로컬로 복사(F5)한 뒤 풀어 주세요', 'Copy the remote archive locally (F5) first, then extract it'),
};

/** A network path as a panel's folder: the remote folder's verbs, or none at the top. */
function networkFolder(env: PlaceEnv, path: string): Folder {
  const remote = folderAt(env, path);
  const folder: Folder = {
    path,
    localRows: false,
    remote,
    renames: remote !== null,
    refusal: (verb) => REFUSALS[verb](),
    bind: (families) => families.remote(folder, remote),
  };
  return folder;
}

export const network: PlaceModule = {
  kind: 'network',
  location: REMOTE_FILES,
  owns: (path) => path === NETWORK || path.startsWith(`${NETWORK}\\`),
  create: (env) => ({
    kind: 'network',
    owns: network.owns,
    list: async (path) => {
      if (path === NETWORK) {
        const names = [...fsPlugins(env).map((p) => p.name!), ...readNetConnections().map((c) => c.name), ...rcloneRemotes(env)];
        return names.map((n) => folderRow(n, `${NETWORK}\\${n}`));
      }
      const folder = folderAt(env, path);
      if (!folder) throw t('WFX 플러그인을 찾을 수 없습니다: {name}', 'WFX plugin not found: {name}', { name: splitNetworkPath(path)!.remote });
      const entries = await folder.list();
      return entries.map((e) => ({ ...e, path: `${path}\\${e.name}`, ext: e.isDir ? '' : extOf(e.name) }));
    },
    remote: (path) => folderAt(env, path),
    folder: (path) => networkFolder(env, path),
    parent: (path) => (path === NETWORK ? { path: env.home() } : { path: virtualParent(path), cursor: virtualLeaf(path) }),
  }),
};
