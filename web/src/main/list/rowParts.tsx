// Pieces shared by the rows of the three list views.
import { BUILTIN_ZIP } from '../places/archive/place';
import { memo } from 'react';
import { formatSize, shownText } from '../../api/format';
import { t } from '../../i18n/lang';
import { vcsLetterTitle } from '../panel/vcsStatus';
import type { Row } from '../types';

export { iconOf } from '../../tiles/rowIcon';

/** "[..]", "[name]" for folders, else the name (without extension when asked). */
export function shownName(row: Row, withExt: boolean): string {
  if (row.isUp) return '[..]';
  if (row.isDir) return `[${shownText(row.name)}]`;
  if (withExt || row.ext === '') return shownText(row.name);
  const cut = row.name.length - row.ext.length - 1;
  return shownText(cut > 0 && row.name[cut] === '.' ? row.name.slice(0, cut) : row.name);
}

export function folderSizeText(row: Row): string {
  if (!row.isDir) return formatSize(row.size);
  return row.size > 0 ? formatSize(row.size) : t('<폴더>', '<folder>');
}

export function rowClass(base: string, row: Row, index: number, isCursor: boolean, isSelected: boolean): string {
  let c = base;
  if (index % 2 === 1) c += ' alt';
  if (isCursor) c += ' cursor';
  if (isSelected) c += ' sel';
  if (row.hidden) c += ' hid';
  return c;
}

/** A row's attributes; `pathTip` (virtual folders, search results) makes its full path the tooltip. */
export function rowData(row: Row, index: number, git?: string, pathTip = false): Record<string, string | number | undefined> {
  return {
    title: pathTip && !row.isUp ? row.path : undefined,
    'data-index': index,
    'data-git': git,
    'data-ext': row.isDir || row.isUp ? undefined : row.ext.toLowerCase(),
    'data-dir': row.isDir && !row.isUp ? '' : undefined,
    'data-folder-path': row.isDir && !row.isUp && row.path.startsWith('/') ? row.path : undefined,
    // Drop targets for files from other programs: a ZIP file of a folder, a folder inside an archive.
    'data-archive-path': !row.isDir && row.path.startsWith('/') && BUILTIN_ZIP.extensions.includes(row.ext.toLowerCase()) ? row.path : undefined,
    'data-arch-dir': row.isDir && !row.isUp && !row.path.startsWith('/') ? row.path : undefined,
  };
}

const linkLabel = (link: unknown): string =>
  link === 'S' ? t('심볼릭 링크', 'Symbolic link') : link === 'J' ? t('정션 / 마운트 지점', 'Junction / mount point') : t('링크', 'Link');

/** Badges after the name: decomposed name, link, shortcut, version-control status. Never on the parent row. */
export const Decorations = memo(function Decorations({ row, git }: { row: Row; git?: string }) {
  if (row.isUp) return null;
  const nfd = row.name !== row.name.normalize('NFC');
  const isLink = row.link !== undefined && row.link !== false;
  const isShortcut = !row.isDir && row.ext.toLowerCase() === 'lnk';
  if (!nfd && !isLink && !isShortcut && !git) return null;
  return (
    <>
      {nfd && (
        <span
          className="badge nfd"
          title={t(
            '자모 분리(NFD) 이름 — 맥에서 만든 이름이라 윈도우에서 경로로 못 찾을 수 있습니다.\n우클릭 › NFC로 맞추기로 고칠 수 있습니다.',
            'Decomposed (NFD) name — created on a Mac; Windows tools may not find it by path.\nFix with right-click › Normalize to NFC.',
          )}
        >
          NFD
        </span>
      )}
      {isLink && (
        <span className="badge link" title={linkLabel(row.link)}>
          ↗
        </span>
      )}
      {isShortcut && (
        <span className="badge link" title={t('바로 가기', 'Shortcut')}>
          ↗
        </span>
      )}
      {git && (
        <span className={`badge git git-${git}`} title={vcsLetterTitle(git)}>
          {git}
        </span>
      )}
    </>
  );
});
