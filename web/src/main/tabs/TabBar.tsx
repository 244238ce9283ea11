// A panel's tab bar: switching, multi-selection, closing, locks, dragging
// (through the window's pointer drag manager, kind "tab") inside the bar and
// to the other panel's bar, and the tab menu.
import { useEffect, useRef, useState } from 'react';
import { t } from '../../i18n/lang';
import type { Settings } from '../../settings/settings';
import type { Controller } from '../controller';
import { tabName } from '../path/pathKinds';
import { placeCan } from '../places';
import { actionLabel } from '../ops/actions/labels';
import type { ContextMenuItem } from '../services/context';
import type { Side } from '../types';
import { useOps } from '../ops/OpsRoot';
import type { DragPayload } from '../ops/selection/drag';
import { type TabList, multiSelected } from './tabOps';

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

/** What a dragged tab carries. */
interface TabDrag {
  panel: Side;
  idx: number;
}

/** The drop position under the pointer: the tab it lands before, or the count after the last. */
function dropIndexAt(bar: Element, x: number, y: number, count: number): number {
  const el = document.elementFromPoint(x, y)?.closest('[data-tab]');
  return el && bar.contains(el) ? Number(el.getAttribute('data-tab')) : count;
}

export function TabBar(p: TabBarProps) {
  const { drag } = useOps();
  const [dropBefore, setDropBefore] = useState<number | null>(null);
  const bar = useRef<HTMLDivElement>(null);
  const { side, list, ctl } = p;
  const count = list.tabs.length;
  const multi = new Set(list.multi);
  const latest = useRef({ count, ctl });
  latest.current = { count, ctl };

  useEffect(() => {
    const el = bar.current;
    if (!el) return;
    return drag.register(el, {
      accept: (d) => d.kind === 'tab',
      over: (_, e) => setDropBefore(dropIndexAt(el, e.clientX, e.clientY, latest.current.count)),
      leave: () => setDropBefore(null),
      drop: (d, e) => {
        setDropBefore(null);
        const from = d.data as TabDrag;
        const { ctl: c, count: n } = latest.current;
        if (from.panel === side) c.tabReorder(side, from.idx, dropIndexAt(el, e.clientX, e.clientY, n));
        else c.tabDropFromOther(side, from.idx);
      },
    });
  }, [drag, side]);

  const press = (e: React.MouseEvent, i: number) => {
    if (e.button !== 0 || (e.target as Element).closest('.tab-close')) return;
    const payload: DragPayload = { kind: 'tab', data: { panel: side, idx: i } satisfies TabDrag, label: tabName(list.tabs[i].cwd), count: 1 };
    drag.press(e, payload);
  };

  const menu = (e: React.MouseEvent, i: number) => {
    e.preventDefault();
    p.activate();
    const acted = multi.has(i) ? multiSelected(list) : [i];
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
      { label: t('잠금 해제', 'Unlock'), check: lock === 'none', run: () => ctl.tabSetLock(side, i, 'none') },
      { label: t('잠금 — 이동 허용', 'Lock — allow navigation'), check: lock === 'allow', run: () => ctl.tabSetLock(side, i, 'allow') },
      { label: t('잠금 — 이동 시 새 탭', 'Lock — open new tab on navigate'), check: lock === 'tab', run: () => ctl.tabSetLock(side, i, 'tab') },
      { separator: true },
      { label: actionLabel('tab-new'), shortcut: p.keys('tab-new'), run: () => ctl.tabNew(side) },
      n > 1
        ? { label: t('선택 탭 닫기 ({n}개)', 'Close selected tabs ({n})', { n }), danger: true, run: () => ctl.tabCloseMany(side, acted) }
        : { label: actionLabel('tab-close'), shortcut: p.keys('tab-close'), danger: true, run: () => ctl.tabClose(side, i) },
    ];
    p.openMenu(e.clientX, e.clientY, items);
  };

  const tooltip = t(
    '클릭: 전환 · Shift/Ctrl+클릭: 다중 선택 · 더블클릭/가운데클릭: 닫기 · 우클릭: 메뉴(분할·잠금·닫기) · 드래그: 순서 변경 / 반대 패널로',
    'Click: switch · Shift/Ctrl+click: multi-select · Double/Middle-click: close · Right-click: menu (split·lock·close) · Drag: reorder / to other panel',
  );

  return (
    <div ref={bar} className={`tab-bar${p.settings.tabFullWidth ? ' full-tabs' : ''}`} role="tablist">
      {list.tabs.map((tab, i) => {
        const locked = tab.lock !== 'none';
        const onDisk = placeCan(tab.cwd, 'disk');
        const iconOnly = p.settings.lockedTabIconOnly && locked && onDisk;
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
            onMouseDown={(e) => press(e, i)}
            onClick={(e) => ctl.tabClick(side, i, { shift: e.shiftKey, ctrl: e.ctrlKey || e.metaKey })}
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
            {onDisk && <span className="tab-ico">📁</span>}
            {!iconOnly && <span className="tab-label">{tabName(tab.cwd)}</span>}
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
