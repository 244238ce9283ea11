// Archives in a panel: a file of a known packer shown as folders. An archive
// is not addressed by a path string — the panel keeps the folder that holds
// it as its path and the archive as a view on top (the panel state's `archive`) —
// so this place owns no path; it knows the packers, lists an archive through
// its packer and turns the flat entry list into the rows of one folder.
import type { api } from '../../../api/api';
import type { ArchiveEntry, PluginDef } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { FileEntry } from '../../types';
import { ARCHIVE_ENTRIES } from '../abilities';
import type { Folder, FolderVerb } from '../folder';
import { type PlaceModule, extOf } from '../place';

/** A packer: a packer plug-in's record, or the built-in ZIP packer (empty path). */
export type Packer = Pick<PluginDef, 'id' | 'name' | 'path' | 'kind' | 'extensions' | 'enabled'>;

export const BUILTIN_ZIP: Packer = {
  id: 'builtin-zip', name: '내장 ZIP', path: '', kind: 'wcx', extensions: ['zip', 'skill'], enabled: true,
};

/** The archive a panel shows: its packer, file, every entry and the folder inside it ("" at the top). */
export interface ArchiveView {
  plugin: Packer;
  path: string;
  all: ArchiveEntry[];
  inner: string;
}

export const isBuiltin = (p: Packer): boolean => p.path === '';

/** The folder inside an archive as its steps are shown (" › a › b"; "" at the top). */
export const insideText = (view: Pick<ArchiveView, 'inner'>) => (view.inner === '' ? '' : ` › ${view.inner.replace(/\//g, ' › ')}`);

/** The panel shows an archive whose packer only reads: its entries are not changed. */
export const entriesReadOnly = (panel: { archive?: ArchiveView | null }): boolean => !!panel.archive && !isBuiltin(panel.archive.plugin);

/** The title of the archive a panel shows (its file and the folder inside), or null where it shows none. */
export const archiveTitle = (panel: { archive?: ArchiveView | null }): string | null =>
  (panel.archive ? panel.archive.path + insideText(panel.archive) : null);

/** What an archive whose packer only reads answers to a change inside it. */
export const READ_ONLY_FORMAT = () => t('이 압축 형식은 안의 내용을 고칠 수 없습니다 (ZIP만 지원)', 'This archive format is read-only inside (ZIP only)');

/** The packer for an extension: the first enabled packer plug-in that lists it, else the built-in one for zip and skill. */
export function packerFor(ext: string, plugins: readonly PluginDef[]): Packer | null {
  const e = ext.toLowerCase();
  if (e === '') return null;
  const plugin = plugins.find((p) => p.kind === 'wcx' && p.enabled !== false && (p.extensions ?? []).some((x) => x.toLowerCase() === e));
  if (plugin) return plugin;
  return BUILTIN_ZIP.extensions.includes(e) ? BUILTIN_ZIP : null;
}

/** A file row whose extension has a packer. */
export function isArchiveRow(row: Pick<FileEntry, 'isDir' | 'ext'>, plugins: readonly PluginDef[]): boolean {
  return !row.isDir && packerFor(row.ext, plugins) !== null;
}

/** The commands that list archives. */
export type ArchiveListApi = Pick<typeof api, 'zipList' | 'wcxList'>;

export async function listArchive(api: ArchiveListApi, packer: Packer, archivePath: string): Promise<ArchiveEntry[]> {
  const entries = isBuiltin(packer) ? await api.zipList(archivePath) : await api.wcxList(packer.path, archivePath);
  return (Array.isArray(entries) ? entries : []).map((e) => ({ ...e, path: e.path.replace(/\\/g, '/') }));
}

/** An entry path that names no place inside the archive: rooted, or with a "." or ".." step. */
const outsideTree = (path: string) => path.startsWith('/') || path.replace(/\/+$/, '').split('/').some((part) => part === '.' || part === '..');

const fileRow = (e: ArchiveEntry, name: string): FileEntry =>
  ({ name, path: e.path, isDir: false, size: e.size, modified: e.modified, ext: extOf(name), hidden: false, readonly: false });

/**
 * The rows of one folder inside an archive: folders first in order of first
 * appearance (a folder's time is the latest below it), then the files. Folders
 * are known from entries of their own and from the paths below them.
 */
export function archiveRows(all: readonly ArchiveEntry[], inner: string): FileEntry[] {
  const prefix = inner === '' ? '' : `${inner}/`;
  const folders = new Map<string, FileEntry>();
  const files: FileEntry[] = [];
  for (const e of all) {
    if (outsideTree(e.path)) {
      // Shown as it is stored, among the files at the top: never a parent row
      // or a folder of its own (nothing is ever extracted to such a path).
      if (inner === '' && !e.isDir) files.push(fileRow(e, e.path));
      continue;
    }
    if (!e.path.startsWith(prefix)) continue;
    const rest = e.path.slice(prefix.length).replace(/\/+$/, '');
    if (rest === '') continue;
    const slash = rest.indexOf('/');
    if (slash < 0 && !e.isDir) {
      files.push(fileRow(e, rest));
      continue;
    }
    const name = slash < 0 ? rest : rest.slice(0, slash);
    const known = folders.get(name);
    if (known) known.modified = Math.max(known.modified, e.modified);
    else folders.set(name, { name, path: prefix + name, isDir: true, size: 0, modified: e.modified, ext: '', hidden: false, readonly: false });
  }
  return [...folders.values(), ...files];
}

/** The folder inside the archive that holds an entry path ("" at the top). */
export function entryFolder(path: string): string {
  const i = path.lastIndexOf('/');
  return i < 0 ? '' : path.slice(0, i);
}

/** Where going up inside an archive leads: the folder above and the name to put the cursor on; null at the top. */
export function archiveUp(inner: string): { inner: string; cursor: string } | null {
  if (inner === '') return null;
  const i = inner.lastIndexOf('/');
  return i < 0 ? { inner: '', cursor: inner } : { inner: inner.slice(0, i), cursor: inner.slice(i + 1) };
}

const NO_PACKING_INSIDE = () => t('아카이브 안에서는 압축할 수 없습니다', 'Cannot create an archive inside an archive');
const BROWSING_ALREADY = () => t('이미 압축을 탐색 중입니다 — 항목을 골라 추출하세요', 'Already browsing an archive — select items and extract them');

const NO_CONVERTING_INSIDE = () => t('아카이브 내부에서는 변환할 수 없습니다', 'Cannot convert inside an archive');

/** Why an archive refuses a verb: its rows are entries, changed only inside a ZIP archive. */
const archiveRefusal = (editable: boolean) => (verb: FolderVerb): string | null => {
  if (verb === 'pack') return NO_PACKING_INSIDE();
  if (verb === 'unpack') return BROWSING_ALREADY();
  if (verb === 'convert') return NO_CONVERTING_INSIDE();
  return verb === 'renameMany' && editable ? null : READ_ONLY_FORMAT();
};

/**
 * The archive a panel shows as the panel's folder (`path` is the folder that
 * holds the archive file): its entries name no local file, and the archive
 * flows do its work through the archive's packer.
 */
export function archiveFolder(path: string, view: ArchiveView): Folder {
  const folder: Folder = {
    path, localRows: false, archive: view, renames: isBuiltin(view.plugin), refusal: archiveRefusal(isBuiltin(view.plugin)), bind: (families) => families.archive(folder, view),
  };
  return folder;
}

/** An archive view is not a path: the place owns none and lists through the panel's view. */
export const archive: PlaceModule = {
  kind: 'archive',
  location: ARCHIVE_ENTRIES,
  owns: () => false,
  create: () => ({
    kind: 'archive',
    owns: () => false,
    list: async () => [],
    parent: () => null,
    folder: (path) => {
      const folder: Folder = { path, localRows: false, renames: false, refusal: archiveRefusal(false), bind: (families) => families.local(folder) };
      return folder;
    },
  }),
};
