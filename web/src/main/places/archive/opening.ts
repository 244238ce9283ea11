// Opening archives: a ZIP that holds a plug-in package first offers to
// install it; a file inside an archive is extracted to a temporary folder and
// opened or viewed.
import { rememberArchiveCopy } from '../../../api/archiveCopies';
import type { PluginDef } from '../../../api/records';
import { t } from '../../../i18n/lang';
import { errorText } from '../../services/toasts';
import type { Row, Side } from '../../types';
import { pluginAddedText, splitExtensions, stem } from './common';
import type { ArchiveFlowDeps, ArchiveTools } from './flows';
import { type ArchiveView, isBuiltin } from './place';

export function createArchiveOpening(d: ArchiveFlowDeps, tools: ArchiveTools) {
  const { confirm, ask, extractToTemp, cancelled } = tools;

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

  /** A file inside the archive `view`: extracted to a temporary folder and opened. */
  async function openArchiveEntry(row: Row, view: ArchiveView) {
    if (row.isDir) return;
    try {
      await d.api.openPath(await extractToTemp(view, row));
    } catch (e) {
      if (!cancelled(e)) d.toast(errorText(e), 'error');
    }
  }

  /** F3 inside an archive: the extracted copy in the viewer, or first offered to `lister` (a lister plug-in). */
  async function view(side: Side, row: Row, archiveView: ArchiveView, lister?: (path: string) => Promise<boolean>) {
    if (row.isDir || row.isUp) return;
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

  return { installPackage, openArchiveFile, openArchiveEntry, view };
}
