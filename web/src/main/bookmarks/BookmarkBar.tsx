// The bookmark bar: one chip per group (a link runs, a folder opens its
// pop-up), rows dropped from the panels, chips and items reordered by drag,
// and the menus of chips, items and the bar.
import { useEffect, useRef, useState } from 'react';
import { t } from '../../i18n/lang';
import type { DragPayload } from '../ops/selection/drag';
import { usePopupClose } from './popup';
import { useWindow } from '../services/context';
import { type BookmarkWindow, askNewGroup, askRenameGroup, askRenameItem, deleteGroup, runItem } from './actions';
import {
  type BookmarkItem, type DropTarget, type DroppedRow, addItem, displayName, dropGroup, dropItem, dropRows, editBookmarks,
  readBookmarks, removeGroup, removeItem, useBookmarkVersion,
} from './store';

export const KIND_GLYPH: Record<BookmarkItem['kind'], string> = { folder: '📁', file: '📄', cli: '⚙', command: '▶' };

const POPUP_WIDTH_ROOM = 380;

type BmPayload = DragPayload & { data: { group: number; index?: number } };

/** Where a drag over the bar would land, from the pointer and the drawn chips and items. */
function dropTargetAt(bar: HTMLElement, p: DragPayload, x: number, y: number, openGroup: number | null): DropTarget {
  const groups = readBookmarks();
  const popup = bar.querySelector('.bm-popup');
  if (popup && openGroup !== null && (p.kind === 'bm-item' || p.kind === 'files')) {
    const r = popup.getBoundingClientRect();
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
      const items = [...popup.querySelectorAll('.bm-item')];
      const i = items.findIndex((el) => {
        const b = el.getBoundingClientRect();
        return b.top + b.height / 2 > y;
      });
      return { kind: 'popup', group: openGroup, index: i < 0 ? items.length : i };
    }
  }
  const chips = [...bar.querySelectorAll<HTMLElement>('.bm-chip')];
  const draggedFolderGroup = p.kind === 'bm-group' && !groups[(p as BmPayload).data.group]?.link;
  if (!draggedFolderGroup) {
    for (const chip of chips) {
      const gi = Number(chip.dataset.group);
      if (groups[gi]?.link) continue;
      const r = chip.getBoundingClientRect();
      if (x >= r.left + r.width * 0.3 && x <= r.right - r.width * 0.3 && y >= r.top && y <= r.bottom) return { kind: 'chip', group: gi };
    }
  }
  const i = chips.findIndex((chip) => {
    const r = chip.getBoundingClientRect();
    return r.left + r.width / 2 > x;
  });
  return { kind: 'bar', index: i < 0 ? chips.length : i };
}

export function BookmarkBar({ bw, folder }: { bw: BookmarkWindow; folder: string | null }) {
  const { services, drag, ops } = useWindow();
  useBookmarkVersion();
  const groups = readBookmarks();
  const [open, setOpen] = useState<{ group: number; left: number; top: number } | null>(null);
  const [target, setTarget] = useState<DropTarget | null>(null);
  const bar = useRef<HTMLDivElement>(null);
  const openRef = useRef(open);
  openRef.current = open;

  usePopupClose(open !== null, bar, () => setOpen(null));

  useEffect(() => {
    const el = bar.current;
    if (!el) return;
    return drag.register(el, {
      accept: (p) => p.kind === 'files' || p.kind === 'bm-group' || p.kind === 'bm-item',
      over: (p, e) => setTarget(dropTargetAt(el, p, e.clientX, e.clientY, openRef.current?.group ?? null)),
      leave: () => setTarget(null),
      drop: (p, e) => {
        const to = dropTargetAt(el, p, e.clientX, e.clientY, openRef.current?.group ?? null);
        setTarget(null);
        if (p.kind === 'files') {
          const rows = (p.data as { items: DroppedRow[] }).items;
          editBookmarks((g) => dropRows(g, rows, to));
        } else if (p.kind === 'bm-item') {
          const d = (p as BmPayload).data;
          editBookmarks((g) => dropItem(g, { group: d.group, index: d.index ?? 0 }, to));
        } else {
          const from = (p as BmPayload).data.group;
          if (openRef.current?.group === from) setOpen(null);
          editBookmarks((g) => dropGroup(g, from, to));
        }
      },
    });
  }, [drag]);

  const toggleChip = (gi: number, chip: HTMLElement) => {
    if (open?.group === gi) return setOpen(null);
    const r = chip.getBoundingClientRect();
    setOpen({ group: gi, left: Math.max(0, Math.min(r.left, window.innerWidth - POPUP_WIDTH_ROOM)), top: r.bottom + 2 });
  };

  const editLink = (gi: number) => ops.openOverlay({ kind: 'bm-edit', target: { kind: 'link', group: gi } });
  const newCommand = () => ops.openOverlay({ kind: 'bm-edit', target: { kind: 'new-link', itemKind: 'command' } });

  const chipMenu = (e: React.MouseEvent, gi: number) => {
    e.preventDefault();
    e.stopPropagation();
    const g = groups[gi];
    const tail = [{ label: t('새 그룹', 'New group'), sep: true, run: () => askNewGroup(services) }];
    services.requestContextMenu(e.clientX, e.clientY, g.link
      ? [
        { label: t('편집…', 'Edit…'), run: () => editLink(gi) },
        { label: t('이름 변경', 'Rename'), run: () => askRenameGroup(services, gi) },
        { label: t('제거', 'Remove'), danger: true, run: () => editBookmarks((x) => removeGroup(x, gi)) },
        ...tail,
      ]
      : [
        { label: t('이름 변경', 'Rename'), run: () => askRenameGroup(services, gi) },
        { label: t('그룹 삭제', 'Delete group'), danger: true, run: () => deleteGroup(services, gi) },
        ...tail,
      ]);
  };

  const itemMenu = (e: React.MouseEvent, gi: number, ii: number) => {
    e.preventDefault();
    e.stopPropagation();
    services.requestContextMenu(e.clientX, e.clientY, [
      { label: t('편집…', 'Edit…'), run: () => ops.openOverlay({ kind: 'bm-edit', target: { kind: 'item', group: gi, index: ii } }) },
      { label: t('이름 변경', 'Rename'), run: () => askRenameItem(services, gi, ii) },
      { label: t('제거', 'Remove'), danger: true, run: () => editBookmarks((x) => removeItem(x, gi, ii)) },
    ]);
  };

  const barMenu = (e: React.MouseEvent) => {
    e.preventDefault();
    services.requestContextMenu(e.clientX, e.clientY, [
      ...(folder ? [{ label: t('현재 탭을 바에 추가', 'Add current tab to bar'), run: () => editBookmarks((g) => dropRows(g, [{ name: '', path: folder, isDir: true }], { kind: 'bar', index: g.length })) }] : []),
      { label: t('명령/CLI 추가…', 'New command/CLI…'), run: newCommand },
      { label: t('새 그룹', 'New group'), run: () => askNewGroup(services) },
    ]);
  };

  const opened = open ? groups[open.group] : undefined;

  return (
    <div className="bookmark-bar" ref={bar} onContextMenu={barMenu}>
      {groups.length === 0 && <span className="bm-hint">{t('폴더·파일을 여기에 끌어다 놓아 바에 추가하세요', 'Drag folders or files here to add them to the bar')}</span>}
      {groups.map((g, gi) => {
        const cls = ['bm-chip', g.link && 'link', open?.group === gi && 'open', target?.kind === 'chip' && target.group === gi && 'drop'];
        return [
          target?.kind === 'bar' && target.index === gi ? <span key={`c${gi}`} className="bm-caret" /> : null,
          <button
            key={`g${gi}`}
            className={cls.filter(Boolean).join(' ')}
            data-group={gi}
            title={g.link ? g.link.path : g.name}
            onMouseDown={(e) => e.button === 0 && drag.press(e, { kind: 'bm-group', data: { group: gi }, label: g.name, count: 1 })}
            onClick={(e) => (g.link ? void runItem(bw, g.link) : toggleChip(gi, e.currentTarget))}
            onContextMenu={(e) => chipMenu(e, gi)}
          >
            <span className="bm-glyph">{g.link ? g.link.icon || KIND_GLYPH[g.link.kind] : '📂'}</span>
            <span className="bm-name">{g.name}</span>
          </button>,
        ];
      })}
      {target?.kind === 'bar' && target.index >= groups.length && <span className="bm-caret" />}
      <button className="bm-add" title={t('새 그룹', 'New group')} onClick={() => askNewGroup(services)}>+</button>
      {open && opened && !opened.link && (
        <div className="bm-popup" style={{ left: open.left, top: open.top }} onContextMenu={(e) => e.stopPropagation()}>
          {opened.items.length === 0 && <div className="bm-empty">{t('비어 있음 — 항목을 끌어다 놓으세요', 'Empty — drop items here')}</div>}
          {opened.items.map((item, ii) => [
            target?.kind === 'popup' && target.index === ii ? <div key={`c${ii}`} className="bm-caret-h" /> : null,
            <div
              key={`i${ii}`}
              className="bm-item"
              data-index={ii}
              title={item.path}
              onMouseDown={(e) => e.button === 0 && drag.press(e, { kind: 'bm-item', data: { group: open.group, index: ii }, label: displayName(item), count: 1 })}
              onClick={() => {
                setOpen(null);
                void runItem(bw, item);
              }}
              onContextMenu={(e) => itemMenu(e, open.group, ii)}
            >
              <span className="bm-glyph">{item.icon || KIND_GLYPH[item.kind]}</span>
              <span className="bm-name">{displayName(item)}</span>
            </div>,
          ])}
          {target?.kind === 'popup' && target.index >= opened.items.length && <div className="bm-caret-h" />}
          {folder && (
            <div className="bm-item bm-add-current" onClick={() => editBookmarks((g) => addItem(g, open.group, { kind: 'folder', path: folder, label: folderName(folder) }))}>
              <span className="bm-glyph">+</span>
              <span className="bm-name">{t('현재 탭 등록하기', 'Add current tab')}</span>
            </div>
          )}
        </div>
      )}
    </div>
  );
}

const folderName = (path: string) => path.replace(/\/+$/, '').split('/').pop() || path;

