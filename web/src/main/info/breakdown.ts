// The summary of a folder or an archive that the charts draw: the back end
// answers it for folders; for an archive's entries it is computed here.
import { extOf } from '../../paths';
import type { TextPair } from '../../i18n/lang';

export interface Breakdown {
  totalSize: number;
  totalFiles: number;
  totalDirs: number;
  categories: { key: string; count: number; size: number }[];
  topExts: { ext: string; count: number; size: number }[];
  largest: { name: string; size: number }[];
  activity: { month: string; count: number; size: number }[];
}

export const CATEGORY_LOOK: Record<string, { label: TextPair; color: string }> = {
  image: { label: ['이미지', 'Images'], color: 'var(--info)' },
  video: { label: ['영상', 'Video'], color: 'var(--accent)' },
  audio: { label: ['오디오', 'Audio'], color: 'var(--accent-2)' },
  document: { label: ['문서', 'Documents'], color: 'var(--ok)' },
  code: { label: ['코드', 'Code'], color: 'var(--warn)' },
  archive: { label: ['압축', 'Archives'], color: 'color-mix(in srgb, var(--accent) 55%, var(--info))' },
  executable: { label: ['실행', 'Executables'], color: 'var(--danger)' },
  other: { label: ['기타', 'Other'], color: 'var(--dim)' },
};

const CATEGORY_EXTS: Record<string, string> = {
  image: 'png jpg jpeg gif webp bmp ico svg avif tif tiff heic psd clip raw',
  video: 'mp4 mkv avi mov wmv flv webm m4v mpg mpeg',
  audio: 'mp3 wav flac aac ogg m4a wma opus mid',
  document: 'pdf doc docx xls xlsx ppt pptx txt md rtf odt ods odp csv hwp epub',
  code: 'js ts tsx jsx rs py c cpp h hpp cs java go json xml yml yaml toml html css scss sh ps1 bat lua sql rb php swift kt dart vue',
  archive: 'zip 7z rar tar gz bz2 xz cab iso',
  executable: 'exe msi dll sys com app deb rpm apk',
};
const CATEGORY_OF = new Map(Object.entries(CATEGORY_EXTS).flatMap(([cat, exts]) => exts.split(' ').map((x) => [x, cat] as const)));

export interface ArchiveItem {
  path: string;
  size: number;
  packed: number;
  modified: number;
  isDir: boolean;
}

type Tally = { count: number; size: number };
const bump = (m: Map<string, Tally>, key: string, size: number) => {
  const t = m.get(key) ?? { count: 0, size: 0 };
  m.set(key, { count: t.count + 1, size: t.size + size });
};
const bySizeThenCount = (a: Tally, b: Tally) => b.size - a.size || b.count - a.count;

function utcMonth(ms: number): string {
  const d = new Date(ms);
  return `${d.getUTCFullYear()}-${String(d.getUTCMonth() + 1).padStart(2, '0')}`;
}

/** The breakdown of an archive's entries, with the packed total of its files. */
export function archiveBreakdown(items: readonly ArchiveItem[]): { breakdown: Breakdown; packed: number } {
  const dirs = new Set<string>();
  const cats = new Map<string, Tally>();
  const exts = new Map<string, Tally>();
  const months = new Map<string, Tally>();
  const files: { name: string; size: number }[] = [];
  let totalSize = 0;
  let packed = 0;
  for (const item of items) {
    const path = item.path.replace(/\\/g, '/').replace(/^\/+|\/+$/g, '');
    if (path === '') continue;
    const parts = path.split('/');
    for (let i = 1; i < parts.length; i++) dirs.add(parts.slice(0, i).join('/'));
    if (item.isDir) {
      dirs.add(path);
      continue;
    }
    const name = parts[parts.length - 1];
    const ext = extOf(name);
    totalSize += item.size;
    packed += item.packed;
    bump(cats, CATEGORY_OF.get(ext) ?? 'other', item.size);
    if (ext !== '' && ext.length <= 16) bump(exts, ext, item.size);
    if (item.modified > 0) bump(months, utcMonth(item.modified), item.size);
    files.push({ name, size: item.size });
  }
  const breakdown: Breakdown = {
    totalSize,
    totalFiles: files.length,
    totalDirs: dirs.size,
    categories: [...cats].map(([key, t]) => ({ key, ...t })).sort(bySizeThenCount),
    topExts: [...exts].map(([ext, t]) => ({ ext, ...t })).sort(bySizeThenCount).slice(0, 10),
    largest: files.sort((a, b) => b.size - a.size).slice(0, 8),
    activity: [...months].map(([month, t]) => ({ month, ...t })).sort((a, b) => (a.month < b.month ? -1 : 1)),
  };
  return { breakdown, packed };
}

/** File counts of the 12 months ending with the latest month present (missing months 0). */
export function activityMonths(activity: Breakdown['activity']): { month: string; count: number }[] {
  if (activity.length === 0) return [];
  const last = activity.reduce((m, a) => (a.month > m ? a.month : m), activity[0].month);
  const [y, m] = last.split('-').map(Number);
  const counts = new Map(activity.map((a) => [a.month, a.count]));
  const out: { month: string; count: number }[] = [];
  for (let i = 11; i >= 0; i--) {
    const total = y * 12 + (m - 1) - i;
    const month = `${Math.floor(total / 12)}-${String((total % 12) + 1).padStart(2, '0')}`;
    out.push({ month, count: counts.get(month) ?? 0 });
  }
  return out;
}

/** A bar's width in percent: value / maximum, at least 2. */
export function barWidth(value: number, max: number): number {
  return max > 0 ? Math.max(2, (value / max) * 100) : 2;
}
