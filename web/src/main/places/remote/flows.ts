// File operations in network folders: uploads into a remote folder, downloads
// out of one, transfers within one remote, remote delete, new remote folder,
// rename, viewing and opening a remote file. Every call goes through the
// folder's own verbs (`folder.ts`); the flows never build a
// remote path or pick a command family themselves.
import type { api } from '../../../api/api';
import type { FileEntry } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { PanelState } from '../../panel/panelState';
import { NETWORK, joinLocal } from '../../path/pathKinds';
import type { Places } from '..';
import type { RemoteFolder } from './folder';
import { errorText } from '../../services/toasts';
import type { ToastType } from '../../services/toasts';
import type { Row, Side } from '../../types';
import type { Jobs } from '../../ops/jobs/jobs';
import { actedOnRows } from '../../ops/selection/selection';
import { namesLine, usableNewName } from '../../ops/flows/naming';
import type { ConflictPolicy, ConflictRequest, DialogRequest, SourceItem } from '../../ops/flows/requests';
import { type Transfer, transferText } from '../verbs';
import { createRemoteTransfers } from './transfers';

export type Verb = Transfer;
export const verbText = transferText;
const other = (s: Side): Side => (s === 0 ? 1 : 0);
const NO_ITEMS = () => t('선택된 항목이 없습니다', 'No items selected');
/** Where nothing is made or removed: the network's top lists the remotes themselves. */
export const NO_DELETING_AT_TOP = () => t('네트워크 루트에서는 삭제할 수 없습니다', 'Cannot delete at the network root');
export const NO_MAKING_AT_TOP = () => t('네트워크 루트에는 만들 수 없습니다', 'Cannot create at the network root');

export type RemoteFlowApi = Pick<typeof api, 'listDir' | 'tempDir' | 'openPath'>;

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


/** What the remote flows share: refreshing the panels, the job frame and the folders typed paths name. */
function createRemoteTools(d: RemoteFlowDeps) {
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

  return { refreshBoth, refreshOther, jobDeps, remoteAt, localFolder };
}

export type RemoteTools = ReturnType<typeof createRemoteTools>;

export type RemoteFlows = ReturnType<typeof createRemoteFlows>;

export function createRemoteFlows(d: RemoteFlowDeps) {
  const tools = createRemoteTools(d);
  const { refreshBoth, refreshOther, remoteAt } = tools;

  // ---- delete, new folder, rename ----------------------------------------------------------------

  function deleteIn(side: Side, folder: RemoteFolder | null) {
    if (!folder) return d.toast(NO_DELETING_AT_TOP(), 'error');
    const rows = actedOnRows(d.panel(side), d.rows(side));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    const n = rows.length;
    const names = namesLine(rows.map((r) => r.name));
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
    if (!folder) return d.toast(NO_MAKING_AT_TOP(), 'error');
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

  return { ...createRemoteTransfers(d, tools), deleteIn, newFolderIn, rename, fetchToTemp, view, open, remoteAt };
}
