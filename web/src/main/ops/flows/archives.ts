// Archives in panels: opening them (a ZIP may be a plug-in package),
// extracting with the password loop (to the other panel, whole archives, one
// file to a temporary folder of its own), creating ZIP archives, and the
// editing only ZIP archives allow: adding and moving in and out here;
// deleting, new entries, renaming and putting an edited file back in
// archiveEdits.ts.
import { rememberArchiveCopy } from '../../../api/archiveCopies';
import { formatSize } from '../../../api/format';
import type { ArchiveEntry, PluginDef, WcxTarget, ZipRename } from '../../../api/records';
import { t } from '../../../i18n/lang';
import { stemOf } from '../../../paths';
import type { Settings } from '../../../settings/settings';
import type { PanelState } from '../../panel/panelState';
import { baseName, joinLocal, normaliseTypedPath, parentPath } from '../../path/pathKinds';
import type { Places } from '../../places';
import {
  type ArchiveView, BUILTIN_ZIP, archiveRows, entryFolder, isArchiveRow, isBuiltin, packerFor,
} from '../../places/archive';
import { errorText } from '../../services/toasts';
import type { ToastType } from '../../services/toasts';
import type { FileEntry, Row, Side } from '../../types';
import { type Jobs, isCancellation } from '../jobs/jobs';
import { actedOnRows } from '../selection/selection';
import { READ_ONLY_FORMAT } from '../../places/archive';
import { NO_ITEMS, createArchiveEdits } from './archiveEdits';
import { PASSWORD_CANCELLED, archiveDialogs, createExtractions } from './archiveExtraction';
import { placedTargets, reportOf, skippedEntriesText, skippedSourcesText } from './archiveResults';
import type { DialogRequest } from './requests';

export interface ArchiveApi {
  zipExtract(archivePath: string, targets: WcxTarget[], stripPrefix: string, destDir: string,
    password?: string | null, jobId?: string | null): Promise<unknown>;
  wcxExtract(pluginPath: string, archivePath: string, targets: WcxTarget[], stripPrefix: string, destDir: string,
    jobId?: string | null): Promise<unknown>;
  zipList(archivePath: string): Promise<ArchiveEntry[]>;
  wcxList(pluginPath: string, archivePath: string): Promise<ArchiveEntry[]>;
  zipCreate(jobId: string, archivePath: string, sources: string[]): Promise<unknown>;
  zipDelete(archivePath: string, targets: WcxTarget[]): Promise<unknown>;
  zipAdd(archivePath: string, sources: string[], inner: string, replace?: boolean, jobId?: string | null): Promise<unknown>;
  zipRename(archivePath: string, renames: ZipRename[]): Promise<unknown>;
  zipNewEntry(archivePath: string, path: string, isDir: boolean): Promise<unknown>;
  inspectPluginZip(path: string): Promise<unknown>;
  installPluginFromFile(path: string, kind: string, extensions: string[], name: string): Promise<unknown>;
  pluginsGet(): Promise<PluginDef[]>;
  tempDir(): Promise<string>;
  openPath(path: string): Promise<unknown>;
  editFile(path: string, editor?: string | null): Promise<unknown>;
  deleteItems(paths: string[], permanent: boolean): Promise<unknown>;
  listDir(path: string): Promise<FileEntry[]>;
}

/** What the archive flows need of the panels. */
export interface ArchivePanels {
  openArchive(side: Side, row: Row): Promise<boolean>;
  rereadArchive(side: Side, cursor?: string | null): Promise<boolean>;
  refreshPanel(side: Side): void;
  plugins(): PluginDef[];
  setPlugins(list: unknown): void;
  /** Where each path lives, with the verbs of its folders. */
  places: Places;
}

export interface ArchiveFlowDeps {
  api: ArchiveApi;
  panels: ArchivePanels;
  panel(side: Side): PanelState;
  rows(side: Side): Row[];
  active(): Side;
  settings(): Settings;
  toast(message: string, type?: ToastType): void;
  dialog(req: DialogRequest | null): void;
  jobs: Jobs;
  newJobId(): string;
  /** Shows a file in the built-in viewer (when the viewer exists). */
  /** Shows a row in the viewer; `entry` names the archive entry the row's file was extracted from. */
  showViewer?(side: Side, row: Row, entry?: string): void;
}

const other = (s: Side): Side => (s === 0 ? 1 : 0);
const CANNOT_ADD = () => t('이 형식의 아카이브로는 추가할 수 없습니다', 'Cannot add to this archive format');
const REMOTE_FIRST = () => t('원격 항목은 먼저 로컬로 복사(F5)한 뒤 압축해 주세요', 'Copy remote items locally (F5) first, then archive them');
const ARCHIVE_TO_ARCHIVE = () => t('아카이브에서 아카이브로는 추가할 수 없습니다', 'Cannot add directly from one archive to another');
const NORMAL_FOLDERS_ONLY = () => t('일반 폴더로만 추출할 수 있습니다', 'Can only extract to a normal folder');
/** A cancelled job, or a cancelled password prompt (whose English text has no "취소"). */
const cancelled = (e: unknown) => isCancellation(e) || errorText(e) === PASSWORD_CANCELLED();

/** "a;b, c  d" → ["a", "b", "c", "d"]. */
export function splitExtensions(text: string): string[] {
  return text.split(/[;,\s]+/).map((s) => s.trim()).filter((s) => s !== '');
}

/** A file's name without its last extension. */
export const stem = stemOf;

const archiveShownName = (view: ArchiveView) => baseName(view.path) + (view.inner ? ` › ${view.inner.replace(/\//g, ' › ')}` : '');

/** The success toast of an installed plug-in, by its kind. */
export function pluginAddedText(def: Partial<PluginDef> | null | undefined): string {
  if (def?.kind === 'wdx') {
    const n = def.fields?.length ?? 0;
    return t('WDX 플러그인 등록 ({n}개 필드) — ‘컬럼 구성’에서 컬럼을 추가하세요', 'WDX plugin added ({n} fields) — add columns in ‘Columns’', { n });
  }
  if (def?.kind === 'wfx') {
    return t("WFX 플러그인 등록 — 패널의 🌐 네트워크에서 '{name}'을(를) 열 수 있습니다", "WFX plugin added — open '{name}' from 🌐 Network in a panel", { name: def.name ?? '' });
  }
  return t('플러그인이 등록되었습니다', 'Plugin added');
}

export type ArchiveFlows = ReturnType<typeof createArchiveFlows>;

export function createArchiveFlows(d: ArchiveFlowDeps) {
  /** Passwords typed for archives, by archive path, for the life of the page. */
  const passwords = new Map<string, string>();
  const refreshBoth = () => {
    d.panels.refreshPanel(0);
    d.panels.refreshPanel(1);
  };

  const { ask, confirm, confirmGo } = archiveDialogs(d.dialog);
  /** A folder that takes local files in (a folder of the disk): where extractions may land. */
  const takesFiles = (path: string) => !!d.panels.places.folderAt(path).receive;
  const shown = (p: PanelState) => d.panels.places.shown(p);
  const { extractWithPassword, extractionJob } = createExtractions(d, ask, passwords, cancelled);

  /**
   * One file of an archive into a temporary folder of its own (so two entries
   * of one name never meet); answers the extracted file's path.
   */
  async function extractToTemp(view: ArchiveView, row: Row, prompt = true): Promise<string> {
    const temp = await d.api.tempDir();
    const dest = joinLocal(temp, `arc-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`);
    const report = await extractWithPassword({
      packer: view.plugin, archivePath: view.path, targets: [{ path: row.path, isDir: false }],
      strip: entryFolder(row.path), dest, prompt, jobId: null,
    });
    if (report.skipped.length > 0) throw skippedEntriesText(report.skipped, false);
    return joinLocal(dest, row.name);
  }

  // ---- opening -------------------------------------------------------------------------

  async function reloadPlugins() {
    try {
      d.panels.setPlugins(await d.api.pluginsGet());
    } catch {
      /* the list stays as it was */
    }
  }

  async function installPackage(path: string, kind: string, name: string) {
    let extensions: string[] = [];
    if (kind === 'wcx') {
      const typed = await ask({
        title: t('플러그인 설치', 'Install plugin'),
        message: t('이 압축 플러그인이 처리할 확장자를 입력하세요 (세미콜론으로 구분, 예: zip;7z)', 'Enter the extensions this archive plugin handles (semicolon-separated, e.g. zip;7z)'),
        value: '',
      });
      if (typed === null) return;
      extensions = splitExtensions(typed);
    }
    try {
      const def = (await d.api.installPluginFromFile(path, kind, extensions, name)) as Partial<PluginDef> | null;
      d.toast(pluginAddedText(def), 'ok');
      await reloadPlugins();
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  /** Opens an archive file; a ZIP that holds a plug-in first offers to install it. */
  async function openArchiveFile(side: Side, row: Row) {
    if (row.ext.toLowerCase() === 'zip') {
      const info = (await d.api.inspectPluginZip(row.path).catch(() => null)) as { kind?: unknown; name?: unknown } | null;
      const kind = typeof info?.kind === 'string' ? info.kind : null;
      if (kind) {
        const name = typeof info?.name === 'string' && info.name ? info.name : stem(row.name);
        const choice = await confirm(
          t('플러그인 설치', 'Install plugin'),
          t("이 압축은 {kind} 플러그인 '{name}'의 설치 파일로 보입니다. 설치할까요?", "This archive looks like the package of the {kind} plugin '{name}'. Install it?", { kind: kind.toUpperCase(), name }),
          [
            { label: t('설치', 'Install'), primary: true, value: 'install' },
            { label: t('압축 열기', 'Open archive'), value: 'open' },
            { label: t('취소', 'Cancel'), value: 'cancel' },
          ],
        );
        if (choice === 'install') return installPackage(row.path, kind, name);
        if (choice !== 'open') return;
      }
    }
    await d.panels.openArchive(side, row);
  }

  /** A file inside an archive: extracted to a temporary folder and opened. */
  async function openArchiveEntry(side: Side, row: Row) {
    const view = d.panel(side).archive;
    if (!view || row.isDir) return;
    try {
      await d.api.openPath(await extractToTemp(view, row));
    } catch (e) {
      if (!cancelled(e)) d.toast(errorText(e), 'error');
    }
  }

  /** F3 inside an archive: the extracted copy in the viewer, or first offered to `lister` (a lister plug-in). */
  async function view(side: Side, row: Row, lister?: (path: string) => Promise<boolean>) {
    const archiveView = d.panel(side).archive;
    if (!archiveView || row.isDir || row.isUp) return;
    try {
      const path = await extractToTemp(archiveView, row);
      // Saving this copy in a viewer puts it back into the archive.
      rememberArchiveCopy(path, { archive: archiveView.path, entry: row.path, readOnly: !isBuiltin(archiveView.plugin) || undefined });
      if (lister && (await lister(path))) return;
      if (d.showViewer) d.showViewer(side, { ...row, path }, row.path);
      else await d.api.openPath(path);
    } catch (e) {
      if (!cancelled(e)) d.toast(errorText(e), 'error');
    }
  }

  // ---- copy or move out, add or move in ---------------------------------------------------

  function filesUnder(view: ArchiveView, rows: Row[]): ArchiveEntry[] {
    const files = new Set(rows.filter((r) => !r.isDir).map((r) => r.path));
    const folders = rows.filter((r) => r.isDir).map((r) => `${r.path}/`);
    return view.all.filter((e) => !e.isDir && (files.has(e.path) || folders.some((f) => e.path.startsWith(f))));
  }

  async function transferOut(move: boolean) {
    const side = d.active();
    const p = d.panel(side);
    const view = p.archive!;
    const rows = actedOnRows(p, d.rows(side));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    if (move && !isBuiltin(view.plugin)) return d.toast(READ_ONLY_FORMAT(), 'error');
    const target = d.panel(other(side));
    if (!shown(target).receive) {
      return d.toast(t('대상 패널을 일반 폴더로 이동해 주세요.', 'Please switch the target panel to a normal folder.'), 'error');
    }
    const dest = target.cwd;
    const files = filesUnder(view, rows);
    const vars = { count: rows.length, fileCount: files.length, size: formatSize(files.reduce((s, e) => s + e.size, 0)), dest };
    const go = await confirmGo(
      move ? t('압축에서 꺼내 옮기기', 'Move out of archive') : t('압축 풀기', 'Extract'),
      move
        ? t('{count}개 항목 (파일 {fileCount}개, {size})을 다음 위치로 옮깁니다 — 풀어 둔 뒤 압축에서 지웁니다:\n{dest}', 'Move {count} items (files {fileCount}, {size}) to the folder below — extracted, then removed from the archive:\n{dest}', vars)
        : t('{count}개 항목 (파일 {fileCount}개, {size})을 다음 위치로 추출합니다:\n{dest}', 'Extract {count} items (files {fileCount}, {size}) to:\n{dest}', vars),
      move ? t('옮기기', 'Move') : t('추출', 'Extract'),
    );
    if (!go) return;
    await extractRowsTo(side, view, rows, dest, move);
  }

  async function extractRowsTo(side: Side, view: ArchiveView, rows: Row[], dest: string, move: boolean) {
    const targets = rows.map((r) => ({ path: r.path, isDir: r.isDir }));
    const n = rows.length;
    try {
      const report = await extractionJob(t('{n}개 → {dest}', '{n} → {dest}', { n, dest: baseName(dest) || dest }), {
        packer: view.plugin, archivePath: view.path, targets, strip: view.inner, dest, prompt: true,
      });
      if (report === null) return;
      const count = report.files;
      if (move) {
        // Only what was placed whole leaves the archive.
        const placed = placedTargets(view.all, targets, report.skipped);
        if (placed.length > 0) await d.api.zipDelete(view.path, placed);
        await d.panels.rereadArchive(side);
        d.toast(t('{n}개 파일을 압축에서 꺼내 옮겼습니다', 'Moved {n} files out of the archive', { n: count }), 'ok');
      } else {
        d.toast(t('{n}개 파일 추출 완료', 'Extracted {n} files', { n: count }), 'ok');
      }
      if (report.skipped.length > 0) d.toast(skippedEntriesText(report.skipped, true), 'error');
    } catch (e) {
      d.toast(errorText(e), 'error');
    } finally {
      d.panels.refreshPanel(other(side));
    }
  }

  async function addInto(move: boolean) {
    const side = d.active();
    const p = d.panel(side);
    const view = d.panel(other(side)).archive!;
    const rows = actedOnRows(p, d.rows(side));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    if (!isBuiltin(view.plugin)) return d.toast(CANNOT_ADD(), 'error');
    if (!shown(p).receive) return d.toast(CANNOT_ADD(), 'error');
    const vars = { n: rows.length, archive: archiveShownName(view) };
    const go = await confirmGo(
      move ? t('압축에 옮겨 넣기', 'Move into archive') : t('아카이브에 추가', 'Add to archive'),
      move
        ? t('{n}개 항목을 압축에 넣고, 원래 자리의 것은 휴지통으로 보냅니다:\n{archive}', 'Put {n} items into the archive and send the originals to the Recycle Bin:\n{archive}', vars)
        : t('{n}개 항목을 아카이브에 추가합니다:\n{archive}', 'Add {n} items to the archive:\n{archive}', vars),
      move ? t('옮기기', 'Move') : t('추가', 'Add'),
    );
    if (!go) return;
    await addPaths(view, rows.map((r) => r.path), view.inner, move);
  }

  async function addPaths(view: Pick<ArchiveView, 'path'>, sources: string[], inner: string, move: boolean) {
    const jobId = d.newJobId();
    const dest = baseName(view.path);
    d.jobs.start(jobId, 'pack', t('압축에 추가 {n}개 → {dest}', 'Add {n} → {dest}', { n: sources.length, dest }));
    try {
      const report = reportOf(await d.api.zipAdd(view.path, sources, inner, false, jobId));
      d.jobs.finish(jobId, 'done');
      const n = report.files;
      // What was passed over is not in the archive: it stays where it is, and so does the folder holding it.
      const added = sources.filter((s) => !report.skipped.some((k) => k === s || k.startsWith(`${s}/`)));
      if (move && added.length > 0) await d.api.deleteItems(added, false);
      if (report.skipped.length > 0) d.toast(skippedSourcesText(report.skipped), 'error');
      d.toast(move
        ? t('{n}개 파일을 압축에 옮겨 넣었습니다', 'Moved {n} files into the archive', { n })
        : t('아카이브에 {n}개 파일 추가 완료', 'Added {n} files to the archive', { n }), 'ok');
    } catch (e) {
      d.jobs.fail(jobId, e);
      if (isCancellation(e)) d.toast(t('압축에 추가가 취소되었습니다', 'Adding to the archive cancelled'), 'info');
      else d.toast(errorText(e), 'error');
    }
    refreshBoth();
  }

  /** Copy (F5) or move (F6) when either panel shows an archive; false when neither does. */
  function transfer(move: boolean): boolean {
    const side = d.active();
    if (d.panel(side).archive) return void transferOut(move), true;
    if (d.panel(other(side)).archive) return void addInto(move), true;
    return false;
  }

  /**
   * Rows dropped on a panel: into the archive it shows (into the folder under
   * the pointer, else the one shown), or out of an archive onto a folder.
   * False when no archive is involved.
   */
  function drop(target: Side, rows: Row[], source: Side, folder: string | null): boolean {
    const into = d.panel(target).archive;
    const from = d.panel(source).archive;
    // An entry's path names no local file: it is never added as one.
    if (into && from) {
      if (source !== target) d.toast(ARCHIVE_TO_ARCHIVE(), 'error');
      return true;
    }
    if (into && source !== target) {
      // A remote row names no local file: it is fetched by a copy first, never added by its panel path.
      if (shown(d.panel(source)).remote !== undefined) d.toast(REMOTE_FIRST(), 'error');
      else void dropInto(into, rows, folder ?? into.inner);
      return true;
    }
    if (!from || into) return !!into;
    void dropOut(source, from, rows, folder ?? d.panel(target).cwd);
    return true;
  }

  /**
   * Files from another program dropped onto a ZIP file's row, or into the
   * archive a panel shows (the folder under the pointer, else the one shown).
   */
  function dropPaths(target: Side, paths: string[], archiveFile: string | null, folder: string | null): boolean {
    const shown = d.panel(target).archive;
    const view: ArchiveView | null = shown ?? (archiveFile ? { plugin: BUILTIN_ZIP, path: archiveFile, all: [], inner: '' } : null);
    if (!view) return false;
    const rows = paths.map((path) => ({ name: baseName(path), path, isDir: false, size: 0, modified: 0, ext: '', hidden: false, readonly: false }));
    void dropInto(view, rows, shown ? folder ?? view.inner : '');
    return true;
  }

  async function dropInto(view: ArchiveView, rows: Row[], inner: string) {
    if (!isBuiltin(view.plugin)) return d.toast(CANNOT_ADD(), 'error');
    const shown = { ...view, inner };
    const go = await confirmGo(t('아카이브에 추가', 'Add to archive'),
      t('{n}개 항목을 아카이브에 추가합니다:\n{archive}', 'Add {n} items to the archive:\n{archive}', { n: rows.length, archive: archiveShownName(shown) }),
      t('추가', 'Add'));
    if (go) await addPaths(view, rows.map((r) => r.path), inner, false);
  }

  async function dropOut(source: Side, view: ArchiveView, rows: Row[], dest: string) {
    if (!takesFiles(dest)) return d.toast(NORMAL_FOLDERS_ONLY(), 'error');
    const go = await confirmGo(t('압축 풀기', 'Extract'),
      t('{n}개 항목을 다음 위치로 추출합니다:\n{dest}', 'Extract {n} items to:\n{dest}', { n: rows.length, dest }), t('추출', 'Extract'));
    if (!go) return;
    await extractRowsTo(source, view, rows, dest, false);
    d.panels.refreshPanel(source);
  }

  // ---- create and extract whole archives -----------------------------------------------

  async function pack(here: boolean) {
    const side = d.active();
    const p = d.panel(side);
    const from = shown(p);
    if (from.archive) return d.toast(t('아카이브 안에서는 압축할 수 없습니다', 'Cannot create an archive inside an archive'), 'error');
    if (from.remote !== undefined) return d.toast(REMOTE_FIRST(), 'error');
    const rows = actedOnRows(p, d.rows(side));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    const name = rows.length === 1 ? (rows[0].isDir ? rows[0].name : stem(rows[0].name)) : baseName(p.cwd) || 'archive';
    const target = d.panel(other(side));
    const useHere = here || !shown(target).receive;
    const folder = useHere ? p.cwd : target.cwd;
    if (!takesFiles(folder)) return d.toast(t('가상 폴더에는 압축 파일을 만들 수 없습니다', 'Cannot create an archive in a virtual folder'), 'error');
    const typed = await ask({
      title: t('압축 생성 (ZIP)', 'Create archive (ZIP)'),
      message: t('{n}개 항목을 ZIP으로 압축:', 'Archive {n} items as ZIP:', { n: rows.length }),
      value: joinLocal(folder, `${name}.zip`),
      okLabel: t('압축', 'Archive'),
    });
    const path = normaliseTypedPath(typed ?? '');
    if (path === '') return;
    const parent = parentPath(path);
    if (!path.startsWith('/') || parent === null) return d.toast(t('잘못된 경로입니다', 'Invalid path'), 'error');
    let listing: FileEntry[];
    try {
      listing = await d.api.listDir(parent);
    } catch {
      return d.toast(t('대상 폴더가 존재하지 않습니다', 'The target folder does not exist'), 'error');
    }
    const dest = baseName(path);
    if (listing.some((e) => e.path.toLowerCase() === path.toLowerCase() || e.name.toLowerCase() === dest.toLowerCase())) {
      const go = await confirmGo(t('덮어쓰기', 'Overwrite'), t("'{name}' 파일이 이미 있습니다. 덮어쓸까요?", "'{name}' already exists. Overwrite?", { name: dest }),
        t('덮어쓰기', 'Overwrite'), { danger: true, primary: true });
      if (!go) return;
    }
    const jobId = d.newJobId();
    d.jobs.start(jobId, 'pack', t('압축 {n}개 → {dest}', 'Archive {n} → {dest}', { n: rows.length, dest }));
    try {
      const report = reportOf(await d.api.zipCreate(jobId, path, rows.map((r) => r.path)));
      d.jobs.finish(jobId, 'done');
      d.toast(t('{n}개 파일 압축 완료: {dest}', 'Archived {n} files: {dest}', { n: report.files, dest }), 'ok');
      if (report.skipped.length > 0) d.toast(skippedSourcesText(report.skipped), 'error');
    } catch (e) {
      d.jobs.fail(jobId, e);
      if (isCancellation(e)) d.toast(t('압축이 취소되었습니다', 'Archiving cancelled'), 'info');
      else d.toast(errorText(e), 'error');
    }
    refreshBoth();
  }

  async function unpack(here: boolean, given?: Row[]) {
    const side = d.active();
    const p = d.panel(side);
    const from = shown(p);
    if (from.archive) return d.toast(t('이미 압축을 탐색 중입니다 — 항목을 골라 추출하세요', 'Already browsing an archive — select items and extract them'), 'error');
    if (from.remote !== undefined) return d.toast(t('원격 압축은 먼저 로컬로 복사(F5)한 뒤 풀어 주세요', 'Copy the remote archive locally (F5) first, then extract it'), 'error');
    const archives = (given ?? actedOnRows(p, d.rows(side))).filter((r) => isArchiveRow(r, d.panels.plugins()));
    if (archives.length === 0) return d.toast(t('압축 파일을 선택해 주세요', 'Please select an archive file'), 'info');
    const target = d.panel(other(side));
    const base = here || !shown(target).receive ? p.cwd : target.cwd;
    const one = archives.length === 1;
    const typed = await ask({
      title: t('압축 풀기', 'Extract'),
      message: one
        ? t("'{name}'을(를) 풀 위치:", "Extract '{name}' to:", { name: archives[0].name })
        : t('{n}개 압축을 풀 위치 (각각 이름 폴더로):', 'Extract {n} archives to (each into its own folder):', { n: archives.length }),
      value: one ? joinLocal(base, stem(archives[0].name)) : base,
      okLabel: t('풀기', 'Extract'),
    });
    const text = normaliseTypedPath(typed ?? '');
    if (text === '') return;
    if (!takesFiles(text) || !text.startsWith('/')) return d.toast(NORMAL_FOLDERS_ONLY(), 'error');
    let total = 0;
    let clean = true;
    for (const row of archives) {
      const packer = packerFor(row.ext, d.panels.plugins())!;
      const dest = one ? text : joinLocal(text, stem(row.name));
      try {
        const all = isBuiltin(packer) ? await d.api.zipList(row.path) : await d.api.wcxList(packer.path, row.path);
        if (!Array.isArray(all) || all.length === 0) continue;
        const targets = archiveRows(all, '').map((r) => ({ path: r.path, isDir: r.isDir }));
        const report = await extractionJob(t('{name} → {dest}', '{name} → {dest}', { name: row.name, dest }), {
          packer, archivePath: row.path, targets, strip: '', dest, prompt: true,
        });
        if (report === null) {
          clean = false;
          break;
        }
        total += report.files;
        if (report.skipped.length > 0) d.toast(`${row.name}: ${skippedEntriesText(report.skipped, true)}`, 'error');
      } catch (e) {
        clean = false;
        d.toast(`${row.name}: ${errorText(e)}`, 'error');
      }
    }
    if (clean) d.toast(t('{n}개 파일 추출 완료 → {dest}', 'Extracted {n} files → {dest}', { n: total, dest: text }), 'ok');
    refreshBoth();
  }

  const edits = createArchiveEdits(d, { ask, confirm, confirmGo, extractToTemp, cancelled });

  return {
    openArchiveFile: (side: Side, row: Row) => void openArchiveFile(side, row),
    openArchiveEntry: (side: Side, row: Row) => void openArchiveEntry(side, row),
    extractToTemp,
    extractWithPassword,
    transfer,
    drop,
    dropPaths,
    addPaths,
    extractRowsTo,
    pack,
    unpack,
    deleteInside: edits.deleteInside,
    newEntry: edits.newEntry,
    rename: edits.rename,
    renameMany: edits.renameMany,
    edit: edits.edit,
    view,
    installPackage,
  };
}
