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
import { addFolder, editBookmarksIf, flatten, readBookmarks, useBookmarkVersion } from '../bookmarks/store';
import { mostRecent } from '../panel/frecency';
import { baseName } from '../path/pathKinds';
import { useWindow } from '../services/context';
import { errorText } from '../services/toasts';
import { createNaming, splitNames } from '../ops/flows/naming';
import {
  type TreeRow, type TreeSort, ancestorsWithin, focusSets, sameFolder, treeParent, treeRoots, treeRows,
} from './tree';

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
    const report = (err: unknown) => services.showToast(errorText(err), 'error');
    const parent = treeParent(row.path);
    services.requestContextMenu(e.clientX, e.clientY, [
      { label: t('새 탭에서 열기', 'Open in new tab'), run: () => win.ctl.openPathInNewTab(win.active.get(), row.path) },
      {
        label: t('북마크 추가', 'Add bookmark'),
        run: () => {
          const name = baseName(row.path) || row.path;
          const done = editBookmarksIf((g) => addFolder(g, row.path, name));
          services.showToast(done ? t('북마크 추가: {name}', 'Bookmarked: {name}', { name }) : t('이미 북마크에 있습니다', 'Already bookmarked'), done ? 'ok' : 'info');
        },
      },
      {
        label: t('새 폴더', 'New folder'), sep: true,
        run: () => services.requestDialog({
          kind: 'input', title: t('새 폴더 (| 로 여러 개)', 'New folder (| for multiple)'), value: t('새 폴더', 'New folder'), okLabel: t('만들기', 'Create'),
          onOk: (text) => {
            const names = splitNames(text);
            if (names.length === 0) return;
            void naming.createFolders(row.path, names, () => void load(row.path, true)).then(({ created }) => {
              if (created.length === 0) return;
              expand([row.path], true);
              void load(row.path, true);
              services.showToast(t("새 폴더 '{name}'", "New folder '{name}'", { name: created.join(', ') }), 'ok');
            });
          },
        }),
      },
      ...(row.root ? [] : [
        {
          label: t('이름 바꾸기', 'Rename'),
          run: () => services.requestDialog({
            kind: 'input', title: t('이름 바꾸기', 'Rename'), value: row.name, okLabel: t('변경', 'Rename'),
            onOk: (name) => {
              const next = name.trim();
              if (next === '' || next === row.name) return;
              void naming.rename(row, next, false, () => {
                void load(parent, true);
                services.showToast(t('이름 변경됨', 'Renamed'), 'ok');
              }, () => void load(parent, true));
            },
          }),
        },
        {
          label: t('삭제 (휴지통)', 'Delete (Recycle Bin)'), danger: true,
          run: () => services.requestDialog({
            kind: 'confirm', title: t('삭제', 'Delete'),
            message: t("'{name}'을(를) 휴지통으로 보낼까요?", "Move '{name}' to the Recycle Bin?", { name: row.name }),
            buttons: [
              { label: t('취소', 'Cancel'), action: () => undefined },
              {
                label: t('삭제', 'Delete'), danger: true, primary: true,
                action: () => void api.deleteItems([row.path], false).then(() => {
                  services.pushActivity({ kind: 'delete', paths: [row.path], label: t("삭제 '{name}'", "Delete '{name}'", { name: row.name }) });
                  void load(parent, true);
                  services.showToast(t('삭제됨', 'Deleted'), 'ok');
                }, report),
              },
            ],
          }),
        },
      ]),
    ]);
  };

  return (
    <div className="tree">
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
