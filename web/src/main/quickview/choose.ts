// What the quick preview shows for a row: decided a moment after the cursor
// last moved, and only the latest decision may land, so a fast run over many
// files shows the last one only.
import type { Api } from '../../api/api';
import type { FileEntry } from '../../api/records';
import { formatSize } from '../../api/format';
import { t } from '../../i18n/lang';
import { type TileMaker, kindOfName } from '../../fileKinds';
import { extOf } from '../../paths';
import { overrideFor } from '../../viewers/overrides';
import { QUICK_FORMS } from '../../viewers/kinds';
import { type ViewerDescriptor, routeByName } from '../../viewers/routing';
import { type ArchiveItem, type Breakdown, archiveBreakdown } from '../info/breakdown';
import { errorText } from '../services/toasts';

export type Preview =
  | { kind: 'note'; text: string }
  | { kind: 'dir'; path: string; breakdown: Breakdown }
  | { kind: 'image'; path: string; name: string }
  | { kind: 'text'; text: string; truncated: boolean }
  | { kind: 'markdown'; path: string; name: string; text: string }
  | { kind: 'view'; descriptor: ViewerDescriptor }
  | { kind: 'blend'; path: string; name: string }
  | { kind: 'arc'; breakdown: Breakdown; packed: number; folders: string[]; files: string[] }
  | { kind: 'git'; root: string; pendingGraph: Promise<unknown> | null };

/** zipList: a ZIP archive's entries; gitStatus and gitGraph: a folder's working copy and its history. */
export type PreviewApi = Pick<Api, 'dirBreakdown' | 'readTextPreview'> & Partial<Pick<Api, 'zipList' | 'gitStatus' | 'gitGraph'>>;

export interface PreviewRow {
  path: string;
  name: string;
  isDir: boolean;
  size?: number;
}

/** Copies an archive or remote item to the temporary folder; answers the copy's path. */
export type PreviewResolver = (row: PreviewRow) => Promise<string>;

/** Archive and remote items above this size are left to F3. */
export const ELSEWHERE_PREVIEW_LIMIT = 64 * 1024 * 1024;

/** Bytes read for text previews. */
export const PREVIEW_TEXT_BYTES = 262_144;
/** The pause after the cursor's last move before a row is previewed. */
export const PREVIEW_DELAY_MS = 200;

export const HOVER_NOTE = () => t('커서를 항목 위에 두면 미리보기가 표시됩니다', 'Hover an item to see a preview');

async function textPreview(api: PreviewApi, path: string, markdownOf?: string): Promise<Preview> {
  try {
    const p = await api.readTextPreview(path, PREVIEW_TEXT_BYTES);
    if (p.binary) return { kind: 'note', text: t('바이너리 파일 — F3로 보기', 'Binary file — view with F3') };
    if (markdownOf !== undefined) return { kind: 'markdown', path, name: markdownOf, text: p.text };
    return { kind: 'text', text: p.text, truncated: p.truncated };
  } catch {
    return { kind: 'note', text: t('파일을 읽을 수 없습니다', 'Cannot read file') };
  }
}

export const EXTRACTING_NOTE = () => t('추출 중…', 'Extracting…');

/** An archive or remote item: folders are opened, small files copied here first and previewed as local ones. */
async function elsewherePreview(row: PreviewRow, api: PreviewApi, resolve?: PreviewResolver): Promise<Preview> {
  if (row.isDir) return { kind: 'note', text: t('폴더 — Enter로 열기', 'Folder — press Enter to open') };
  if (!resolve) return { kind: 'note', text: t('아카이브/원격 항목은 F3로 봐주세요', 'Use F3 to view archive or remote items') };
  if ((row.size ?? 0) > ELSEWHERE_PREVIEW_LIMIT) {
    return { kind: 'note', text: t('큰 항목 — F3로 보기 ({size} 초과)', 'Large item — view with F3 (over {size})', { size: formatSize(ELSEWHERE_PREVIEW_LIMIT) }) };
  }
  let local: string;
  try {
    local = await resolve(row);
  } catch {
    return { kind: 'note', text: t('추출 실패 — F3로 보기', 'Extraction failed — view with F3') };
  }
  return choosePreview({ ...row, path: local }, false, api);
}

/** Decides the preview of one row (null: no row or the parent row). */
export async function choosePreview(row: PreviewRow | null, elsewhere: boolean, api: PreviewApi, resolve?: PreviewResolver): Promise<Preview> {
  if (!row) return { kind: 'note', text: HOVER_NOTE() };
  if (elsewhere) return elsewherePreview(row, api, resolve);
  if (row.isDir && api.gitStatus && /^\.(git|svn)$/i.test(row.name)) {
    const repository = await repositoryPreview(api, row.path);
    if (repository) return repository;
  }
  if (row.isDir) {
    try {
      return { kind: 'dir', path: row.path, breakdown: (await api.dirBreakdown(row.path)) as Breakdown };
    } catch {
      return { kind: 'note', text: t('폴더를 열 수 없습니다', 'Cannot open folder') };
    }
  }
  const x = extOf(row.name);
  if (api.zipList && kindOfName(row.name)?.archiveFormat === 'zip' && !overrideFor(x)) return archivePreview(api.zipList, row.path);
  const d = routeByName(row.path, row.name);
  if (!d) return textPreview(api, row.path);
  // Blender files show their stored picture first; the 3D view needs Blender.
  if (d.kind === 'model' && d.ext === 'blend') return { kind: 'blend', path: row.path, name: row.name };
  switch (QUICK_FORMS[d.kind]) {
    case 'picture': return { kind: 'image', path: row.path, name: row.name };
    case 'text': return textPreview(api, row.path);
    case 'markdown': return textPreview(api, row.path, row.name);
    case 'viewer': return { kind: 'view', descriptor: d };
  }
}

/** The names at the archive's top: folders (also those only implied by deeper paths) and files, sorted. */
export function topLevel(items: readonly ArchiveItem[]): { folders: string[]; files: string[] } {
  const folders = new Set<string>();
  const files = new Set<string>();
  for (const item of items) {
    const parts = item.path.replace(/\\/g, '/').split('/').filter(Boolean);
    if (parts.length === 0) continue;
    if (parts.length > 1 || item.isDir) folders.add(parts[0]);
    else files.add(parts[0]);
  }
  const sorted = (s: Set<string>) => [...s].sort((a, b) => a.localeCompare(b));
  return { folders: sorted(folders), files: sorted(files) };
}

/** A ".git" or ".svn" folder: the version-control panel of the folder around it, when that is a working copy. */
async function repositoryPreview(api: PreviewApi, path: string): Promise<Preview | null> {
  const repository = path.replace(/\/+$/, '').replace(/\/[^/]*$/, '') || '/';
  const pendingGraph = api.gitGraph ? api.gitGraph(repository, 80).catch(() => null) : null;
  try {
    const status = (await api.gitStatus!(repository)) as { repoRoot?: unknown } | null;
    if (!status || typeof status.repoRoot !== 'string') return null;
    return { kind: 'git', root: status.repoRoot, pendingGraph };
  } catch {
    return null;
  }
}

async function archivePreview(list: NonNullable<PreviewApi['zipList']>, path: string): Promise<Preview> {
  try {
    const items = await list(path);
    const { breakdown, packed } = archiveBreakdown(items);
    return { kind: 'arc', breakdown, packed, ...topLevel(items) };
  } catch {
    return { kind: 'note', text: t('압축을 열 수 없습니다 — F3로 보기', 'Cannot open archive — view with F3') };
  }
}

/**
 * Runs choices one after another for a moving cursor: each `choose` waits the
 * delay, and only the latest choice calls `show`.
 */
export function createChooser(api: PreviewApi, show: (p: Preview, row: PreviewRow | null) => void, delayMs = PREVIEW_DELAY_MS) {
  let counter = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  // Copies made for the preview, per item, while the resolver stays the same.
  let copies = new Map<string, Promise<string>>();
  let copier: PreviewResolver | undefined;
  const remembered = (resolve: PreviewResolver): PreviewResolver => (row) => {
    if (copier !== resolve) [copier, copies] = [resolve, new Map()];
    const key = `${row.path}\u0000${row.size ?? 0}`;
    if (!copies.has(key)) copies.set(key, resolve(row).catch((e) => (copies.delete(key), Promise.reject(e))));
    return copies.get(key)!;
  };
  return {
    choose(row: PreviewRow | null, elsewhere: boolean, resolve?: PreviewResolver) {
      const id = ++counter;
      clearTimeout(timer);
      timer = setTimeout(() => {
        if (elsewhere && resolve && row && !row.isDir && (row.size ?? 0) <= ELSEWHERE_PREVIEW_LIMIT) show({ kind: 'note', text: EXTRACTING_NOTE() }, row);
        choosePreview(row, elsewhere, api, resolve && remembered(resolve)).then(
          (p) => id === counter && show(p, row),
          (e) => id === counter && show({ kind: 'note', text: errorText(e) }, row),
        );
      }, delayMs);
    },
    stop() {
      ++counter;
      clearTimeout(timer);
    },
  };
}

// ---- the folder introduction ------------------------------------------------------------------

const README_ORDER = [
  'index.md', 'readme.md', 'read.md', 'claude.md', 'agents.md', 'release.md', 'changelog.md', 'index.txt', 'readme.txt', 'read.txt',
];
/** Bytes of the introduction file read. */
export const README_BYTES = 16_384;

export interface FolderIntro {
  folders: FileEntry[];
  pictures: FileEntry[];
  readme: FileEntry | null;
}

/** Tiles that draw a picture of the file (PDF pages aside). */
const PICTURE_TILES: ReadonlySet<TileMaker> = new Set(['picture', 'paint', 'model', 'video']);

function isPicture(name: string): boolean {
  const tile = kindOfName(name)?.tile;
  return tile !== undefined && PICTURE_TILES.has(tile);
}

const byName = (a: FileEntry, b: FileEntry) => a.name.localeCompare(b.name);

/** The visible subfolders and pictures sorted by name, and the first introduction file present. */
export function folderIntro(entries: readonly FileEntry[]): FolderIntro {
  const shown = entries.filter((e) => !e.hidden);
  const files = new Map(entries.filter((e) => !e.isDir).map((e) => [e.name.toLowerCase(), e]));
  const readme = README_ORDER.map((n) => files.get(n)).find((e) => e !== undefined) ?? null;
  return {
    folders: shown.filter((e) => e.isDir).sort(byName),
    pictures: shown.filter((e) => !e.isDir && isPicture(e.name)).sort(byName),
    readme,
  };
}
