// Editing inside a ZIP archive: deleting, new entries, renaming one or many,
// and putting a file edited in an outside editor back in. Other packers'
// archives are read-only inside.
import type { ArchiveView } from './place';
import { READ_ONLY_FORMAT, entryFolder, isBuiltin } from './place';
import { t } from '../../../i18n/lang';
import { errorText } from '../../services/toasts';
import type { Row, Side } from '../../types';
import { actedOnRows } from '../../ops/selection/selection';
import type { ArchiveFlowDeps } from './flows';
import { namesLine } from '../../ops/flows/naming';
import type { DialogRequest } from '../../ops/flows/requests';

export const NO_ITEMS = () => t('선택된 항목이 없습니다', 'No items selected');
const BAD_NAME = () => t('이름에 / 나 \\ 는 쓸 수 없습니다', 'Names cannot contain / or \\');

type Button = { label: string; primary?: boolean; danger?: boolean; value: string };

/** What the edits share with the other archive flows. */
export interface ArchiveEditTools {
  ask(req: Omit<Extract<DialogRequest, { kind: 'input' }>, 'kind' | 'onOk' | 'onCancel'>): Promise<string | null>;
  confirm(title: string, message: string, buttons: Button[]): Promise<string | null>;
  confirmGo(title: string, message: string, label: string, look?: { primary?: boolean; danger?: boolean }): Promise<boolean>;
  extractToTemp(view: ArchiveView, row: Row): Promise<string>;
  /** The user gave up (a cancelled job or password). */
  cancelled(e: unknown): boolean;
}

export function createArchiveEdits(d: ArchiveFlowDeps, { ask, confirm, confirmGo, extractToTemp, cancelled }: ArchiveEditTools) {
  /** The panel's archive when it may be edited; otherwise says why and answers null. */
  function editable(side: Side, refusal = READ_ONLY_FORMAT): ArchiveView | null {
    const view = d.panel(side).archive;
    if (!view) return null;
    if (!isBuiltin(view.plugin)) {
      d.toast(refusal(), 'error');
      return null;
    }
    return view;
  }

  async function deleteInside() {
    const side = d.active();
    const view = editable(side, () => t('이 형식은 아카이브 내 삭제를 지원하지 않습니다', 'This format does not support deleting inside an archive'));
    if (!view) return;
    const rows = actedOnRows(d.panel(side), d.rows(side));
    if (rows.length === 0) return d.toast(NO_ITEMS(), 'info');
    const n = rows.length;
    const go = await confirmGo(
      t('아카이브에서 삭제', 'Delete from archive'),
      t('{n}개 항목을 아카이브에서 삭제합니다 (복구 불가):\n{names}', 'Delete {n} items from the archive (cannot be undone):\n{names}', { n, names: namesLine(rows.map((r) => r.name)) }),
      t('삭제', 'Delete'), { danger: true },
    );
    if (!go) return;
    try {
      await d.api.zipDelete(view.path, rows.map((r) => ({ path: r.path, isDir: r.isDir })));
      d.toast(t('아카이브에서 {n}개 항목 삭제 완료', 'Deleted {n} items from the archive', { n }), 'ok');
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
    await d.panels.rereadArchive(side);
  }

  const innerPath = (view: ArchiveView, name: string) => (view.inner === '' ? name : `${view.inner}/${name}`);

  async function newEntry(isDir: boolean) {
    const side = d.active();
    const view = editable(side);
    if (!view) return;
    const typed = await ask({
      title: isDir ? t('새 폴더 (압축 안)', 'New folder (in archive)') : t('새 파일 (압축 안)', 'New file (in archive)'),
      value: isDir ? t('새 폴더', 'New folder') : t('새 파일.txt', 'New file.txt'),
    });
    const name = (typed ?? '').trim();
    if (name === '') return;
    if (/[/\\]/.test(name)) return d.toast(BAD_NAME(), 'error');
    try {
      await d.api.zipNewEntry(view.path, innerPath(view, name), isDir);
    } catch (e) {
      return d.toast(errorText(e), 'error');
    }
    await d.panels.rereadArchive(side, name);
  }

  async function rename(side: Side, row: Row, text: string) {
    const view = editable(side);
    const name = text.trim();
    if (!view || name === '' || name === row.name) return;
    if (/[/\\]/.test(name)) return d.toast(BAD_NAME(), 'error');
    const folder = entryFolder(row.path);
    const to = folder === '' ? name : `${folder}/${name}`;
    try {
      await d.api.zipRename(view.path, [{ from: row.path, to, isDir: row.isDir }]);
    } catch (e) {
      return d.toast(errorText(e), 'error');
    }
    await d.panels.rereadArchive(side, name);
  }

  /** Renames many entries at once (batch rename): each entry's path, whether it is a folder, and its new name. */
  async function renameMany(side: Side, pairs: { path: string; isDir: boolean; name: string }[]) {
    const view = editable(side);
    if (!view) return;
    const renames = pairs.map(({ path, isDir, name }) => {
      const folder = entryFolder(path);
      return { from: path, to: folder === '' ? name : `${folder}/${name}`, isDir };
    });
    try {
      await d.api.zipRename(view.path, renames);
      d.toast(t('{n}개 이름 변경 완료', 'Renamed {n} items', { n: renames.length }), 'ok');
    } catch (e) {
      d.toast(errorText(e), 'error');
    }
    await d.panels.rereadArchive(side);
  }

  async function edit(side: Side, row: Row) {
    const view = editable(side);
    if (!view || row.isDir || row.isUp) return;
    let temp: string;
    try {
      temp = await extractToTemp(view, row);
      const editor = d.settings().editorPath.trim();
      await d.api.editFile(temp, editor === '' ? null : editor);
    } catch (e) {
      if (!cancelled(e)) d.toast(errorText(e), 'error');
      return;
    }
    const name = row.name;
    const choice = await confirm(
      t('압축 안 파일 편집', 'Editing a file in the archive'),
      t("'{name}'을(를) 편집기로 열었습니다.\n저장을 마친 뒤 '압축에 반영'을 누르면 압축 안의 파일이 바뀝니다.", "'{name}' is open in the editor.\nSave it there, then press 'Update archive' to put it back into the archive.", { name }),
      [
        { label: t('압축에 반영', 'Update archive'), primary: true, value: 'update' },
        { label: t('반영 안 함', 'Discard'), value: 'discard' },
      ],
    );
    if (choice !== 'update') return;
    try {
      await d.api.zipAdd(view.path, [temp], entryFolder(row.path), true);
      d.toast(t("'{name}'을(를) 압축에 반영했습니다", "Updated '{name}' in the archive", { name }), 'ok');
    } catch (e) {
      return d.toast(errorText(e), 'error');
    }
    await d.panels.rereadArchive(side, name);
  }

  return { deleteInside, newEntry, rename, renameMany, edit };
}
