// Tab lists of a panel and every operation on them, as pure functions.
// Each answers the new list (and the folder the panel should then show), or
// the reason it refused; the caller shows refusals and drives navigation.
import { t } from '../../i18n/lang';
import type { TabLock } from '../../settings/stored';

export type { TabLock };

export interface TabEntry {
  cwd: string;
  lock: TabLock;
}
export interface TabList {
  tabs: TabEntry[];
  active: number;
  /**
   * The multi-selected tabs (indexes) and the anchor of Shift ranges. Every
   * operation that changes the list answers a list without them, so a stale
   * index never points at another tab.
   */
  multi?: readonly number[];
  anchor?: number;
}

export type Refusal = 'last-tab' | 'locked' | 'none-closable' | 'cannot-move-last' | 'cannot-move-all';
export type Refused = { refusal: Refusal };
export type Changed = { list: TabList; navigate?: string };

export function isRefused<T extends object>(r: T | Refused): r is Refused {
  return 'refusal' in r;
}

export function refusalText(r: Refusal): string {
  switch (r) {
    case 'last-tab':
      return t('마지막 탭은 닫을 수 없습니다', 'Cannot close the last tab');
    case 'locked':
      return t('잠긴 탭입니다 — 우클릭으로 잠금을 해제하세요', 'This tab is locked — right-click to unlock it');
    case 'none-closable':
      return t('닫을 수 있는 탭이 없습니다 (잠김)', 'No closable tabs (locked)');
    case 'cannot-move-last':
      return t('마지막 탭은 옮길 수 없습니다', 'Cannot move the last tab');
    case 'cannot-move-all':
      return t('패널의 모든 탭을 옮길 수는 없습니다 — 최소 하나는 남겨 주세요', 'Cannot move every tab — keep at least one');
  }
}

export const singleTab = (cwd: string): TabList => ({ tabs: [{ cwd, lock: 'none' }], active: 0 });

export const activeTab = (l: TabList): TabEntry => l.tabs[l.active];

function insertAfterActive(l: TabList, tab: TabEntry): TabList {
  const tabs = [...l.tabs];
  tabs.splice(l.active + 1, 0, tab);
  return { tabs, active: l.active + 1 };
}

/** A new tab on the current folder, after the active one; nothing is reloaded. */
export function newTab(l: TabList, cwd: string): TabList {
  return insertAfterActive(l, { cwd, lock: 'none' });
}

export function openInNewTab(l: TabList, path: string): Changed {
  return { list: insertAfterActive(l, { cwd: path, lock: 'none' }), navigate: path };
}

export function switchTo(l: TabList, index: number): Changed {
  if (index < 0 || index >= l.tabs.length) return { list: l };
  return { list: { ...l, active: index }, navigate: l.tabs[index].cwd };
}

export function nextTab(l: TabList): Changed {
  if (l.tabs.length < 2) return { list: l };
  return switchTo(l, (l.active + 1) % l.tabs.length);
}

export function setLock(l: TabList, index: number, lock: TabLock): TabList {
  if (!l.tabs[index]) return l;
  return { tabs: l.tabs.map((t, i) => (i === index ? { ...t, lock } : t)), active: l.active };
}

/** The active tab follows the folder its panel shows. */
export function followFolder(l: TabList, cwd: string): TabList {
  if (activeTab(l).cwd === cwd) return l;
  return { ...l, tabs: l.tabs.map((t, i) => (i === l.active ? { ...t, cwd } : t)) };
}

export function closeTab(l: TabList, index = l.active): Changed | Refused {
  if (l.tabs.length <= 1) return { refusal: 'last-tab' };
  const tab = l.tabs[index];
  if (!tab) return { list: l };
  if (tab.lock !== 'none') return { refusal: 'locked' };
  const tabs = l.tabs.filter((_, i) => i !== index);
  if (index < l.active) return { list: { tabs, active: l.active - 1 } };
  if (index > l.active) return { list: { tabs, active: l.active } };
  const active = Math.min(l.active, tabs.length - 1);
  return { list: { tabs, active }, navigate: tabs[active].cwd };
}

function distinctExisting(l: TabList, indexes: number[]): number[] {
  return [...new Set(indexes)].filter((i) => i >= 0 && i < l.tabs.length).sort((a, b) => a - b);
}

export function closeMany(l: TabList, indexes: number[]): Changed | Refused {
  const closable = distinctExisting(l, indexes).filter((i) => l.tabs[i].lock === 'none');
  if (closable.length === 0) return { refusal: 'none-closable' };
  if (closable.length === l.tabs.length) return { refusal: 'last-tab' };
  const gone = new Set(closable);
  const tabs = l.tabs.filter((_, i) => !gone.has(i));
  if (!gone.has(l.active)) {
    const active = l.active - closable.filter((i) => i < l.active).length;
    return { list: { tabs, active } };
  }
  const active = Math.min(l.active, tabs.length - 1);
  return { list: { tabs, active }, navigate: tabs[active].cwd };
}

/** Dragging the tab at `from` to the drop position `to` (the index it lands before). */
export function reorder(l: TabList, from: number, to: number): TabList {
  const n = l.tabs.length;
  if (from < 0 || from >= n) return l;
  const p = Math.max(0, Math.min(n - 1, from < to ? to - 1 : to));
  if (p === from) return l;
  const tabs = [...l.tabs];
  const [moved] = tabs.splice(from, 1);
  tabs.splice(p, 0, moved);
  let active = l.active;
  if (l.active === from) active = p;
  else {
    if (active > from) active -= 1;
    if (active >= p) active += 1;
  }
  return { tabs, active };
}

export interface AcrossResult {
  source: TabList;
  target: TabList;
  sourceNavigate?: string;
  targetNavigate: string;
}

/** A tab dragged from the other panel's bar: appended to this one and made active. */
export function dropAcross(source: TabList, target: TabList, index: number): AcrossResult | Refused {
  if (source.tabs.length <= 1) return { refusal: 'cannot-move-last' };
  const moved = source.tabs[index];
  if (!moved) return { source, target, targetNavigate: activeTab(target).cwd };
  const rest = source.tabs.filter((_, i) => i !== index);
  let active = source.active;
  let sourceNavigate: string | undefined;
  if (source.active > index) active -= 1;
  else if (source.active === index) {
    active = Math.min(index, rest.length - 1);
    sourceNavigate = rest[active].cwd;
  }
  const tabs = [...target.tabs, moved];
  return {
    source: { tabs: rest, active },
    target: { tabs, active: tabs.length - 1 },
    sourceNavigate,
    targetNavigate: moved.cwd,
  };
}

/** Send one tab, or split several (the first stays), to the other panel. */
export function sendToOther(source: TabList, other: TabList, indexes: number[]): AcrossResult | Refused {
  const acted = distinctExisting(source, indexes);
  if (acted.length === 0) return { source, target: other, targetNavigate: activeTab(other).cwd };
  const moving = acted.length >= 2 ? acted.slice(1) : acted;
  if (moving.length >= source.tabs.length) return { refusal: 'cannot-move-all' };
  const gone = new Set(moving);
  const rest = source.tabs.filter((_, i) => !gone.has(i));
  const movedTabs = moving.map((i) => source.tabs[i]);
  let active: number;
  if (acted.length >= 2) active = acted[0] - moving.filter((i) => i < acted[0]).length;
  else if (gone.has(source.active)) active = Math.min(source.active, rest.length - 1);
  else active = source.active - moving.filter((i) => i < source.active).length;
  const before = activeTab(source);
  const after = rest[active];
  const tabs = [...other.tabs, ...movedTabs];
  return {
    source: { tabs: rest, active },
    target: { tabs, active: tabs.length - 1 },
    sourceNavigate: after !== before ? after.cwd : undefined,
    targetNavigate: movedTabs[movedTabs.length - 1].cwd,
  };
}

/** The multi-selected tabs, ascending. */
export const multiSelected = (l: TabList): number[] => [...(l.multi ?? [])].sort((a, b) => a - b);

export interface TabClick {
  shift: boolean;
  ctrl: boolean;
}

/**
 * A click on a tab: Shift selects the range from the anchor, Ctrl toggles the
 * tab and makes it the anchor, a plain click makes it the anchor, clears the
 * multi-selection and switches to it.
 */
export function clickTab(l: TabList, index: number, mods: TabClick): Changed {
  if (index < 0 || index >= l.tabs.length) return { list: l };
  if (mods.shift) return { list: { ...l, multi: [...rangeSelection(l.anchor ?? 0, index, l.tabs.length)] } };
  if (mods.ctrl) {
    const multi = new Set(l.multi);
    if (multi.has(index)) multi.delete(index);
    else multi.add(index);
    return { list: { ...l, multi: [...multi], anchor: index } };
  }
  const r = switchTo(l, index);
  return { ...r, list: { tabs: r.list.tabs, active: r.list.active, anchor: index } };
}

/** Shift-click range between the anchor (clamped) and the clicked tab. */
export function rangeSelection(anchor: number, clicked: number, count: number): Set<number> {
  const a = Math.max(0, Math.min(anchor, count - 1));
  const out = new Set<number>();
  for (let i = Math.min(a, clicked); i <= Math.max(a, clicked); i++) out.add(i);
  return out;
}
