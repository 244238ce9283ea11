// Whole archives: packing rows into a new ZIP archive and unpacking archive
// rows, each into a folder the user confirms.
import { t } from '../../../i18n/lang';
import { isCancellation } from '../../ops/jobs/jobs';
import { actedOnRows } from '../../ops/selection/selection';
import { baseName, joinLocal, normaliseTypedPath, parentPath } from '../../path/pathKinds';
import { errorText } from '../../services/toasts';
import type { FileEntry, Row } from '../../types';
import { NO_ITEMS } from './edits';
import { NORMAL_FOLDERS_ONLY, other, stem } from './common';
import type { ArchiveFlowDeps, ArchiveTools } from './flows';
import { archiveRows, isArchiveRow, isBuiltin, packerFor } from './place';
import { reportOf, skippedEntriesText, skippedSourcesText } from './results';

export function createArchivePacking(d: ArchiveFlowDeps, tools: ArchiveTools) {
  const { ask, confirmGo, takesFiles, shown, extractionJob, refreshBoth } = tools;

  async function pack(here: boolean) {
    const side = d.active();
    const p = d.panel(side);
    const from = shown(p);
    const refused = from.refusal('pack');
    if (refused) return d.toast(refused, 'error');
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
    const refused = from.refusal('unpack');
    if (refused) return d.toast(refused, 'error');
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

  return { pack, unpack };
}
