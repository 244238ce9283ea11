// A panel's tab bar: switching, multi-selection, closing, locks, dragging
// inside the bar and to the other panel's bar, and the tab menu.
import { useState } from 'react';
import { shownText } from '../../api/format';
import { t } from '../../i18n/lang';
import type { Settings } from '../../settings/settings';
import type { Controller } from '../controller';
import { baseName, displayName, isVirtual } from '../path/pathKinds';
import { actionLabel } from '../ops/actions/labels';
import type { ContextMenuItem } from '../services/context';
import type { Side } from '../types';
import { type TabList, rangeSelection } from './tabOps';

const DRAG_TYPE = 'application/x-bm-tab';

function tabLabel(cwd: string): string {
  if (isVirtual(cwd)) return displayName(cwd);
  return shownText(baseName(cwd) || cwd);
}

export interface TabBarProps {
  side: Side;
  list: TabList;
  dual: boolean;
  settings: Settings;
  ctl: Controller;
  keys: (action: string) => string;
  activate(): void;
  openMenu(x: number, y: number, items: ContextMenuItem[]): void;
}

export function TabBar(p: TabBarProps) {
  const [multi, setMulti] = useState<Set<number>>(new Set());
  const [anchor, setAnchor] = useState(0);
  const [dropBefore, setDropBefore] = useState<number | null>(null);
  const { side, list, ctl } = p;
  const count = list.tabs.length;
  const clearMulti = () => setMulti(new Set());

  const click = (e: React.MouseEvent, i: number) => {
    if (e.shiftKey) return setMulti(rangeSelection(anchor, i, count));
    if (e.ctrlKey || e.metaKey) {
      const next = new Set(multi);
      if (next.has(i)) next.delete(i);
      else next.add(i);
      setAnchor(i);
      return setMulti(next);
    }
    setAnchor(i);
    clearMulti();
    ctl.tabSwitch(side, i);
  };

  const menu = (e: React.MouseEvent, i: number) => {
    e.preventDefault();
    p.activate();
    const acted = multi.has(i) ? [...multi].sort((a, b) => a - b) : [i];
    const n = acted.length;
    const lock = list.tabs[i].lock;
    const items: ContextMenuItem[] = [
      n > 1
        ? { label: t('좌우로 분할 ({n}개)', 'Split left/right ({n})', { n }), run: () => ctl.tabSendToOther(side, acted) }
        : p.dual
          ? { label: t('반대 패널로 보내기', 'Send to other panel'), run: () => ctl.tabSendToOther(side, acted) }
          : {
              label: t('분할 — 두 번째 패널로', 'Split — to second panel'),
              shortcut: p.keys('split'),
              run: () => ctl.tabSendToOther(side, acted),
            },
      { separator: true },
      { label: t('잠금 해제', 'Unlock'), checked: lock === 'none', run: () => ctl.tabSetLock(side, i, 'none') },
      { label: t('잠금 — 이동 허용', 'Lock — allow navigation'), checked: lock === 'allow', run: () => ctl.tabSetLock(side, i, 'allow') },
      { label: t('잠금 — 이동 시 새 탭', 'Lock — open new tab on navigate'), checked: lock === 'tab', run: () => ctl.tabSetLock(side, i, 'tab') },
      { separator: true },
      { label: actionLabel('tab-new'), shortcut: p.keys('tab-new'), run: () => ctl.tabNew(side) },
      n > 1
        ? { label: t('선택 탭 닫기 ({n}개)', 'Close selected tabs ({n})', { n }), danger: true, run: () => { clearMulti(); ctl.tabCloseMany(side, acted); } }
        : { label: actionLabel('tab-close'), shortcut: p.keys('tab-close'), danger: true, run: () => { clearMulti(); ctl.tabClose(side, i); } },
    ];
    p.openMenu(e.clientX, e.clientY, items);
  };

  const dropIndexAt = (e: React.DragEvent): number => {
    const el = (e.target as HTMLElement).closest('[data-tab]');
    return el ? Number(el.getAttribute('data-tab')) : count;
  };

  const tooltip = t(
    '클릭: 전환 · Shift/Ctrl+클릭: 다중 선택 · 더블클릭/가운데클릭: 닫기 · 우클릭: 메뉴(분할·잠금·닫기) · 드래그: 순서 변경 / 반대 패널로',
    'Click: switch · Shift/Ctrl+click: multi-select · Double/Middle-click: close · Right-click: menu (split·lock·close) · Drag: reorder / to other panel',
  );

  return (
    <div
      className={`tab-bar${p.settings.tabFullWidth ? ' full-tabs' : ''}`}
      role="tablist"
      onDragOver={(e) => {
        if (!e.dataTransfer.types.includes(DRAG_TYPE)) return;
        e.preventDefault();
        setDropBefore(dropIndexAt(e));
      }}
      onDragLeave={() => setDropBefore(null)}
      onDrop={(e) => {
        setDropBefore(null);
        const raw = e.dataTransfer.getData(DRAG_TYPE);
        if (!raw) return;
        e.preventDefault();
        const from = JSON.parse(raw) as { panel: Side; idx: number };
        clearMulti();
        if (from.panel === side) ctl.tabReorder(side, from.idx, dropIndexAt(e));
        else ctl.tabDropFromOther(side, from.idx);
      }}
    >
      {list.tabs.map((tab, i) => {
        const locked = tab.lock !== 'none';
        const iconOnly = p.settings.lockedTabIconOnly && locked && !isVirtual(tab.cwd);
        const cls = ['tab', i === list.active && 'cur', multi.has(i) && 'sel', locked && 'locked', iconOnly && 'icon-only', dropBefore === i && 'drop-before']
          .filter(Boolean)
          .join(' ');
        return (
          <div
            key={i}
            data-tab={i}
            className={cls}
            role="tab"
            aria-selected={i === list.active}
            title={`${tab.cwd}\n${tooltip}`}
            draggable
            onDragStart={(e) => {
              e.dataTransfer.setData(DRAG_TYPE, JSON.stringify({ panel: side, idx: i }));
              e.dataTransfer.setData('text/plain', tabLabel(tab.cwd));
              e.dataTransfer.effectAllowed = 'move';
            }}
            onClick={(e) => click(e, i)}
            onDoubleClick={() => ctl.tabClose(side, i)}
            onAuxClick={(e) => e.button === 1 && ctl.tabClose(side, i)}
            onContextMenu={(e) => menu(e, i)}
          >
            {locked && !iconOnly && (
              <span
                className="pin"
                title={tab.lock === 'tab' ? t('잠금 — 이동 시 새 탭', 'Locked — opens new tab on navigate') : t('잠금 — 이동 허용', 'Locked — navigation allowed')}
              >
                {tab.lock === 'tab' ? '📌' : '🔒'}
              </span>
            )}
            {!isVirtual(tab.cwd) && <span className="tab-ico">📁</span>}
            {!iconOnly && <span className="tab-label">{tabLabel(tab.cwd)}</span>}
            {count > 1 && !locked && (
              <button
                className="tab-close"
                title={t('탭 닫기 (Ctrl+W)', 'Close tab (Ctrl+W)')}
                aria-label={t('탭 닫기', 'Close tab')}
                onClick={(e) => {
                  e.stopPropagation();
                  ctl.tabClose(side, i);
                }}
              >
                ✕
              </button>
            )}
          </div>
        );
      })}
      <button className="tab-add" title={t('새 탭 (Ctrl+T)', 'New tab (Ctrl+T)')} onClick={() => ctl.tabNew(side)}>
        +
      </button>
    </div>
  );
}
