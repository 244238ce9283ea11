// The verbs of folders whose rows are local files, with their dialogs:
// delete (to the Trash or for good), new folders and files, rename, view and
// edit. Copying in is `transfer.ts`; each verb the place's folder lacks
// (a virtual folder takes nothing in) is left out and refused in its words.
import { t } from '../../../i18n/lang';
import type { FlowDeps } from '../../ops/flows/fileOps';
import type { FlowKit } from '../../ops/flows/flowKit';
import { createNaming, namesLine, splitNames, unusableText, usableNewName } from '../../ops/flows/naming';
import { actedOnRows } from '../../ops/selection/selection';
import { joinLocal } from '../../path/pathKinds';
import { errorText } from '../../services/toasts';
import type { Row, Side } from '../../types';
import type { Folder } from '../folder';
import { type ShownFolder, shownFolder } from '../verbs';
import { createLocalTransfer } from './transfer';

export type LocalVerbDeps = Pick<FlowDeps,
  'api' | 'places' | 'panel' | 'rows' | 'settings' | 'toast' | 'dialog' | 'jobs' | 'record' | 'refreshPanel' | 'heldListing' | 'loadFolder'
  | 'newJobId' | 'canvasRenamed' | 'showViewer'>;

const NO_ITEMS = () => t('선택된 항목이 없습니다', 'No items selected');

export function createLocalVerbs(d: LocalVerbDeps, kit: FlowKit): (folder: Folder) => ShownFolder {
  const { takeIn } = createLocalTransfer(d, kit);
  const naming = createNaming({ api: d.api, toast: d.toast, dialog: d.dialog, record: d.record });
  const { remove } = createRemoval(d, kit);
  const { makeFolder, makeFile } = createMaking(d, naming);

  const renameTo = (side: Side, row: Row, newName: string) =>
    naming.rename(row, newName, false, async (to) => {
      d.canvasRenamed?.(row.path, to);
      await d.loadFolder(side, d.panel(side).cwd, newName);
    }, () => d.refreshPanel(side));

  async function view(side: Side, row: Row, builtin: boolean) {
    if (!builtin && (await kit.tryLister(row.path))) return;
    if (d.showViewer) return d.showViewer(side, row);
    try {
      await d.api.openPath(row.path);
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  async function edit(_side: Side, row: Row) {
    const editor = d.settings().editorPath.trim();
    try {
      await d.api.editFile(row.path, editor === '' ? null : editor);
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
  }

  return (folder) => shownFolder(folder, {
    takeIn: folder.receive && takeIn,
    remove: folder.remove && ((side, permanent) => remove(side, folder.remove!, permanent)),
    makeFolder: folder.make && ((side, suggested) => makeFolder(side, suggested)),
    makeFile: folder.make && ((side) => makeFile(side, folder)),
    rename: folder.renames ? renameTo : undefined,
    view,
    edit,
  });
}

type Remove = NonNullable<Folder['remove']>;

function createRemoval(d: LocalVerbDeps, kit: FlowKit) {
  function confirmRemoval(rows: Row[], permanent: boolean, run: () => void) {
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
        { label: title, danger: true, primary: !permanent, action: run },
        { label: t('취소', 'Cancel'), action: () => {} },
      ],
    });
  }

  function remove(side: Side, removeRows: Remove, permanent: boolean) {
    const rows = actedOnRows(d.panel(side), d.rows(side));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    const paths = rows.map((r) => r.path);
    const run = async () => {
      try {
        const n = await removeRows(paths, permanent);
        if (!permanent) d.record({ kind: 'delete', paths, label: t('삭제 {n}개', 'Delete {n}', { n: paths.length }) });
        d.toast(t('{n}개 항목 삭제 완료', 'Deleted {n} items', { n }), 'ok');
      } catch (e) {
        kit.failure(e, { op: 'delete', sources: paths }, () => d.refreshPanel(side));
      }
      d.refreshPanel(side);
    };
    if (!permanent && !d.settings().confirmDelete) return void run();
    confirmRemoval(rows, permanent, () => void run());
  }

  return { remove };
}

function createMaking(d: LocalVerbDeps, naming: ReturnType<typeof createNaming>) {
  async function createFolders(side: Side, cwd: string, typed: string[]) {
    const { created, failed } = await naming.createFolders(cwd, typed, () => void d.loadFolder(side, cwd));
    if (created.length > 0 || failed.length > 0) await d.loadFolder(side, cwd, created[0] ?? null);
  }

  function makeFolder(side: Side, suggested: string) {
    const cwd = d.panel(side).cwd;
    d.dialog({
      kind: 'input',
      title: t('새 폴더 (| 로 여러 개)', 'New folder (| for multiple)'),
      value: suggested,
      onOk: (text) => {
        const names = splitNames(text);
        if (names.length > 0) void createFolders(side, cwd, names);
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

  function makeFile(side: Side, here: Folder) {
    d.dialog({
      kind: 'input',
      title: t('새 파일', 'New file'),
      value: t('새 파일.txt', 'New file.txt'),
      onOk: (text) => {
        const name = text.trim();
        if (name === '') return;
        if (!usableNewName(name)) return d.toast(unusableText([name]), 'error');
        void createAndEdit(side, here, name);
      },
    });
  }

  return { makeFolder, makeFile };
}
