// What an extraction or packing answered, and what a move out of an archive
// may remove afterwards: only the entries that were placed whole. An entry
// whose name could not be written (absolute, "..") is named in the answer,
// reported to the user and left in the archive.
import type { ArchiveEntry, WcxTarget } from '../../../api/records';
import { t } from '../../../i18n/lang';
import { namesLine } from '../../ops/flows/naming';

export interface FilesReport {
  files: number;
  /** Entries (archive paths) or sources (local paths) passed over. */
  skipped: string[];
}

/** The answer of zip_extract, zip_add or zip_create (a plain count from older and plug-in packers). */
export function reportOf(answer: unknown): FilesReport {
  if (typeof answer === 'number') return { files: answer, skipped: [] };
  const r = answer as Partial<FilesReport> | null;
  return {
    files: typeof r?.files === 'number' ? r.files : 0,
    skipped: Array.isArray(r?.skipped) ? r.skipped.filter((s): s is string => typeof s === 'string') : [],
  };
}

/** The warning about entries an extraction passed over. */
export function skippedEntriesText(skipped: readonly string[], kept: boolean): string {
  const vars = { n: skipped.length, names: namesLine(skipped) };
  return kept
    ? t('이름이 안전하지 않은 {n}개 항목은 풀지 않고 압축에 남겨 두었습니다: {names}', 'Left {n} entries with unsafe names in the archive, not extracted: {names}', vars)
    : t('이름이 안전하지 않은 {n}개 항목은 풀지 않았습니다: {names}', 'Did not extract {n} entries with unsafe names: {names}', vars);
}

/** The warning about sources that are neither files nor folders (pipes, sockets, devices). */
export function skippedSourcesText(skipped: readonly string[]): string {
  return t('파일도 폴더도 아닌 {n}개 항목은 건너뛰었습니다: {names}', 'Skipped {n} items that are neither files nor folders: {names}',
    { n: skipped.length, names: namesLine(skipped.map((p) => p.slice(p.lastIndexOf('/') + 1))) });
}

/**
 * The entries a move out may delete after extracting `targets`: every target
 * whose subtree holds no skipped entry; below a folder that holds one, each
 * placed entry by its exact path, so the skipped entries and the folders
 * above them stay.
 */
export function placedTargets(all: readonly ArchiveEntry[], targets: readonly WcxTarget[], skipped: readonly string[]): WcxTarget[] {
  if (skipped.length === 0) return [...targets];
  const kept = new Set(skipped);
  const holdsSkipped = (folder: string) => skipped.some((s) => s.startsWith(`${folder}/`));
  const out: WcxTarget[] = [];
  for (const target of targets) {
    if (!target.isDir) {
      if (!kept.has(target.path)) out.push(target);
    } else if (!kept.has(target.path) && !holdsSkipped(target.path)) {
      out.push(target);
    } else {
      for (const e of all) {
        if (!e.path.startsWith(`${target.path}/`) || kept.has(e.path)) continue;
        if (e.isDir && holdsSkipped(e.path)) continue;
        out.push({ path: e.path, isDir: false });
      }
    }
  }
  return out;
}
