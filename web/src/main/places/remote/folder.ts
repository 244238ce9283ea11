// A folder inside one remote (a file-system plug-in, a built-in SFTP/FTP
// connection or an rclone remote) with the verbs the file operations use:
// list, transfer in and out, make folder, delete, rename, move within the
// remote and fetch. Each verb speaks the remote's own path, a backslash
// followed by the inner folders, so no flow builds one itself.
import type { ExecuteAnswer, RemoteFamily, RemoteSource } from '../../../api/remote';
import type { RemoteEntry } from '../../../api/records';
import { NETWORK } from '../../path/pathKinds';

/** A row of a remote folder, by its name. */
export interface RemoteRow {
  name: string;
  isDir: boolean;
}

export interface RemoteFolder {
  /** The remote's name as the panel path spells it. */
  readonly name: string;
  readonly family: RemoteFamily;
  /** This folder's inner path: "\" at the remote's top, else "\a\b". */
  readonly inner: string;
  /** The panel path of this folder. */
  readonly path: string;
  /** The inner path of a row of this folder. */
  innerOf(name: string): string;
  sameRemote(other: RemoteFolder): boolean;
  list(): Promise<RemoteEntry[]>;
  /** Local files and folders into this folder; answers the number of files sent. */
  upload(jobId: string, sources: string[], mov: boolean): Promise<number>;
  /** Rows of this folder into a local folder; answers the number of files received. */
  download(jobId: string, rows: readonly RemoteRow[], destDir: string, mov: boolean): Promise<number>;
  mkdir(name: string): Promise<unknown>;
  /** Removes rows for good (remotes keep no Trash); answers the number removed. */
  remove(rows: readonly RemoteRow[]): Promise<number>;
  rename(row: RemoteRow, newName: string, overwrite: boolean): Promise<unknown>;
  /** A row of this folder into another folder of the same remote, keeping its name. */
  moveInto(row: RemoteRow, target: RemoteFolder, mov: boolean): Promise<unknown>;
  /** Copies one file into a local folder; answers the local path. */
  fetch(row: RemoteRow, destDir: string): Promise<string>;
  /** Asks the remote to run a row ("yourself" when the caller must fetch and open it). */
  execute(row: RemoteRow, verb: string): Promise<ExecuteAnswer>;
}

const joinInner = (inner: string, name: string) => (inner.endsWith('\\') ? `${inner}${name}` : `${inner}\\${name}`);
const count = (answer: unknown, fallback: number) => (typeof answer === 'number' ? answer : fallback);

export function remoteFolder(name: string, inner: string, source: RemoteSource): RemoteFolder {
  const innerOf = (n: string) => joinInner(inner, n);
  const items = (rows: readonly RemoteRow[]) => rows.map((r) => ({ path: innerOf(r.name), isDir: r.isDir }));
  const folder: RemoteFolder = {
    name,
    family: source.family,
    inner,
    path: inner === '\\' ? `${NETWORK}\\${name}` : `${NETWORK}\\${name}${inner}`,
    innerOf,
    sameRemote: (other) => other.name.toLowerCase() === name.toLowerCase(),
    list: () => source.list(inner),
    upload: async (jobId, sources, mov) => count(await source.upload(jobId, sources, inner, mov), sources.length),
    download: async (jobId, rows, destDir, mov) => count(await source.download(jobId, items(rows), destDir, mov), rows.length),
    mkdir: (n) => source.mkdir(innerOf(n)),
    remove: async (rows) => count(await source.delete(items(rows)), rows.length),
    rename: (row, newName, overwrite) => source.renmov(innerOf(row.name), innerOf(newName), true, overwrite),
    moveInto: (row, target, mov) => source.renmov(innerOf(row.name), target.innerOf(row.name), mov, true),
    fetch: async (row, destDir) => {
      const local = await source.fetch(innerOf(row.name), destDir);
      return typeof local === 'string' && local !== '' ? local : `${destDir.replace(/\/+$/, '')}/${row.name}`;
    },
    execute: (row, verb) => source.execute(innerOf(row.name), verb),
  };
  return folder;
}
