// How the main window hosts its operations: one hook that feeds them with
// events and keys (the window's model builds them), the overlays, the menu
// bar, and the per-panel pieces (row mouse rules, drag and drop, filter bar,
// rename field). They reach the
// operations through the window's one context (`services/context.tsx`).
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useEvent } from '../../api/events';
import { t } from '../../i18n/lang';
import { shownCount } from '../panel/footer';
import { type PanelState, visibleRows } from '../panel/panelState';
import { NETWORK } from '../path/pathKinds';
import { useWindow } from '../services/context';
import type { Toast } from '../services/toasts';
import type { Row, Side } from '../types';
import type { ActivityEntry } from './jobs/activity';
import type { JobChip } from './jobs/jobs';
import type { Keymap } from './keys/keymap';
import { menuBar } from './menus/menuBar';
import type { Ops, OpsUi, OpsWindow } from './ops';
import { actedOnRows } from './selection/selection';
import type { DragManager, DragPayload } from './selection/drag';
import { dragOutFiles } from './selection/dragOut';
import { OverlayHost, preloadOverlays } from './overlays/registry';
import { JobStrip, Toasts } from './ui/Feedback';
import { MenuBar } from './ui/MenuBar';
import './ops.css';
import { panelCan, panelWords } from '../places';

export interface OpsView {
  ops: Ops;
  ui: OpsUi;
  keymap: Keymap;
  jobs: JobChip[];
  toasts: Toast[];
  activity: ActivityEntry[];
  drag: DragManager;
  win: OpsWindow;
}

/** The window's operations and their state, from the window's one context. */
export const useOps = useWindow;

/** Overlay code loads this long after the window starts, before anyone asks for it. */
const OVERLAY_PRELOAD_MS = 300;

/** What the hook needs of the window's model: the operations and what they were built over. */
export interface OpsHost {
  ops: Ops;
  win: OpsWindow;
  drag: DragManager;
}

/** What the operations draw, from the window's state. */
export interface OpsState {
  ui: OpsUi;
  keymap: Keymap;
  jobs: JobChip[];
  toasts: Toast[];
  activity: ActivityEntry[];
  /** Both panels have been drawn at start: what starts outside programs waits for it. */
  drawn: boolean;
}

/** Keeps the window's operations fed with events and keys; the operations themselves are the model's. */
export function useOpsRoot({ ops, win, drag }: OpsHost, { ui, keymap, jobs, toasts, activity, drawn }: OpsState): OpsView {
  useEvent('fileop-progress', (p) => ops.jobs.progress(p));
  useEvent('wfx-request', (r) => ops.remote.request(r));
  useEvent('wfx-log', (l) => ops.remote.log(l));
  useEffect(() => ops.remote.registerConnections(), [ops]);
  const { rcloneEnabled, rclonePath } = win.settings();
  // rclone is asked for its remotes once the panels are drawn: starting it sooner slows the window's first frame.
  useEffect(() => {
    if (drawn) void ops.remote.refreshRclone({ rcloneEnabled, rclonePath });
  }, [ops, rcloneEnabled, rclonePath, drawn]);
  useEvent('window-file-drop', (d) => ops.drops.outsideDrop(d.paths, d.position.x, window.devicePixelRatio || 1, window.innerWidth, d.position.y));
  useEffect(() => {
    const idle = setTimeout(() => void preloadOverlays(), OVERLAY_PRELOAD_MS);
    return () => clearTimeout(idle);
  }, []);
  useEffect(() => {
    const key = (e: KeyboardEvent) => ops.handleKey(e);
    window.addEventListener('keydown', key);
    return () => window.removeEventListener('keydown', key);
  }, [ops]);

  return useMemo(() => ({ ops, ui, keymap, jobs, toasts, activity, drag, win }), [ui, keymap, jobs, toasts, activity]);
}

// ---- overlays and the menu bar ----------------------------------------------------------

/** The open overlays, the job strip and the toasts. */
export function OpsOverlays() {
  const { ops, jobs, toasts } = useOps();
  return (
    <>
      <OverlayHost />
      <JobStrip jobs={jobs} cancel={ops.cancelJob} />
      <Toasts toasts={toasts} press={ops.toasts.press} />
    </>
  );
}

export function OpsMenuBar() {
  const { ops, keymap, win } = useOps();
  const st = win.settings();
  if (!st.menuBar) return null;
  const side = win.active.get();
  const p = win.panels.get()[side];
  const menus = menuBar(ops.registry, keymap, {
    dual: win.dual(), branch: p.branch, viewMode: win.viewMode(side), sortKey: p.sortKey, showHidden: st.showHidden,
    quickview: win.quickview?.() ?? false, bookmarkBar: st.bookmarkBar, projectBar: st.projectBar, menuBar: st.menuBar,
  }, {
    sort: (key) => win.ctl.sortBy(win.active.get(), key),
    toggleSetting: (key) => win.updateSettings({ [key]: !st[key] }),
    openSite: (guide) => ops.runAction(guide ? 'guide-web' : 'maker-site'),
  });
  return <MenuBar menus={menus} />;
}

// ---- panels ------------------------------------------------------------------------------------

const indexOf = (target: EventTarget | null): number => {
  const el = (target as Element | null)?.closest?.('[data-index]');
  return el ? Number(el.getAttribute('data-index')) : -1;
};

const modsOf = (e: React.MouseEvent) => ({ ctrl: e.ctrlKey, shift: e.shiftKey, alt: e.altKey, meta: e.metaKey });

const inField = (target: EventTarget | null) => !!(target as Element | null)?.closest?.('input, textarea, select');

/** A row drag; outside archives, leaving the window hands it to the desktop (`outside`). */
function rowPayload(side: Side, p: PanelState, rows: Row[], index: number, outside: (items: Row[]) => void): DragPayload | null {
  const row = rows[index];
  // Rows of a remote folder travel inside the window only (a drop downloads them); the network's top has none.
  if (!row || row.isUp || p.cwd === NETWORK) return null;
  const items = p.selected.has(row.name) ? actedOnRows({ ...p, cursor: index }, rows) : [row];
  const exit = !panelCan(p, 'listing') ? undefined : () => {
    outside(items);
    return true;
  };
  return {
    exit,
    kind: 'files',
    data: {
      items: items.map(({ name, path, isDir, size, modified }) => ({ name, path, isDir, size, modified })),
      srcPanel: side,
      fromArchive: panelWords(p) === 'archive',
    },
    label: items.length === 1 ? items[0].name : t('{n}개 항목', '{n} items', { n: items.length }),
    count: items.length,
  };
}

/** Event handlers for a panel's body: the mouse rules on rows and the row drag. */
export function usePanelBody(side: Side) {
  const { ops, drag, win } = useOps();
  const wasActive = useRef(false);
  const body = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = body.current;
    if (!el) return;
    let marked: Element | null = null;
    const mark = (row: Element | null) => {
      marked?.classList.remove('droptarget');
      marked = row;
      marked?.classList.add('droptarget');
    };
    return drag.register(el, {
      accept: (p) => p.kind === 'files' && (p.data as { srcPanel: Side }).srcPanel !== side,
      over: (_, e) => {
        el.classList.add('drop-hover');
        const row = document.elementFromPoint(e.clientX, e.clientY)?.closest('[data-folder-path]') ?? null;
        mark(row && el.contains(row) ? row : null);
      },
      leave: () => {
        el.classList.remove('drop-hover');
        mark(null);
      },
      drop: (p, e) => {
        el.classList.remove('drop-hover');
        const under = marked?.getAttribute('data-folder-path') ?? null;
        const folder = under ?? win.panels.get()[side].cwd;
        mark(null);
        const data = p.data as { items: { name: string; path: string; isDir: boolean; size: number; modified: number }[]; srcPanel: Side };
        const rows = data.items.map((i) => ({ ...i, ext: '', hidden: false, readonly: false }));
        if (ops.archives.drop(side, rows, data.srcPanel, under)) return;
        ops.drops.confirmDrop(data.items, folder);
      },
    });
  }, [drag, ops, side]);

  return {
    ref: body,
    onPointerDownCapture: () => {
      wasActive.current = win.active.get() === side;
    },
    onMouseDownCapture: (e: React.MouseEvent) => {
      const i = indexOf(e.target);
      if (e.button === 1) e.preventDefault();
      if (e.button !== 0 || i < 0 || inField(e.target)) return;
      const p = win.panels.get()[side];
      const rows = visibleRows(p, { showHidden: win.settings().showHidden });
      const payload = rowPayload(side, p, rows, i, (items) => dragOutFiles(items, ops.showToast));
      ops.rowPress(side, i, modsOf(e), wasActive.current);
      // With Alt the desktop's drag starts at once.
      if (payload && e.altKey && payload.exit) payload.exit();
      else if (payload) drag.press(e, payload);
    },
    onClick: (e: React.MouseEvent) => {
      const i = indexOf(e.target);
      if (i >= 0 && e.button === 0 && !inField(e.target)) ops.rowClick(side, i, modsOf(e));
    },
    onDoubleClick: () => ops.cancelRenameTimer(),
    onAuxClick: (e: React.MouseEvent) => {
      const i = indexOf(e.target);
      if (e.button === 1 && i >= 0) ops.rowMiddleClick(side, i);
    },
    onContextMenu: (e: React.MouseEvent) => {
      if (inField(e.target)) return;
      const i = indexOf(e.target);
      const inList = !!(e.target as Element).closest?.('.rows-scroll');
      if (i < 0 && !inList) return;
      e.preventDefault();
      const mods = { shift: e.shiftKey, ctrl: e.ctrlKey || e.metaKey };
      if (i >= 0) ops.rowMenuAt(side, i, e.clientX, e.clientY, mods);
      else ops.backgroundMenuAt(side, e.clientX, e.clientY, mods);
    },
  };
}

function FilterBar({ side, p, latent }: { side: Side; p: PanelState; latent: boolean }) {
  const { ops, win } = useOps();
  const input = useRef<HTMLInputElement>(null);
  const open = useOps().ui.filterOpen[side];
  useEffect(() => {
    if (open) input.current?.focus();
  }, [open, p.cwd]);
  const count = shownCount(visibleRows(p, { showHidden: win.settings().showHidden }));
  return (
    <div className={`filter-bar${latent ? ' filter-bar-latent' : ''}`}>
      <input
        ref={input}
        className="filter-input"
        placeholder={t('이 폴더에서 필터…', 'Filter in this folder…')}
        value={p.filter}
        onChange={(e) => ops.setFilterText(side, e.target.value)}
      />
      <span className="filter-count">{t('{n}개', '{n}', { n: count })}</span>
      <button className="filter-close" title={t('필터 닫기 (Esc)', 'Close filter (Esc)')} onClick={() => ops.closeFilter(side)}>
        ✕
      </button>
    </div>
  );
}

function RenameField({ side, name, host }: { side: Side; name: string; host: React.RefObject<HTMLDivElement | null> }) {
  const { ops, win } = useOps();
  const field = useRef<HTMLInputElement>(null);
  const committed = useRef(false);
  const [box, setBox] = useState<{ left: number; top: number; width: number; height: number } | null>(null);
  const p = win.panels.get()[side];
  const rows = visibleRows(p, { showHidden: win.settings().showHidden });
  const index = rows.findIndex((r) => !r.isUp && r.name === name);
  const row = rows[index];

  useLayoutEffect(() => {
    const hostEl = host.current;
    // A row of the lists, or a card of the board (which takes no row mouse rules).
    const rowEl = hostEl?.querySelector(`[data-index="${index}"], [data-rename-index="${index}"]`);
    if (!hostEl || !rowEl) return;
    const nameEl = rowEl.querySelector('.nm, .cv-name') ?? rowEl;
    const h = hostEl.getBoundingClientRect();
    const r = nameEl.getBoundingClientRect();
    const rr = rowEl.getBoundingClientRect();
    setBox({ left: r.left - h.left, top: rr.top - h.top, width: Math.max(120, rr.right - r.left - 4), height: rr.height });
  }, [index]);
  useEffect(() => {
    const el = field.current;
    if (!el || !box) return;
    el.focus();
    const dot = name.lastIndexOf('.');
    el.setSelectionRange(0, row && !row.isDir && dot > 0 ? dot : name.length);
  }, [box !== null]);

  if (!row || !box) return null;
  const commit = () => {
    committed.current = true;
    void ops.flows.commitRename(side, row, field.current?.value ?? name);
  };
  return (
    <input
      ref={field}
      className="rename-input"
      defaultValue={name}
      style={{ position: 'absolute', ...box }}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === 'Enter') commit();
        else if (e.key === 'Escape') ops.flows.cancelRename();
      }}
      onMouseDown={(e) => e.stopPropagation()}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onBlur={() => !committed.current && ops.flows.cancelRename()}
    />
  );
}

/** What a panel shows on top of its list: the filter bar and the rename field. */
export function PanelOps({ side, host }: { side: Side; host: React.RefObject<HTMLDivElement | null> }) {
  const { ui, win } = useOps();
  const p = win.panels.get()[side];
  const isActive = win.active.get() === side;
  const filters = panelCan(p, 'listing');
  const latent = win.settings().quickSearchMode === 'filter' && isActive && filters && ui.renaming === null;
  const showFilter = filters && (ui.filterOpen[side] || p.filter !== '' || latent);
  return (
    <>
      {showFilter && <FilterBar side={side} p={p} latent={latent && !ui.filterOpen[side] && p.filter === ''} />}
      {ui.renaming?.side === side && <RenameField key={ui.renaming.name} side={side} name={ui.renaming.name} host={host} />}
    </>
  );
}

/** The footer text while a quick search runs in the active panel, else null. */
export function useQuickSearchText(side: Side): string | null {
  const { ui, win } = useOps();
  return ui.quick !== '' && win.active.get() === side ? t('검색: {q}', 'Search: {q}', { q: ui.quick }) : null;
}
