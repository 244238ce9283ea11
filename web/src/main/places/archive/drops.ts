// Rows dropped into or out of an archive a panel shows, and files from other
// programs dropped onto a ZIP file's row or into an archive, each after a
// confirmation.
import { t } from '../../../i18n/lang';
import { baseName } from '../../path/pathKinds';
import type { Row, Side } from '../../types';
import { ARCHIVE_TO_ARCHIVE, CANNOT_ADD, NORMAL_FOLDERS_ONLY, archiveShownName } from './common';
import type { ArchiveFlowDeps, ArchiveTools } from './flows';
import { type ArchiveView, BUILTIN_ZIP, isBuiltin } from './place';
import type { ArchiveTransfers } from './transfers';

export function createArchiveDrops(d: ArchiveFlowDeps, tools: ArchiveTools, { addPaths, extractRowsTo }: ArchiveTransfers) {
  const { confirmGo, takesFiles, shown } = tools;
  /** The archive a panel shows, if any. */
  const viewOf = (side: Side) => d.panel(side).archive;

  /**
   * Rows dropped on a panel: into the archive it shows (into the folder under
   * the pointer, else the one shown), or out of an archive onto a folder.
   * False when no archive is involved.
   */
  function drop(target: Side, rows: Row[], source: Side, folder: string | null): boolean {
    const into = viewOf(target);
    const from = viewOf(source);
    // An entry's path names no local file: it is never added as one.
    if (into && from) {
      if (source !== target) d.toast(ARCHIVE_TO_ARCHIVE(), 'error');
      return true;
    }
    if (into && source !== target) {
      // A remote row names no local file: it is fetched by a copy first, never added by its panel path.
      const refused = shown(d.panel(source)).refusal('pack');
      if (refused) d.toast(refused, 'error');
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
    const shown = viewOf(target);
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

  return { drop, dropPaths };
}
