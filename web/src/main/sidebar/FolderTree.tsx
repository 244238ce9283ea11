// The folder tree: "/" and the home folder as roots, folders listed on first
// expansion and kept, following the active panel's folder, with sort, filter,
// the favourites-and-recent focus mode and a menu per folder.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { api } from '../../api/api';
import type { FileEntry } from '../../api/records';
import { t } from '../../i18n/lang';
import { KEYS, readTreeExpanded, readTreeFocus, readTreeSort } from '../../settings/stored';
import { setJson, setRaw } from '../../settings/storage';
import { useSettings } from '../../settings/store';
import { flatten, readBookmarks, useBookmarkVersion } from '../bookmarks/store';
import { mostRecent } from '../panel/frecency';
import { useWindow } from '../services/context';
import { createNaming } from '../ops/flows/naming';
import {
  type TreeRow, type TreeSort, ancestorsWithin, focusSets, sameFolder, treeRoots, treeRows,
} from './tree';
import { treeMenuItems } from './treeMenu';

const RECENT_COUNT = 40;
const SCROLL_DELAY_MS = 60;

function useTreeCache() {
  const cache = useRef(new Map<string, FileEntry[]>());
  const loading = useRef(new Set<string>());
  const [, setVersion] = useState(0);
  const load = useCallback(async (path: string, force = false) => {
    if (loading.current.has(path) || (!force && cache.current.has(path))) return;
    loading.current.add(path);
    let list: FileEntry[] = [];
    try {
      list = await api.listDir(path);
    } catch {
      // A folder that cannot be listed shows no children.
    }
    loading.current.delete(path);
    cache.current.set(path, list);
    setVersion((v) => v + 1);
  }, []);
  return { cache: cache.current, load };
}

interface ToolsProps {
  filter: string;
  setFilter(text: string): void;
  sort: TreeSort;
  setSort(sort: TreeSort): void;
  focus: boolean;
  setFocus(on: boolean): void;
}

/** The filter field, the sort choice and the focus-mode switch above the tree; sort and focus are remembered. */
function TreeTools({ filter, setFilter, sort, setSort, focus, setFocus }: ToolsProps) {
  return (
    <div className="tree-tools">
      <input
        className="tree-filter"
        placeholder={t('폴더 찾기…', 'Filter folders…')}
        value={filter}
        onChange={(e) => setFilter(e.target.value)}
        onKeyDown={(e) => {
          e.stopPropagation();
          if (e.key === 'Escape') setFilter('');
        }}
      />
      {filter !== '' && <button className="sb-icon-btn" title={t('지우기', 'Clear')} onClick={() => setFilter('')}>✕</button>}
      <select
        className="tree-sort"
        title={t('정렬', 'Sort')}
        value={sort}
        onChange={(e) => {
          const v = e.target.value as TreeSort;
          setSort(v);
          setRaw(KEYS.treeSort, v);
        }}
      >
        <option value="name-asc">{t('이름 ↑', 'Name ↑')}</option>
        <option value="name-desc">{t('이름 ↓', 'Name ↓')}</option>
        <option value="mtime-desc">{t('수정일 ↓', 'Modified ↓')}</option>
      </select>
      <button
        className={`sb-icon-btn tree-focus${focus ? ' on' : ''}`}
        title={t('즐겨찾기·최근 폴더만 보기', 'Show only favorites & recent folders')}
        onClick={() => {
          setFocus(!focus);
          setRaw(KEYS.treeFocus, focus ? '0' : '1');
        }}
      >
        ★
      </button>
    </div>
  );
}

export function FolderTree({ home, folder }: { home: string; folder: string | null }) {
  const { services, win } = useWindow();
  const settings = useSettings();
  const bookmarkVersion = useBookmarkVersion();
  const roots = useMemo(() => treeRoots(home), [home]);
  const { cache, load } = useTreeCache();
  const [expanded, setExpanded] = useState(() => new Set(readTreeExpanded()));
  const [sort, setSort] = useState<TreeSort>(readTreeSort);
  const [focus, setFocus] = useState(readTreeFocus);
  const [filter, setFilter] = useState('');
  const box = useRef<HTMLDivElement>(null);

  const expand = useCallback((paths: string[], on: boolean) => {
    setExpanded((prev) => {
      const next = new Set(prev);
      for (const p of paths) (on ? next.add(p) : next.delete(p));
      setJson(KEYS.treeExpanded, [...next]);
      return next;
    });
    if (on) for (const p of paths) void load(p);
  }, [load]);

  useEffect(() => {
    for (const r of roots) void load(r.path);
    for (const p of readTreeExpanded()) void load(p);
  }, [roots]);

  // The active folder's ancestors open, and its row comes into view.
  useEffect(() => {
    if (!folder) return;
    expand(ancestorsWithin(folder, roots), true);
    // A page without layout (tests) has no scrollIntoView; the timer may fire there too.
    const timer = setTimeout(() => box.current?.querySelector('.tree-row.active')?.scrollIntoView?.({ block: 'nearest' }), SCROLL_DELAY_MS);
    return () => clearTimeout(timer);
  }, [folder, roots]);

  const focusPaths = useMemo(() => {
    if (!focus) return null;
    const marked = flatten(readBookmarks()).filter((i) => i.kind === 'folder').map((i) => i.path);
    return focusSets([...marked, ...mostRecent(win.ctl.frecency(), RECENT_COUNT)], roots);
  }, [focus, folder, bookmarkVersion, roots]);
  useEffect(() => {
    for (const p of focusPaths?.revealed ?? []) void load(p);
  }, [focusPaths]);

  const rows = treeRows({ roots, cache, expanded, sort, showHidden: settings.showHidden, filter, focus: focusPaths });
  const locked = filter.trim() !== '' || focus;

  // New folders and renames run by the panels' rules and messages.
  const naming = createNaming({ api, toast: services.showToast, dialog: services.requestDialog, record: services.pushActivity });

  const menu = (e: React.MouseEvent, row: TreeRow) => {
    e.preventDefault();
    const openInNewTab = (path: string) => win.ctl.openPathInNewTab(win.active.get(), path);
    services.requestContextMenu(e.clientX, e.clientY, treeMenuItems(row, { services, naming, openInNewTab, load, expand }));
  };

  return (
    <div className="tree">
      <TreeTools filter={filter} setFilter={setFilter} sort={sort} setSort={setSort} focus={focus} setFocus={setFocus} />
      <div className="tree-rows" ref={box}>
        {focus && rows.length === 0 && <div className="sb-empty">{t('즐겨찾기·최근 폴더가 없습니다', 'No favorites or recent folders')}</div>}
        {rows.map((row) => (
          <div
            key={`${row.depth}:${row.path}`}
            className={`tree-row${folder && sameFolder(folder, row.path) ? ' active' : ''}`}
            data-path={row.path}
            style={{ paddingLeft: 6 + 14 * row.depth }}
            title={row.path}
            onClick={() => {
              win.ctl.navigate(win.active.get(), row.path);
              if (!locked) expand([row.path], true);
            }}
            onMouseDown={(e) => e.button === 1 && e.preventDefault()}
            onAuxClick={(e) => e.button === 1 && win.ctl.openPathInNewTab(win.active.get(), row.path)}
            onContextMenu={(e) => menu(e, row)}
          >
            <span
              className={`tree-twisty${row.branch ? '' : ' leaf'}${row.expanded ? ' open' : ''}`}
              onClick={(e) => {
                e.stopPropagation();
                if (row.branch && !locked) expand([row.path], !expanded.has(row.path));
              }}
            >
              {row.branch ? '▸' : ''}
            </span>
            <span className={row.root ? 'tree-glyph root' : 'tree-glyph'}>{row.root ? (row.path === '/' ? '💻' : '🏠') : '📁'}</span>
            <span className="tree-name">{row.name}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
