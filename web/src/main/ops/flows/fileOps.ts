// File operations of the active panel: copy and move, delete, new folder and
// file, rename, view and edit. Each asks the folder a panel shows (or a typed
// path names) for its verb and calls it, or shows why the folder refuses it;
// the folder's family (`places/local`, `places/archive`, `places/remote`)
// brings the dialogs, jobs and commands.
import type { api } from '../../../api/api';
import type { FileEntry, FileOpResult } from '../../../api/records';
import { t } from '../../../i18n/lang';
import type { Settings } from '../../../settings/settings';
import type { PanelState } from '../../panel/panelState';
import type { ToastAction, ToastType } from '../../services/toasts';
import type { Row, Side } from '../../types';
import type { UndoAction } from '../jobs/activity';
import type { Jobs } from '../jobs/jobs';
import { actedOnRows } from '../selection/selection';
import type { ConflictRequest, DialogRequest, SourceItem } from './requests';
import type { Families, Places, ShownFolder, Transfer, Verb } from '../../places';
import { type ArchiveFlows, createArchiveVerbs } from '../../places/archive';
import { createLocalVerbs } from '../../places/local';
import { createRemoteFlows, createRemoteVerbs } from '../../places/remote';
import { transferText } from '../../places/verbs';
import { createFlowKit } from './flowKit';

export type FlowApi = Pick<
  typeof api,
  'listDir' | 'fileInfo' | 'copyItems' | 'moveItems' | 'deleteItems' | 'createDir' | 'createFile'
  | 'renameItem' | 'editFile' | 'openPath' | 'elevatedOp' | 'wlxView' | 'tempDir'
>;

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

export { namesLine, usableNewName } from './naming';
export { absoluteDestination } from '../../places/local/transfer';

export type Flows = ReturnType<typeof createFlows>;

export function createFlows(d: FlowDeps) {
  const kit = createFlowKit(d);
  const remote = createRemoteFlows({ ...d, askConflict: kit.askConflict, withSizes: kit.withSizes, tryLister: kit.tryLister });
  const families: Families<ShownFolder> = {
    local: createLocalVerbs(d, kit),
    archive: createArchiveVerbs(d.archives, kit.tryLister),
    remote: createRemoteVerbs(remote),
  };
  /** The folder a panel shows, with its verbs. */
  const shown = (side: Side) => d.places.shown(d.panel(side)).bind(families);
  /** The folder a typed path names, with its verbs. */
  const at = (path: string) => d.places.folderAt(path).bind(families);
  const refuse = (folder: ShownFolder, verb: Verb) => kit.refuse(folder.refusal(verb));
  /** The row under the panel's cursor, unless it is the row that leads up. */
  const cursorRow = (side: Side): Row | null => {
    const cur = d.rows(side)[d.panel(side).cursor];
    return cur && !cur.isUp ? cur : null;
  };

  /**
   * Copies or moves items into the folder a typed path names; also what pastes
   * and drops use. Items of a folder that sends them itself (a remote) go down
   * by its own verb when the destination's rows are local files.
   */
  async function copyOrMoveTo(verb: Transfer, items: SourceItem[], typed: string) {
    const trimmed = typed.trim();
    const to = at(trimmed);
    const from = items.length > 0 ? at(items[0].path) : null;
    if (from?.sendItems && to.data.localRows) return from.sendItems(verb, items, trimmed);
    if (!to.takeIn) return refuse(to, 'takeIn');
    await to.takeIn(verb, items, trimmed);
  }

  /** F5/F6: the acted-on rows to the other panel's folder. */
  function copyOrMoveToOther(verb: Transfer) {
    const side = d.active();
    const items = actedOnRows(d.panel(side), d.rows(side));
    if (items.length === 0) return d.toast(NO_ITEMS(), 'info');
    const out = shown(side);
    if (out.sendTo) return out.sendTo(verb, side, items);
    const into = shown(other(side));
    if (!into.addressed) return into.takeIn ? void into.takeIn(verb, items, into.data.path, side) : refuse(into, 'takeIn');
    const v = transferText(verb);
    d.dialog({
      kind: 'input',
      title: v,
      message: t('{n}개 항목을 다음 위치로 {verb}:', '{verb} {n} items to:', { n: items.length, verb: v }),
      value: d.panel(other(side)).cwd,
      okLabel: v,
      onOk: (text) => void copyOrMoveTo(verb, items, text),
    });
  }

  function deleteSelected(permanent: boolean) {
    const side = d.active();
    const here = shown(side);
    if (!here.remove) return refuse(here, 'remove');
    here.remove(side, permanent);
  }

  function newFolder() {
    const side = d.active();
    const here = shown(side);
    if (!here.makeFolder) return refuse(here, 'makeFolder');
    here.makeFolder(side, cursorRow(side)?.name ?? t('새 폴더', 'New folder'));
  }

  function newFile() {
    const side = d.active();
    const here = shown(side);
    if (!here.makeFile) return refuse(here, 'makeFile');
    here.makeFile(side);
  }

  function startRename(side: Side = d.active()) {
    const here = shown(side);
    if (!here.rename) return refuse(here, 'rename');
    const cur = cursorRow(side);
    if (cur) d.setRenaming({ side, name: cur.name });
  }

  /** Ends inline renaming with the typed text; blank or unchanged text does nothing. */
  async function commitRename(side: Side, row: Row, text: string) {
    d.setRenaming(null);
    const newName = text.trim();
    if (newName === '' || newName === row.name) return;
    await shown(side).rename?.(side, row, newName);
  }

  /** The file under the cursor of the active panel, with the panel's folder. */
  function cursorFile(): { side: Side; here: ShownFolder; file: Row } | null {
    const side = d.active();
    const file = cursorRow(side);
    return file && !file.isDir ? { side, here: shown(side), file } : null;
  }

  async function view(builtin: boolean) {
    if (d.viewCanvas?.(d.active())) return;
    const target = cursorFile();
    await target?.here.view?.(target.side, target.file, builtin);
  }

  async function edit() {
    const target = cursorFile();
    if (!target) return;
    if (!target.here.edit) return refuse(target.here, 'edit');
    await target.here.edit(target.side, target.file);
  }

  /** F3 on a row whose path names no local file (an archive's entry, a remote file): shown from a local copy; false elsewhere. */
  function viewCopy(side: Side, row: Row): boolean {
    const here = shown(side);
    if (here.data.localRows || !here.view) return false;
    void here.view(side, row, true);
    return true;
  }

  /** A local file holding the bytes of a row of the active panel: the row's own path, or a copy where the path names none. */
  const localFile = (row: Row): Promise<string> => shown(d.active()).localCopy?.(row) ?? Promise.resolve(row.path);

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
    viewCopy,
    localFile,
    remote,
  };
}
