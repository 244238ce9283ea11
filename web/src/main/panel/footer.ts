// The footer line of a panel.
import { formatSize } from '../../api/format';
import { t } from '../../i18n/lang';
import type { Row } from '../types';

export function footerText(rows: readonly Row[], selected: Set<string>): string {
  let dirs = 0;
  let files = 0;
  let size = 0;
  let selCount = 0;
  let selSize = 0;
  // Looking a name up hashes it: with nothing selected, a fresh listing's
  // names are left alone (that is most of the first drawing of a large folder).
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
