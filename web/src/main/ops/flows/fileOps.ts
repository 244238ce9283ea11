// File operations of the active panel turned into dialogs, jobs and commands:
// copy and move (with the conflict sheet), delete, new folder and file,
// rename, view and edit.
import type { FileEntry, FileOpResult } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { Settings } from '../../../settings/settings';
import type { PanelState } from '../../panel/panelState';
import { baseName, isLocalPath, joinLocal, normaliseTypedPath, parentPath } from '../../path/pathKinds';
import { errorText } from '../../services/toasts';
import type { ToastAction, ToastType } from '../../services/toasts';
import type { Row, Side } from '../../types';
import type { UndoAction } from '../jobs/activity';
import { type Jobs, isCancellation } from '../jobs/jobs';
import { actedOnRows } from '../selection/selection';
import { type ElevationRequest, reportFailure } from './elevation';
import { createNaming, splitNames, unusableText, usableNewName } from './naming';
import {
  ALL_POLICIES, type ConflictPolicy, type ConflictRequest, type DialogRequest, type SourceItem, conflictItems, findConflicts,
} from './requests';
import type { Folder, FolderVerb, Places } from '../../places';
import type { RemoteFolder } from '../../places/remoteFolder';
import type { ArchiveFlows } from './archives';
import { type Verb, createRemoteFlows, verbText } from './remoteOps';

export interface FlowApi {
  listDir(path: string): Promise<FileEntry[]>;
  fileInfo(path: string): Promise<unknown>;
  copyItems(jobId: string, sources: string[], destDir: string, onConflict: string): Promise<FileOpResult>;
  moveItems(jobId: string, sources: string[], destDir: string, onConflict: string): Promise<FileOpResult>;
  deleteItems(paths: string[], permanent: boolean): Promise<unknown>;
  createDir(parent: string, name: string): Promise<string>;
  createFile(parent: string, name: string): Promise<string>;
  renameItem(path: string, newName: string, overwrite?: boolean): Promise<string>;
  editFile(path: string, editor?: string | null): Promise<unknown>;
  openPath(path: string): Promise<unknown>;
  elevatedOp(op: string, sources: string[], dest: string, newName: string): Promise<unknown>;
  wlxView(filePath: string): Promise<unknown>;
  tempDir(): Promise<string>;
}

export interface FlowDeps {
  api: FlowApi;
  /** Where each path lives; places with remotes carry the verbs of their folders. */
  places: Places;
  panel(side: Side): PanelState;
  rows(side: Side): Row[];
  active(): Side;
  settings(): Settings;
  toast(message: string, type?: ToastType, action?: ToastAction): void;
  dialog(req: DialogRequest | null): void;
  conflict(req: ConflictRequest | null): void;
  jobs: Jobs;
  record(action: UndoAction): void;
  refreshPanel(side: Side): void;
  /** The whole listing a panel holds of `path` (a plain folder, all its rows in), or null. */
  heldListing?(path: string): FileEntry[] | null;
  loadFolder(side: Side, path: string, cursor?: string | null): Promise<unknown>;
  navigate?(side: Side, path: string): void;
  setRenaming(r: { side: Side; name: string } | null): void;
  newJobId(): string;
  /** The folder's canvas document follows a rename (when the canvas exists). */
  canvasRenamed?(from: string, to: string): void;
  /** F3 on a board with nothing selected opens the board in a window of its own (true when it did). */
  viewCanvas?(side: Side): boolean;
  /** Shows a file in the built-in viewer (when the viewer exists). */
  showViewer?(side: Side, row: Row): void;
  /** An enabled lister plug-in is installed. */
  hasLister?(): boolean;
  /** What the operations do while a panel shows an archive (refused when absent). */
  archives: ArchiveFlows;
}

const other = (s: Side): Side => (s === 0 ? 1 : 0);
const NO_ITEMS = () => t('선택된 항목이 없습니다', 'No items selected');

export { usableNewName } from './naming';

/** "a, b, c, d, e …" */
export function namesLine(names: readonly string[]): string {
  return names.slice(0, 5).join(', ') + (names.length > 5 ? ' …' : '');
}

/** A destination must be an absolute local folder path; relative text would land somewhere unintended. */
export function absoluteDestination(text: string): string | null {
  const p = normaliseTypedPath(text);
  return p.startsWith('/') ? p : null;
}

function infoNumbers(v: unknown): { size: number; modified: number } {
  const o = (v ?? {}) as { size?: unknown; modified?: unknown };
  return { size: typeof o.size === 'number' ? o.size : 0, modified: typeof o.modified === 'number' ? o.modified : 0 };
}

export type Flows = ReturnType<typeof createFlows>;

export function createFlows(d: FlowDeps) {
  /** Whether a panel showing `cwd` shows what changed in `folders`: one of them, a folder holding one, or a gathered list. */
  const shows = (cwd: string, folders: readonly string[]) =>
    !isLocalPath(cwd) || folders.some((f) => f === cwd || f.startsWith(cwd.endsWith('/') ? cwd : `${cwd}/`));
  /** Lists again the panels that show what changed in `folders`, each once. */
  const refreshShowing = (folders: readonly string[]) => {
    for (const side of [0, 1] as const) {
      const cwd = d.panel(side).cwd;
      if (cwd !== '' && shows(cwd, folders)) d.refreshPanel(side);
    }
  };
  const failure = (e: unknown, req: ElevationRequest, refresh: () => void) =>
    reportFailure({ elevatedOp: d.api.elevatedOp, toast: d.toast, refresh }, e, req);
  /** The folder a panel shows, with its verbs. */
  const shown = (side: Side) => d.places.shown(d.panel(side));
  const refuse = (folder: Folder, verb: FolderVerb) => {
    const why = folder.refusal(verb);
    if (why) d.toast(why, 'error');
  };

  function askConflict(req: Omit<ConflictRequest, 'onResolve'>): Promise<ConflictPolicy | null> {
    return new Promise((resolve) => {
      d.conflict({
        ...req,
        onResolve: (p) => {
          d.conflict(null);
          resolve(p);
        },
      });
    });
  }

  async function withSizes(items: SourceItem[]): Promise<(SourceItem & { size: number; modified: number })[]> {
    return Promise.all(items.map(async (i) => {
      if (typeof i.size === 'number' && typeof i.modified === 'number') return { ...i, size: i.size, modified: i.modified };
      try {
        return { ...i, ...infoNumbers(await d.api.fileInfo(i.path)) };
      } catch {
        return { ...i, size: 0, modified: 0 };
      }
    }));
  }

  /** `view` hands a file to an enabled lister plug-in first; false when none took it. */
  async function tryLister(path: string): Promise<boolean> {
    if (!d.hasLister?.()) return false;
    try {
      const shown = await d.api.wlxView(path);
      const plugin = (shown as { plugin?: unknown } | null)?.plugin;
      d.toast(t('WLX 플러그인으로 표시: {plugin}', 'Shown with WLX plugin: {plugin}', { plugin: typeof plugin === 'string' ? plugin : '' }), 'ok');
      return true;
    } catch {
      return false; // no lister plug-in took it: the built-in viewer shows it
    }
  }

  const remote = createRemoteFlows({ ...d, askConflict, withSizes, tryLister });

  /**
   * The operations of a folder that does its own work: a remote folder runs
   * the remote flows, an archive the archive flows (each refused while those
   * are absent). Folders of the disk and virtual folders have none: the
   * flows below serve them through the folder's verbs.
   */
  interface OwnFlows {
    transferOut(verb: Verb, side: Side, rows: Row[]): void;
    /** F5/F6 from the other panel into this folder; absent where the typed-destination dialog decides. */
    transferIn?(verb: Verb): void;
    remove(side: Side): void;
    make(side: Side, isDir: boolean, suggested: string): void;
    /** Says why rows cannot be renamed here and answers true; false lets the renaming start. */
    refuseRename(): boolean;
    rename(side: Side, row: Row, newName: string): unknown;
    view(side: Side, row: Row, builtin: boolean): unknown;
    edit(side: Side, row: Row): unknown;
  }

  function remoteFlows(folder: RemoteFolder | null): OwnFlows {
    return {
      transferOut: (verb, side, rows) => remote.transferOut(verb, side, rows, folder),
      remove: (side) => remote.deleteIn(side, folder),
      make: (side, isDir, suggested) => (isDir ? remote.newFolderIn(side, suggested, folder) : refuse(shown(side), 'create')),
      refuseRename: () => false,
      rename: (side, row, newName) => remote.rename(side, row, newName, folder),
      view: (side, row, builtin) => remote.view(side, row, builtin),
      edit: () => undefined, // remote files are viewed, never edited in place
    };
  }

  function archiveFlows(here: Folder): OwnFlows {
    const a = d.archives;
    return {
      transferOut: (verb) => void a.transfer(verb === 'move'),
      transferIn: (verb) => void a.transfer(verb === 'move'),
      remove: () => void a.deleteInside(),
      make: (_side, isDir) => void a.newEntry(isDir),
      refuseRename: () => {
        if (here.renames) return false;
        refuse(here, 'change');
        return true;
      },
      rename: (side, row, newName) => a.rename(side, row, newName),
      view: (side, row, builtin) => a.view(side, row, builtin ? undefined : tryLister),
      edit: (side, row) => a.edit(side, row),
    };
  }

  /** The flows of a folder that does its own work, or null for the disk's and virtual folders. */
  function ownFlows(here: Folder): OwnFlows | null {
    if (here.remote !== undefined) return remoteFlows(here.remote);
    return here.archive ? archiveFlows(here) : null;
  }

  function recordResult(verb: Verb, result: FileOpResult) {
    const undoable = (result?.undo ?? []).filter((u) => u.undoable);
    if (undoable.length === 0) return;
    const n = undoable.length;
    if (verb === 'copy') {
      d.record({ kind: 'copy', targets: undoable.map((u) => u.dst), label: t('복사 {n}개', 'Copy {n}', { n }) });
    } else {
      d.record({ kind: 'move', pairs: undoable.map((u) => ({ src: u.src, dst: u.dst })), label: t('이동 {n}개', 'Move {n}', { n }) });
    }
  }

  async function runTransfer(verb: Verb, items: SourceItem[], into: Folder, policy: ConflictPolicy) {
    const target = into.path;
    const jobId = d.newJobId();
    const v = verbText(verb);
    const n = items.length;
    d.jobs.start(jobId, verb, t('{verb} {n}개 → {dest}', '{verb} {n} → {dest}', { verb: v, n, dest: baseName(target) || target }));
    const sources = items.map((i) => i.path);
    // What the job changes: the target, and for a move the folders the items leave.
    const changed = verb === 'move' ? [target, ...sources.map((p) => parentPath(p) ?? p)] : [target];
    const refresh = () => refreshShowing(changed);
    try {
      const result = await into.receive!(jobId, sources, verb === 'move', policy);
      recordResult(verb, result);
      d.jobs.finish(jobId, 'done');
      const s = result?.skipped ?? 0;
      const skipped = s > 0 ? t(', {s}개 건너뜀', ', {s} skipped', { s }) : '';
      d.toast(t('{n}개 {verb} 완료{skipped}', '{verb} {n} done{skipped}', { n: result?.processed ?? 0, verb: v, skipped }), 'ok');
    } catch (e) {
      d.jobs.fail(jobId, e);
      if (isCancellation(e)) {
        d.toast(t('{verb} 취소됨 — 일부 항목은 이미 처리되었을 수 있습니다', '{verb} cancelled — some items may already have been processed', { verb: v }), 'info');
      } else {
        failure(e, { op: verb, sources, dest: target }, refresh);
      }
    }
    refresh();
  }

  /** Copies or moves items into a typed folder; also what pastes and drops use. */
  async function copyOrMoveTo(verb: Verb, items: SourceItem[], typed: string) {
    const trimmed = typed.trim();
    const to = d.places.folderAt(trimmed);
    if (to.remote !== undefined) return remote.upload(verb, items, to.remote);
    if (remote.fromRemote(items)) return remote.downloadItems(verb, items, trimmed);
    if (!to.receive) return refuse(to, 'receive');
    const target = absoluteDestination(trimmed);
    if (target === null) return d.toast(t('일반 폴더 경로를 입력해 주세요', 'Enter a normal folder path'), 'error');
    // A folder a panel shows is checked against the rows it holds; another is listed.
    let listing = d.heldListing?.(target) ?? null;
    if (listing === null) {
      try {
        listing = await d.api.listDir(target);
      } catch {
        return d.toast(t('대상 폴더가 존재하지 않습니다', 'The target folder does not exist'), 'error');
      }
    }
    const clashing = findConflicts(items, listing);
    // With no clash seen, a name taken meanwhile is kept and counted as skipped, never replaced unasked.
    let policy: ConflictPolicy = 'skip';
    if (clashing.length > 0) {
      const chosen = await askConflict({
        title: verbText(verb), totalCount: items.length, items: conflictItems(await withSizes(clashing), listing), policies: ALL_POLICIES,
      });
      if (chosen === null) return;
      policy = chosen;
    }
    await runTransfer(verb, items, d.places.folderAt(target), policy);
  }

  function copyOrMoveToOther(verb: Verb) {
    const side = d.active();
    const p = d.panel(side);
    const items = actedOnRows(p, d.rows(side));
    if (items.length === 0) return d.toast(NO_ITEMS(), 'info');
    const own = ownFlows(shown(side));
    if (own) return own.transferOut(verb, side, items);
    const into = ownFlows(shown(other(side)))?.transferIn;
    if (into) return into(verb);
    const v = verbText(verb);
    d.dialog({
      kind: 'input',
      title: v,
      message: t('{n}개 항목을 다음 위치로 {verb}:', '{verb} {n} items to:', { n: items.length, verb: v }),
      value: d.panel(other(side)).cwd,
      okLabel: v,
      onOk: (text) => void copyOrMoveTo(verb, items, text),
    });
  }

  // ---- delete ----------------------------------------------------------------

  function deleteSelected(permanent: boolean) {
    const side = d.active();
    const p = d.panel(side);
    const here = shown(side);
    const own = ownFlows(here);
    if (own) return own.remove(side);
    if (!here.remove) return refuse(here, 'change');
    const remove = here.remove;
    const rows = actedOnRows(p, d.rows(side));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    const paths = rows.map((r) => r.path);
    const run = async () => {
      try {
        const n = await remove(paths, permanent);
        if (!permanent) d.record({ kind: 'delete', paths, label: t('삭제 {n}개', 'Delete {n}', { n: paths.length }) });
        d.toast(t('{n}개 항목 삭제 완료', 'Deleted {n} items', { n }), 'ok');
      } catch (e) {
        failure(e, { op: 'delete', sources: paths }, () => d.refreshPanel(side));
      }
      d.refreshPanel(side);
    };
    if (!permanent && !d.settings().confirmDelete) return void run();
    const title = permanent ? t('영구 삭제', 'Delete permanently') : t('삭제', 'Delete');
    const n = rows.length;
    const names = namesLine(rows.map((r) => r.name));
    d.dialog({
      kind: 'confirm',
      title,
      message: permanent
        ? t('{n}개 항목을 영구 삭제합니다 (복구 불가):\n{names}', 'Permanently delete {n} items (cannot be undone):\n{names}', { n, names })
        : t('{n}개 항목을 휴지통으로 보냅니다:\n{names}', 'Send {n} items to the Recycle Bin:\n{names}', { n, names }),
      buttons: [
        { label: title, danger: true, primary: !permanent, action: () => void run() },
        { label: t('취소', 'Cancel'), action: () => {} },
      ],
    });
  }

  // ---- create ------------------------------------------------------------------


  const naming = createNaming({ api: d.api, toast: d.toast, dialog: d.dialog, record: d.record });
  const unusable = (names: string[]) => d.toast(unusableText(names), 'error');

  async function createFolders(side: Side, cwd: string, typed: string[]) {
    const { created, failed } = await naming.createFolders(cwd, typed, () => void d.loadFolder(side, cwd));
    if (created.length > 0 || failed.length > 0) await d.loadFolder(side, cwd, created[0] ?? null);
  }

  function newFolder() {
    const side = d.active();
    const p = d.panel(side);
    const here = shown(side);
    const cur = d.rows(side)[p.cursor];
    const suggested = cur && !cur.isUp ? cur.name : t('새 폴더', 'New folder');
    const own = ownFlows(here);
    if (own) return own.make(side, true, suggested);
    if (!here.make) return refuse(here, 'create');
    d.dialog({
      kind: 'input',
      title: t('새 폴더 (| 로 여러 개)', 'New folder (| for multiple)'),
      value: suggested,
      onOk: (text) => {
        const names = splitNames(text);
        if (names.length > 0) void createFolders(side, p.cwd, names);
      },
    });
  }

  async function createAndEdit(side: Side, here: Folder, name: string) {
    const cwd = here.path;
    try {
      const path = await here.make!(name, false);
      const full = typeof path === 'string' ? path : joinLocal(cwd, name);
      d.record({ kind: 'create', path: full, label: t("새 파일 '{name}'", "New file '{name}'", { name }) });
      await d.loadFolder(side, cwd, name);
      const editor = d.settings().editorPath.trim();
      await (editor !== '' ? d.api.editFile(full, editor) : d.api.openPath(full));
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  function newFile() {
    const side = d.active();
    const here = shown(side);
    const own = ownFlows(here);
    if (own) return own.make(side, false, '');
    if (!here.make) return refuse(here, 'create');
    d.dialog({
      kind: 'input',
      title: t('새 파일', 'New file'),
      value: t('새 파일.txt', 'New file.txt'),
      onOk: (text) => {
        const name = text.trim();
        if (name === '') return;
        if (!usableNewName(name)) return unusable([name]);
        void createAndEdit(side, here, name);
      },
    });
  }

  // ---- rename --------------------------------------------------------------------

  function startRename(side: Side = d.active()) {
    const p = d.panel(side);
    const here = shown(side);
    if (ownFlows(here)?.refuseRename() || !here.renames) return;
    const cur = d.rows(side)[p.cursor];
    if (!cur || cur.isUp) return;
    d.setRenaming({ side, name: cur.name });
  }

  async function renameDone(side: Side, row: Row, newName: string, to: string) {
    d.canvasRenamed?.(row.path, to);
    await d.loadFolder(side, d.panel(side).cwd, newName);
  }

  const renameTo = (side: Side, row: Row, newName: string) =>
    naming.rename(row, newName, false, (to) => renameDone(side, row, newName, to), () => d.refreshPanel(side));

  /** Ends inline renaming with the typed text; blank or unchanged text does nothing. */
  async function commitRename(side: Side, row: Row, text: string) {
    d.setRenaming(null);
    const newName = text.trim();
    if (newName === '' || newName === row.name) return;
    const own = ownFlows(shown(side));
    if (own) return void (await own.rename(side, row, newName));
    await renameTo(side, row, newName);
  }

  // ---- view and edit -----------------------------------------------------------------

  async function view(builtin: boolean) {
    const side = d.active();
    if (d.viewCanvas?.(side)) return;
    const p = d.panel(side);
    const cur = d.rows(side)[p.cursor];
    if (!cur || cur.isUp || cur.isDir) return;
    const own = ownFlows(shown(side));
    if (own) return void (await own.view(side, cur, builtin));
    if (!builtin && (await tryLister(cur.path))) return;
    if (d.showViewer) return d.showViewer(side, cur);
    try {
      await d.api.openPath(cur.path);
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  async function edit() {
    const side = d.active();
    const p = d.panel(side);
    const cur = d.rows(side)[p.cursor];
    if (!cur || cur.isUp || cur.isDir) return;
    const own = ownFlows(shown(side));
    if (own) return void (await own.edit(side, cur));
    const editor = d.settings().editorPath.trim();
    try {
      await d.api.editFile(cur.path, editor === '' ? null : editor);
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  return {
    copyToOther: () => copyOrMoveToOther('copy'),
    moveToOther: () => copyOrMoveToOther('move'),
    copyOrMoveTo,
    deleteSelected,
    newFolder,
    newFile,
    startRename,
    commitRename,
    cancelRename: () => d.setRenaming(null),
    view,
    edit,
    remote,
  };
}
