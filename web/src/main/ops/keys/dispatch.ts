// Carries out a key press of the main window: an action of the key map, or
// one of the list's fixed keys (cursor, selection, Enter, Tab, Escape).
import { parentPath } from '../../path/pathKinds';
import { panelCan } from '../../places';
import type { Side } from '../../types';
import type { ActionId } from '../actions/table';
import { moveCursor, selectNone, toggleName } from '../selection/selection';
import type { OpsApi, PanelAccess } from '../window';
import type { KeyPress } from './combo';
import { type FixedKey, decideKey } from './keyHandler';

export interface KeyDeps extends PanelAccess {
  api: OpsApi;
  lookup(): ReadonlyMap<string, ActionId>;
  /** An overlay takes the keys. */
  overlayOpen(): boolean;
  runAction(id: ActionId): void;
  closeFilter(x: Side): void;
  quickSearch(char: string): void;
}

const other = (s: Side): Side => (s === 0 ? 1 : 0);

function isEditable(el: Element | null): boolean {
  const e = el as HTMLElement | null;
  if (!e || !e.tagName) return false;
  return e.tagName === 'INPUT' || e.tagName === 'TEXTAREA' || e.tagName === 'SELECT' || e.isContentEditable;
}

export function createKeyDispatch(d: KeyDeps) {
  const { ctl } = d;

  function toggleCursorRow(x: Side) {
    const p = d.panel(x);
    const r = d.rows(x);
    const cur = r[p.cursor];
    if (!cur || cur.isUp) return;
    d.updatePanel(x, (q) => toggleName(q, r, cur.name, true));
    if (cur.isDir && cur.size === 0 && panelCan(p, 'localFiles')) {
      d.api.dirSize(cur.path).then((v) => {
        const size = typeof v === 'number' ? v : Number((v as { size?: unknown })?.size);
        if (!Number.isFinite(size)) return;
        ctl.rememberFolderSize(cur.path, size);
        d.updatePanel(x, (q) => ({ ...q, entries: q.entries.map((e) => (e.path === cur.path ? { ...e, size } : e)) }));
      }, () => undefined);
    }
  }

  function moveBy(x: Side, key: FixedKey, extend: boolean) {
    const p = d.panel(x);
    const r = d.rows(x);
    const g = d.win.grid(x);
    const mode = d.win.viewMode(x) === 'canvas' ? 'thumbs' : d.win.viewMode(x);
    const vertical = mode === 'thumbs' ? Math.max(1, g.cross) : 1;
    const sideways = mode === 'thumbs' ? 1 : mode === 'brief' ? Math.max(1, g.cross) : 0;
    const delta: Partial<Record<FixedKey, number>> = {
      up: -vertical, down: vertical, left: -sideways, right: sideways, 'page-up': -g.page, 'page-down': g.page,
    };
    let to: number;
    if (key === 'home') to = 0;
    else if (key === 'end') to = r.length - 1;
    else if (delta[key] === 0) return;
    else to = p.cursor + (delta[key] ?? 0);
    d.updatePanel(x, (q) => moveCursor(q, r, to, extend));
  }

  function openInTab(key: 'tab-left' | 'tab-right') {
    const x = d.side();
    const p = d.panel(x);
    const cur = d.rows(x)[p.cursor];
    if (!cur || !panelCan(p, 'disk')) return;
    const folder = cur.isUp ? parentPath(p.cwd) : cur.isDir ? cur.path : null;
    if (folder) ctl.openPathInNewTab(key === 'tab-left' ? 0 : 1, folder);
  }

  function escape(x: Side) {
    const p = d.panel(x);
    if (p.branch && p.selected.size === 0) return ctl.toggleBranchView(x);
    if (p.selected.size > 0) d.updatePanel(x, (q) => selectNone(q));
  }

  function fixedKey(key: FixedKey, shift: boolean) {
    const x = d.side();
    switch (key) {
      case 'tab':
        if (d.win.dual()) d.win.active.set(() => other(x));
        return;
      case 'tab-left':
      case 'tab-right':
        return openInTab(key);
      case 'enter': {
        const cur = d.rows(x)[d.panel(x).cursor];
        if (cur) ctl.openRow(x, cur);
        return;
      }
      case 'space':
        return toggleCursorRow(x);
      case 'insert':
        toggleCursorRow(x);
        return moveBy(x, 'down', false);
      case 'escape':
        return escape(x);
      default:
        return moveBy(x, key, shift);
    }
  }

  return function handleKey(e: KeyPress & { target: EventTarget | null; preventDefault(): void; defaultPrevented?: boolean }) {
    if (e.defaultPrevented || d.overlayOpen()) return;
    const el = e.target as Element | null;
    if (el?.closest?.('.qv-md, .qv-text')) return;
    const filterInput = !!el?.classList?.contains('filter-input');
    const x = d.side();
    const decision = decideKey(e, { editable: isEditable(el), filterInput, filterText: d.panel(x).filter }, d.lookup());
    if (!decision) return;
    e.preventDefault();
    switch (decision.kind) {
      case 'action':
        return d.runAction(decision.id);
      case 'here':
        return d.runAction(`${decision.id}-here`);
      case 'close-filter':
        return d.closeFilter(x);
      case 'quick':
        return d.quickSearch(decision.char);
      case 'fixed':
        return fixedKey(decision.key, decision.shift);
    }
  };
}
