// The footer line of a panel.
import { formatSize } from '../../api/format';
import { t } from '../../i18n/lang';
import type { Row } from '../types';

/** What the footer counts of a panel's rows (the parent row aside): folders, files and the files' bytes. */
export interface RowTotals {
  dirs: number;
  files: number;
  size: number;
}

// Totals counted while the rows were made, so that drawing them needs no pass of its own.
const noted = new WeakMap<readonly Row[], RowTotals>();

export function noteRowTotals(rows: readonly Row[], totals: RowTotals): void {
  noted.set(rows, totals);
}

/** The totals of a panel's rows (never changed once made): the ones noted when they were made, else counted once. */
export function rowTotals(rows: readonly Row[]): RowTotals {
  let totals = noted.get(rows);
  if (!totals) noted.set(rows, (totals = counted(rows, new Set())));
  return totals;
}

/** How many rows a panel shows, the parent row aside. */
export function shownCount(rows: readonly Row[]): number {
  const { dirs, files } = rowTotals(rows);
  return dirs + files;
}

export function footerText(rows: readonly Row[], selected: Set<string>): string {
  const { dirs, files, size, selCount, selSize } = selected.size === 0 ? { ...rowTotals(rows), selCount: 0, selSize: 0 } : counted(rows, selected);
  if (selCount > 0)
    return t('{selSize} / {totSize}, 선택 {sel} / {total}개', '{selSize} / {totSize}, selected {sel} / {total}', {
      selSize: formatSize(selSize),
      totSize: formatSize(size),
      sel: selCount,
      total: dirs + files,
    });
  return t('폴더 {dirs}, 파일 {files}개 ({size})', '{dirs} folders, {files} files ({size})', {
    dirs,
    files,
    size: formatSize(size),
  });
}

function counted(rows: readonly Row[], selected: Set<string>): RowTotals & { selCount: number; selSize: number } {
  let dirs = 0;
  let files = 0;
  let size = 0;
  let selCount = 0;
  let selSize = 0;
  // The first look-up of a name computes its hash: a million of them cost
  // about a second, so a load (nothing selected yet) looks up none.
  const anySelected = selected.size > 0;
  for (const r of rows) {
    if (r.isUp) continue;
    if (r.isDir) dirs++;
    else {
      files++;
      size += r.size;
    }
    if (anySelected && selected.has(r.name)) {
      selCount++;
      if (!r.isDir) selSize += r.size;
    }
  }
  return { dirs, files, size, selCount, selSize };
}
