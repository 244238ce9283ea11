// File operations in network folders: uploads into a remote folder, downloads
// out of one, transfers within one remote, remote delete, new remote folder,
// rename, viewing and opening a remote file. Every call goes through the
// folder's own verbs (`places/remoteFolder.ts`); the flows never build a
// remote path or pick a command family themselves.
import type { FileEntry } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { PanelState } from '../../panel/panelState';
import { NETWORK, baseName, displayName, joinLocal, virtualParent } from '../../path/pathKinds';
import type { Places } from '../../places';
import type { RemoteFolder } from '../../places/remoteFolder';
import { errorText } from '../../services/toasts';
import type { ToastType } from '../../services/toasts';
import type { Row, Side } from '../../types';
import { type Jobs, runJob } from '../jobs/jobs';
import { actedOnRows } from '../selection/selection';
import { usableNewName } from './naming';
import {
  type ConflictPolicy, type ConflictRequest, type DialogRequest, type SourceItem, conflictItems, findConflicts,
} from './requests';

export type Verb = 'copy' | 'move';
export const verbText = (v: Verb) => (v === 'copy' ? t('복사', 'Copy') : t('이동', 'Move'));
const other = (s: Side): Side => (s === 0 ? 1 : 0);
const NO_ITEMS = () => t('선택된 항목이 없습니다', 'No items selected');
const PRECHECK_POLICIES: readonly ConflictPolicy[] = ['overwrite', 'skip'];

export interface RemoteFlowApi {
  listDir(path: string): Promise<FileEntry[]>;
  tempDir(): Promise<string>;
  openPath(path: string): Promise<unknown>;
}

export interface RemoteFlowDeps {
  api: RemoteFlowApi;
  places: Places;
  panel(side: Side): PanelState;
  rows(side: Side): Row[];
  toast(message: string, type?: ToastType): void;
  dialog(req: DialogRequest | null): void;
  askConflict(req: Omit<ConflictRequest, 'onResolve'>): Promise<ConflictPolicy | null>;
  withSizes(items: SourceItem[]): Promise<(SourceItem & { size: number; modified: number })[]>;
  jobs: Jobs;
  newJobId(): string;
  refreshPanel(side: Side): void;
  loadFolder(side: Side, path: string, cursor?: string | null): Promise<unknown>;
  navigate?(side: Side, path: string): void;
  /** Shows a row in the viewer; `entry` names the remote row the local copy was fetched from. */
  showViewer?(side: Side, row: Row, entry?: string): void;
  /** Hands a local file to a lister plug-in; false when none took it. */
  tryLister?(path: string): Promise<boolean>;
}

/** A local folder for one fetched file, so two remote files of one name never meet. */
export async function freshTempFolder(tempDir: () => Promise<string>): Promise<string> {
  return joinLocal(await tempDir(), `remote-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`);
}


export type RemoteFlows = ReturnType<typeof createRemoteFlows>;

export function createRemoteFlows(d: RemoteFlowDeps) {
  const refreshBoth = () => {
    d.refreshPanel(0);
    d.refreshPanel(1);
  };
  /** After a change in a remote folder: the other panel may show the same folder. */
  const refreshOther = (side: Side) => d.refreshPanel(other(side));
  const jobDeps = { jobs: d.jobs, newJobId: d.newJobId, toast: d.toast, refreshBoth };
  /** The remote folder a path addresses: undefined outside the network, null at its top. */
  const remoteAt = (path: string): RemoteFolder | null | undefined => d.places.folderAt(path).remote;
  /** "" for a typed text that is not an absolute folder taking local files. */
  function localFolder(text: string): string {
    const p = text.trim();
    return d.places.folderAt(p).receive && p.startsWith('/') ? p.replace(/(.)\/+$/, '$1') : '';
  }

  /**
   * The remote pre-check: items whose names the destination holds may be
   * overwritten or left out. Answers the items to send, or null when the user
   * cancelled or nothing is left.
   */
  async function precheck(verb: Verb, items: SourceItem[], present: FileEntry[]): Promise<SourceItem[] | null> {
    const clashing = findConflicts(items, present);
    if (clashing.length === 0) return items;
    const policy = await d.askConflict({
      title: verbText(verb), totalCount: items.length, items: conflictItems(await d.withSizes(clashing), present), policies: PRECHECK_POLICIES,
    });
    if (policy === null) return null;
    const going = policy === 'skip' ? items.filter((i) => !clashing.includes(i)) : items;
    if (going.length > 0) return going;
    d.toast(t('모두 건너뜀 — 전송할 항목이 없습니다', 'All skipped — nothing to transfer'), 'info');
    return null;
  }

  const remoteRows = async (folder: RemoteFolder): Promise<FileEntry[]> =>
    (await folder.list().catch(() => [])).map((e) => ({ ...e, path: `${folder.path}\\${e.name}`, ext: '' }));

  // ---- into a remote -----------------------------------------------------------------------

  /** Copies or moves local items into a remote folder (null: the network's top, refused). */
  async function upload(verb: Verb, items: SourceItem[], folder: RemoteFolder | null) {
    if (!folder) return d.toast(t('WFX 플러그인 폴더 안으로만 복사할 수 있습니다', 'You can only copy into a WFX plugin folder'), 'error');
    if (items.some((i) => !d.places.onDisk(i.path))) return d.toast(t('가상 항목은 업로드할 수 없습니다', 'Virtual items cannot be uploaded'), 'error');
    const going = await precheck(verb, items, await remoteRows(folder));
    if (!going) return;
    const v = verbText(verb);
    const label = t('{verb} {n}개 → 🌐 {dest}', '{verb} {n} → 🌐 {dest}', { verb: v, n: going.length, dest: folder.name });
    await runJob(jobDeps, verb, v, label, (jobId) => folder.upload(jobId, going.map((i) => i.path), verb === 'move'));
  }

  // ---- out of a remote ---------------------------------------------------------------------

  function withinRemote(verb: Verb, from: RemoteFolder, to: RemoteFolder, rows: Row[]) {
    const v = verbText(verb);
    const run = async () => {
      try {
        for (const row of rows) await from.moveInto(row, to, verb === 'move');
        d.toast(t('{n}개 {verb} 완료', '{verb} {n} done', { n: rows.length, verb: v }), 'ok');
      } catch (e) {
        d.toast(errorText(e), 'error');
      }
      refreshBoth();
    };
    d.dialog({
      kind: 'confirm',
      title: v,
      message: t('{n}개 항목을 플러그인 안에서 {verb}:\n→ {dest}', '{verb} {n} items within the plugin:\n→ {dest}', { n: rows.length, verb: v, dest: displayName(to.path) }),
      buttons: [
        { label: v, primary: true, action: () => void run() },
        { label: t('취소', 'Cancel'), action: () => {} },
      ],
    });
  }

  /** Rows of a remote folder (a drop onto a local panel) into a typed local folder. */
  function fromRemote(items: readonly SourceItem[]): boolean {
    return items.length > 0 && remoteAt(items[0].path) !== undefined;
  }

  async function downloadItems(verb: Verb, items: SourceItem[], typed: string) {
    const from = remoteAt(virtualParent(items[0].path));
    if (!from || items.some((i) => virtualParent(i.path) !== virtualParent(items[0].path))) {
      return d.toast(t('네트워크 루트에서는 전송할 수 없습니다 — 플러그인 폴더로 들어가 주세요', 'Cannot transfer from the network root — enter a plugin folder first'), 'error');
    }
    await download(verb, from, items, typed);
  }

  async function download(verb: Verb, from: RemoteFolder, rows: SourceItem[], typed: string) {
    const dest = localFolder(typed);
    if (dest === '') return d.toast(t('일반 폴더 경로를 입력해 주세요', 'Enter a normal folder path'), 'error');
    const present = await d.api.listDir(dest).catch(() => []);
    const going = await precheck(verb, rows, present);
    if (!going) return;
    const v = verbText(verb);
    const label = t('{verb} {n}개 → {dest}', '{verb} {n} → {dest}', { verb: v, n: going.length, dest: baseName(dest) || dest });
    await runJob(jobDeps, verb, v, label, (jobId) => from.download(jobId, going, dest, verb === 'move'));
  }

  /** F5/F6 in a network folder (`from`, null at its top): within the remote, or down to a local folder. */
  function transferOut(verb: Verb, side: Side, rows: Row[], from: RemoteFolder | null) {
    if (!from) {
      return d.toast(t('네트워크 루트에서는 전송할 수 없습니다 — 플러그인 폴더로 들어가 주세요', 'Cannot transfer from the network root — enter a plugin folder first'), 'error');
    }
    const there = d.panel(other(side));
    const dest = d.places.shown(there);
    if (dest.remote !== undefined) {
      const to = dest.remote;
      if (!to || !to.sameRemote(from)) {
        return d.toast(t('서로 다른 WFX 플러그인 간 전송은 지원되지 않습니다', 'Transfers between different WFX plugins are not supported'), 'error');
      }
      return withinRemote(verb, from, to, rows);
    }
    if (!dest.receive) {
      return d.toast(t('대상 패널을 일반 폴더로 이동해 주세요', 'Switch the target panel to a normal folder'), 'error');
    }
    const title = verb === 'copy' ? t('다운로드', 'Download') : t('이동 (다운로드 후 원본 삭제)', 'Move (download, then delete source)');
    d.dialog({
      kind: 'input',
      title,
      message: t('{n}개 항목을 다음 위치로:', '{n} items to:', { n: rows.length }),
      value: there.cwd,
      okLabel: verbText(verb),
      onOk: (text) => void download(verb, from, rows, text),
    });
  }

  // ---- delete, new folder, rename ----------------------------------------------------------------

  function deleteIn(side: Side, folder: RemoteFolder | null) {
    if (!folder) return d.toast(t('네트워크 루트에서는 삭제할 수 없습니다', 'Cannot delete at the network root'), 'error');
    const rows = actedOnRows(d.panel(side), d.rows(side));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    const n = rows.length;
    const names = rows.slice(0, 5).map((r) => r.name).join(', ') + (n > 5 ? ' …' : '');
    const run = async () => {
      try {
        const removed = await folder.remove(rows);
        d.toast(t('{n}개 항목 삭제 완료', 'Deleted {n} items', { n: removed }), 'ok');
      } catch (e) {
        d.toast(errorText(e), 'error');
      }
      refreshBoth();
    };
    d.dialog({
      kind: 'confirm',
      title: t('원격 삭제', 'Delete on remote'),
      message: t(
        '{n}개 항목을 원격에서 삭제합니다 (휴지통 없음 — 복구 불가):\n{names}',
        'Delete {n} items on the remote side (no Recycle Bin — cannot be undone):\n{names}', { n, names },
      ),
      buttons: [
        { label: t('삭제', 'Delete'), danger: true, action: () => void run() },
        { label: t('취소', 'Cancel'), action: () => {} },
      ],
    });
  }

  /** A new name inside a remote folder: one step, no separator of either kind. */
  const usableRemoteName = (name: string) => usableNewName(name) && !/[\\/]/.test(name);
  const refuseName = (name: string) =>
    d.toast(t("'{names}'은(는) 이름으로 쓸 수 없습니다", "'{names}' cannot be used as a name", { names: name }), 'error');

  function newFolderIn(side: Side, suggested: string, folder: RemoteFolder | null) {
    const cwd = d.panel(side).cwd;
    if (!folder) return d.toast(t('네트워크 루트에는 만들 수 없습니다', 'Cannot create at the network root'), 'error');
    d.dialog({
      kind: 'input',
      title: t('새 원격 폴더', 'New remote folder'),
      value: suggested,
      onOk: (text) => {
        const name = text.trim();
        if (name === '') return;
        if (!usableRemoteName(name)) return refuseName(name);
        void folder.mkdir(name).then(
          () => (refreshOther(side), d.loadFolder(side, cwd, name)),
          (e) => d.toast(errorText(e), 'error'),
        );
      },
    });
  }

  async function rename(side: Side, row: Row, newName: string, folder: RemoteFolder | null) {
    const cwd = d.panel(side).cwd;
    if (!folder) return;
    if (!usableRemoteName(newName)) return refuseName(newName);
    try {
      await folder.rename(row, newName, false);
      refreshOther(side);
      await d.loadFolder(side, cwd, newName);
    } catch (e) {
      d.toast(errorText(e), 'error');
      refreshBoth();
    }
  }

  // ---- viewing and opening -------------------------------------------------------------------------

  /** One file of a remote folder copied into a temporary folder of its own; answers the local path. */
  async function fetchToTemp(cwd: string, row: Pick<Row, 'name' | 'isDir'>): Promise<string> {
    const folder = remoteAt(cwd);
    if (!folder) throw t('WFX 플러그인을 찾을 수 없습니다: {name}', 'WFX plugin not found: {name}', { name: cwd });
    return folder.fetch(row, await freshTempFolder(d.api.tempDir));
  }

  /**
   * F3 on a remote file: fetched, then shown like a local one (a lister
   * plug-in first unless `builtin`); the viewer's previous and next fetch
   * their rows the same way.
   */
  async function view(side: Side, row: Row, builtin = true) {
    try {
      const path = await fetchToTemp(d.panel(side).cwd, row);
      if (!builtin && (await d.tryLister?.(path))) return;
      if (d.showViewer) d.showViewer(side, { ...row, path }, row.path);
      else await d.api.openPath(path);
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  /** Enter on a remote file: the remote may open it itself, follow a link, or leave it to us. */
  async function open(side: Side, row: Row) {
    const cwd = d.panel(side).cwd;
    const folder = remoteAt(cwd);
    if (!folder) return;
    try {
      const answer = await folder.execute(row, 'open');
      const target = typeof answer.target === 'string' ? answer.target.replace(/\//g, '\\').replace(/\\+$/, '') : '';
      if (answer.kind === 'yourself') return void (await d.api.openPath(await fetchToTemp(cwd, row)));
      if (answer.kind === 'symlink' && target !== '') {
        const to = target.startsWith('\\') ? `${NETWORK}\\${folder.name}${target}` : `${cwd}\\${target}`;
        return d.navigate?.(side, to);
      }
      if (answer.kind === 'ok') return d.refreshPanel(side);
      d.toast(t('플러그인이 항목을 열지 못했습니다', 'The plugin could not open this item'), 'error');
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  return { upload, fromRemote, downloadItems, transferOut, deleteIn, newFolderIn, rename, fetchToTemp, view, open, remoteAt };
}
