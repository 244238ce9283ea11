// Copying and moving out of an archive (extraction to the other panel) and
// into a ZIP archive (adding from the other panel), each after a
// confirmation; a move removes only what was placed whole. Drops are
// `drops.ts`.
import { formatSize } from '../../../api/format';
import type { ArchiveEntry } from '../../../api/records';
import { t } from '../../../i18n/lang';
import { baseName } from '../../path/pathKinds';
import { isCancellation } from '../../ops/jobs/jobs';
import { errorText } from '../../services/toasts';
import type { Row, Side } from '../../types';
import { CANNOT_ADD, archiveShownName, other } from './common';
import type { ArchiveFlowDeps, ArchiveTools } from './flows';
import { type ArchiveView, READ_ONLY_FORMAT, isBuiltin } from './place';
import { placedTargets, reportOf, skippedEntriesText, skippedSourcesText } from './results';

export type ArchiveTransfers = ReturnType<typeof createArchiveTransfers>;

export function createArchiveTransfers(d: ArchiveFlowDeps, tools: ArchiveTools) {
  const { confirmGo, shown, extractionJob, refreshBoth } = tools;

  function filesUnder(view: ArchiveView, rows: Row[]): ArchiveEntry[] {
    const files = new Set(rows.filter((r) => !r.isDir).map((r) => r.path));
    const folders = rows.filter((r) => r.isDir).map((r) => `${r.path}/`);
    return view.all.filter((e) => !e.isDir && (files.has(e.path) || folders.some((f) => e.path.startsWith(f))));
  }

  /** F5/F6 in an archive: `rows` of `view` extracted to the other panel's folder (a move removes them after). */
  async function transferOut(move: boolean, side: Side, rows: Row[], view: ArchiveView) {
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

  /** F5/F6 from the panel `side` into the archive `view` the other panel shows. */
  async function addInto(move: boolean, side: Side, rows: readonly { path: string }[], view: ArchiveView) {
    if (!isBuiltin(view.plugin)) return d.toast(CANNOT_ADD(), 'error');
    if (!shown(d.panel(side)).receive) return d.toast(CANNOT_ADD(), 'error');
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

  return { transferOut, addInto, extractRowsTo, addPaths };
}
