// The command palette's list: the registered actions (titles, search words
// and places from the action table), visited folders, and the ranking of a
// query against them.
import { t } from '../../../i18n/lang';
import { baseName } from '../../path/pathKinds';
import { paletteTitle, paletteWords } from '../actions/labels';
import { type Registry, paletteRank } from '../actions/registry';
import type { ActionId, ActionState } from '../actions/table';
import { KEY_ACTION_BY_ID, type Keymap } from '../keys/keymap';
import { fuzzyScore, rankBy } from './fuzzy';
import { shortcutOf } from './items';

export interface PaletteCommand {
  id: string;
  title: string;
  hint: string;
  shortcut: string;
  path?: string;
  boost?: number;
  run(): void;
}

export const PALETTE_LIMIT = 60;

/** The window's states that change titles. */
export type PaletteState = Record<ActionState, boolean>;

/**
 * The registered actions the palette offers, in their places of its list;
 * an action that does not apply now (swapping with one panel) is left out.
 */
export function actionCommands(reg: Registry, s: PaletteState, map: Keymap, run: (id: ActionId) => void): PaletteCommand[] {
  const offered = reg.list().filter((a) => paletteRank(a.id) !== undefined && reg.enabled(a.id));
  return offered.sort((a, b) => paletteRank(a.id)! - paletteRank(b.id)!).map(({ id }) => ({
    id,
    title: paletteTitle(id, s),
    hint: paletteWords(id),
    shortcut: KEY_ACTION_BY_ID.has(id) ? shortcutOf(map, id) : '',
    run: () => run(id),
  }));
}

/** Visited folders, best first, with a bonus that falls with the position. */
export function folderCommands(paths: readonly string[], navigate: (path: string) => void): PaletteCommand[] {
  return paths.map((path, i) => ({
    id: `recent:${path}`,
    title: `↪ ${baseName(path) || path}`,
    hint: t('최근 recent {f}', 'recent {f}', { f: path }),
    shortcut: '',
    path,
    boost: Math.max(0, 8 - 0.05 * i),
    run: () => navigate(path),
  }));
}

/** The entries shown for a query: the first 60 in order, or the 60 best scored. */
export function rankCommands(list: readonly PaletteCommand[], query: string): PaletteCommand[] {
  if (query.trim() === '') return list.slice(0, PALETTE_LIMIT);
  return rankBy(list, (c) => fuzzyScore(query, `${c.title} ${c.hint}`) + (c.boost ?? 0), PALETTE_LIMIT);
}

/** Dynamic results first, then the commands they do not repeat; paths once each (case-insensitive). */
export function mergeResults(dynamic: readonly PaletteCommand[], scored: readonly PaletteCommand[]): PaletteCommand[] {
  const ids = new Set(dynamic.map((c) => c.id));
  const seen = new Set<string>();
  return [...dynamic, ...scored.filter((c) => !ids.has(c.id))].filter((c) => {
    if (!c.path) return true;
    const key = c.path.toLowerCase();
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export const DYNAMIC_DELAY_MS = 160;

export interface FolderSearchDeps {
  folderSearch(): string;
  everythingSearch(query: string, max: number): Promise<{ path: string; name?: string }[]>;
  navigate(path: string): void;
  openSearchSettings(): void;
}

/** Folder hits of the whole-disk index, when that is the chosen folder search. */
export async function folderSearchResults(d: FolderSearchDeps, query: string): Promise<PaletteCommand[]> {
  const q = query.trim();
  if (d.folderSearch() !== 'everything' || q.length < 2) return [];
  try {
    const hits = await d.everythingSearch(q, 30);
    return (Array.isArray(hits) ? hits : []).map((h) => ({
      id: `folder:${h.path}`,
      title: `📁 ${baseName(h.path) || h.path}`,
      hint: h.path,
      shortcut: '',
      path: h.path,
      run: () => d.navigate(h.path),
    }));
  } catch {
    return [{
      id: 'everything-unreachable',
      title: t('⚠ Everything에 연결할 수 없습니다', '⚠ Cannot reach Everything'),
      hint: t('Everything이 실행 중인지 확인하세요 · 클릭: 폴더 검색 설정', 'Make sure Everything is running · Click: folder search settings'),
      shortcut: '',
      run: d.openSearchSettings,
    }];
  }
}
