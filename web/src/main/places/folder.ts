// The folder a panel shows, with the verbs the file operations use. Every
// place answers one for each of its paths (an archive view answers one of its
// own), so a flow asks the folder what it can do instead of testing what kind
// of place it is: a verb that is absent is one the folder cannot do, and
// `refusal` says why in the words the user sees.
import type { api } from '../../api/api';
import type { FileOpResult } from '../../api/records';
import { t } from '../../i18n/lang';
import type { ArchiveView } from './archive/place';
import type { RemoteFolder } from './remote/folder';

/** The commands of the local disk that local folders call. */
export type LocalFileApi = Pick<typeof api, 'copyItems' | 'moveItems' | 'deleteItems' | 'createDir' | 'createFile'>;

/**
 * What a folder may refuse: taking files in, making new entries, changing or
 * showing its rows, packing its rows into an archive or unpacking an archive
 * row where it stands, converting its files, renaming many rows at once.
 */
export type FolderVerb = 'receive' | 'create' | 'change' | 'pack' | 'unpack' | 'convert' | 'renameMany';

/**
 * Which family of folders serves a folder's verbs with the user's dialogs: the
 * folder calls the member for its own family, so nobody asks what it is.
 */
export interface Families<T> {
  /** Rows that are files of the local disk (the disk's own folders and the virtual ones). */
  local(folder: Folder): T;
  archive(folder: Folder, view: ArchiveView): T;
  /** A folder of the network; `remote` is null at its top. */
  remote(folder: Folder, remote: RemoteFolder | null): T;
}

export interface Folder {
  /** The panel path of the folder (the folder holding the archive, for an archive view). */
  readonly path: string;
  /**
   * Its rows are files of the local disk under their own paths: they can be
   * copied, moved, deleted, renamed, linked, packed and converted as they are.
   */
  readonly localRows: boolean;
  /**
   * A folder of the network: its remote folder with the remote's own verbs
   * (upload, download, …), or null at the network's top where no remote
   * resolves; the remote flows speak to it. Absent everywhere else.
   */
  readonly remote?: RemoteFolder | null;
  /** The archive a panel shows: the archive flows speak to it. */
  readonly archive?: ArchiveView;
  /** Its rows can be renamed in place. */
  readonly renames: boolean;
  /** Local files copied or moved in with the conflict policy chosen; changes can be undone and retried as administrator. */
  receive?(jobId: string, sources: string[], move: boolean, policy: string): Promise<FileOpResult>;
  /** Rows removed by their paths: to the Trash, or for good; answers how many went. */
  remove?(paths: string[], permanent: boolean): Promise<number>;
  /** A new folder or empty file of this name; answers its path. */
  make?(name: string, isDir: boolean): Promise<string>;
  /** Why a verb this folder lacks is refused (null: nothing is said). */
  refusal(verb: FolderVerb): string | null;
  /** The member of `families` that serves this folder. */
  bind<T>(families: Families<T>): T;
}

export const VIRTUAL_REFUSALS: Record<FolderVerb, () => string | null> = {
  receive: () => t('가상 폴더에는 복사/이동할 수 없습니다', 'Cannot copy/move into a virtual folder'),
  create: () => t('가상 폴더에는 만들 수 없습니다', 'Cannot create inside a virtual folder'),
  change: () => null,
  pack: () => null,
  unpack: () => null,
  convert: () => null,
  // Rows renamed together need a folder of their own on the disk (or a ZIP archive).
  renameMany: () => t('가상 폴더에서는 일괄 이름 변경을 지원하지 않습니다', 'Batch rename is not supported in virtual folders'),
};

/** A folder of the local disk: every verb, through the local file commands. */
export function localFolder(path: string, api: LocalFileApi): Folder {
  const folder: Folder = {
    path,
    localRows: true,
    renames: true,
    receive: (jobId, sources, move, policy) => (move ? api.moveItems : api.copyItems)(jobId, sources, path, policy),
    remove: async (paths, permanent) => {
      const answer = await api.deleteItems(paths, permanent);
      return typeof answer === 'number' ? answer : paths.length;
    },
    make: (name, isDir) => (isDir ? api.createDir : api.createFile)(path, name),
    refusal: () => null,
    bind: (families) => families.local(folder),
  };
  return folder;
}

/**
 * A virtual folder of local files (the recent items, a smart folder): its
 * rows are local files and keep their verbs, but nothing can be put into it.
 */
export function virtualFolder(path: string, api: LocalFileApi, renames = true): Folder {
  const { remove } = localFolder(path, api);
  const folder: Folder = {
    path, localRows: true, renames, remove, refusal: (verb) => VIRTUAL_REFUSALS[verb](), bind: (families) => families.local(folder),
  };
  return folder;
}
