// The main window's operations as one object: the action registry with every
// action, the key handler, row mouse rules, quick search and filter, menus,
// the file-operation flows, jobs, toasts and the activity log. It holds no
// React; the window binds its stores to state and calls it from events.
import { api as sharedApi } from '../../api/api';
import { newJobId } from '../../api/ids';
import { t } from '../../i18n/lang';
import type { Settings } from '../../settings/settings';
import type { Controller } from '../controller';
import type { GridInfo } from '../list/geometry';
import { type PanelState, visibleRows } from '../panel/panelState';
import { NETWORK, RECENT, SMART, isVirtual, parentPath } from '../path/pathKinds';
import { type Store, setAt } from '../services/store';
import { type Toast, errorText } from '../services/toasts';
import type { Row, Side, ViewMode } from '../types';
import { type ActionDef, createRegistry } from './actions/registry';
import { type Flows, type FlowApi, createFlows } from './flows/fileOps';
import type { ConflictRequest, DialogRequest } from './flows/requests';
import { type ActivityApi, type ActivityEntry, createActivity } from './jobs/activity';
import { type JobChip, createJobs } from './jobs/jobs';
import { createToastQueue } from './jobs/toastQueue';
import type { KeyPress } from './keys/combo';
import { type FixedKey, decideKey } from './keys/keyHandler';
import { KEY_ACTIONS, type Keymap, lookupMap, storeKeymap } from './keys/keymap';
import { type MenuHooks, backgroundMenu, rowMenu } from './menus/contextMenus';
import type { MenuItem, MenuRequest } from './menus/items';
import {
  type Modifiers, type PressMemory, actedOnRows, clickRow, invertSelection, moveCursor, pressRow, quickSearchIndex,
  selectAll, selectNone, selectSameExt, setFilter, toggleName, wildcardSelect,
} from './selection/selection';
import { placeKind } from '../places';

export interface OpsUi {
  dialog: DialogRequest | null;
  conflict: ConflictRequest | null;
  menu: MenuRequest | null;
  palette: boolean;
  cheatsheet: boolean;
  keymapEditor: boolean;
  renaming: { side: Side; name: string } | null;
  quick: string;
  filterOpen: [boolean, boolean];
}

export const initialUi = (): OpsUi => ({
  dialog: null, conflict: null, menu: null, palette: false, cheatsheet: false, keymapEditor: false,
  renaming: null, quick: '', filterOpen: [false, false],
});

export type OpsApi = FlowApi & ActivityApi & {
  cancelJob(jobId: string): Promise<unknown>;
  dirSize(path: string): Promise<unknown>;
  revealInExplorer(path: string): Promise<unknown>;
  openTerminal(dir: string, shell?: string | null, profile?: string | null): Promise<unknown>;
  shellContextMenu(paths: string[], extended: boolean): Promise<unknown>;
  homeDir(): Promise<string>;
  copyImageToClipboard(path: string): Promise<unknown>;
  readTextPreview(path: string, maxBytes: number): Promise<{ text?: string }>;
};

export interface OpsWindow {
  ctl: Controller;
  panels: Store<[PanelState, PanelState]>;
  active: Store<Side>;
  dual(): boolean;
  settings(): Settings;
  /** Changes settings (saved at once). */
  updateSettings(patch: Partial<Settings>): void;
  viewMode(side: Side): ViewMode;
  grid(side: Side): GridInfo;
  /** Actions the window carries out itself (zoom, editing the path…); they replace built-in ones. */
  rootActions?: Record<string, () => void>;
  /** Another overlay of the window is open (viewer, settings…). */
  overlayOpen?(): boolean;
}

export interface OpsStores {
  ui: Store<OpsUi>;
  toasts: Store<Toast[]>;
  jobs: Store<JobChip[]>;
  activity: Store<ActivityEntry[]>;
  keymap: Store<Keymap>;
}

export interface Timers {
  setTimeout(f: () => void, ms: number): unknown;
  clearTimeout(id: unknown): void;
}

const QUICK_SEARCH_RESET_MS = 900;
const RENAME_DELAY_MS = 450;
const other = (s: Side): Side => (s === 0 ? 1 : 0);

function isEditable(el: Element | null): boolean {
  const e = el as HTMLElement | null;
  if (!e || !e.tagName) return false;
  return e.tagName === 'INPUT' || e.tagName === 'TEXTAREA' || e.tagName === 'SELECT' || e.isContentEditable;
}

export type Ops = ReturnType<typeof createOps>;

export function createOps(w: OpsWindow, s: OpsStores, api: OpsApi = sharedApi as unknown as OpsApi, timers: Timers = globalThis) {
  const { ctl } = w;
  const toasts = createToastQueue(s.toasts, timers);
  const toast = toasts.show;
  const jobs = createJobs(s.jobs, timers);
  const ui = (f: (u: OpsUi) => OpsUi) => s.ui.set(f);
  const setUi = (part: Partial<OpsUi>) => ui((u) => ({ ...u, ...part }));
  const side = () => w.active.get();
  const panel = (x: Side) => w.panels.get()[x];
  const rows = (x: Side): Row[] => visibleRows(panel(x), { showHidden: w.settings().showHidden });
  const updatePanel = (x: Side, f: (p: PanelState) => PanelState) => setAt(w.panels, x, f);
  const refreshBoth = () => {
    ctl.refreshPanel(0);
    ctl.refreshPanel(1);
  };

  const activity = createActivity(s.activity, { api, toast, refreshBoth });

  const flows: Flows = createFlows({
    api,
    panel,
    rows,
    active: side,
    settings: w.settings,
    toast,
    dialog: (req) => setUi({ dialog: req }),
    conflict: (req) => setUi({ conflict: req }),
    jobs,
    record: activity.push,
    refreshPanel: ctl.refreshPanel,
    loadFolder: ctl.loadFolder,
    setRenaming: (r) => setUi({ renaming: r }),
    newJobId: () => newJobId(),
  });

  // ---- selection --------------------------------------------------------------------

  const withRows = (f: (p: PanelState, r: Row[]) => PanelState) => {
    const x = side();
    const r = rows(x);
    updatePanel(x, (p) => f(p, r));
  };

  function askWildcard(select: boolean) {
    setUi({
      dialog: {
        kind: 'input',
        title: select ? t('와일드카드 선택', 'Select by wildcard') : t('와일드카드 선택 해제', 'Deselect by wildcard'),
        message: t('예: *.txt / IMG_????.jpg / 보고서*', 'e.g. *.txt / IMG_????.jpg / report*'),
        value: '*',
        okLabel: select ? t('선택', 'Select') : t('해제', 'Deselect'),
        onOk: (pattern) => withRows((p, r) => wildcardSelect(p, r, pattern, select)),
      },
    });
  }

  // ---- filter and quick search ----------------------------------------------------------

  const setFilterOpen = (x: Side, open: boolean) =>
    ui((u) => ({ ...u, filterOpen: (x === 0 ? [open, u.filterOpen[1]] : [u.filterOpen[0], open]) as [boolean, boolean] }));

  function setFilterText(x: Side, text: string) {
    updatePanel(x, (p) => setFilter(p, text, (q) => visibleRows(q, { showHidden: w.settings().showHidden })));
  }

  function openFilter(x: Side = side()) {
    if (panel(x).archive) return;
    setFilterOpen(x, true);
  }

  function closeFilter(x: Side = side()) {
    setFilterOpen(x, false);
    if (panel(x).filter !== '') setFilterText(x, '');
  }

  let quickTimer: unknown = null;
  function quickSearch(char: string) {
    const x = side();
    if (w.settings().quickSearchMode === 'filter' && !panel(x).archive) {
      openFilter(x);
      return setFilterText(x, panel(x).filter + char);
    }
    const query = s.ui.get().quick + char;
    setUi({ quick: query });
    if (quickTimer !== null) timers.clearTimeout(quickTimer);
    quickTimer = timers.setTimeout(() => {
      quickTimer = null;
      setUi({ quick: '' });
    }, QUICK_SEARCH_RESET_MS);
    const at = quickSearchIndex(rows(x), query);
    if (at >= 0) ctl.setCursor(x, at);
  }

  // ---- actions -------------------------------------------------------------------------

  const reg = createRegistry((e) => toast(errorText(e), 'error'));
  const keyLabel = (id: string) => {
    const a = KEY_ACTIONS.find((k) => k.id === id);
    return a ? t(...a.label) : id;
  };
  const notYet = (id: string) => () =>
    toast(t('아직 사용할 수 없습니다: {label}', 'Not available yet: {label}', { label: keyLabel(id) }), 'info');
  const def = (id: string, perform: () => void | Promise<void>, predicate?: () => boolean): ActionDef => ({
    id, label: () => keyLabel(id), perform, predicate,
  });
  const inActive = (f: (x: Side) => void) => () => f(side());
  const copyLines = (lines: string[]) =>
    navigator.clipboard.writeText(lines.join('\n')).catch((e) => toast(errorText(e), 'error'));
  const actedPaths = () => actedOnRows(panel(side()), rows(side()));
  const sortNew = (key: 'name' | 'ext' | 'size' | 'modified') => () => {
    const p = panel(side());
    if (p.sortKey !== key) ctl.sortBy(side(), key);
    else if (p.sortAsc !== (key === 'name' || key === 'ext')) ctl.sortBy(side(), key);
  };
  const toggleHidden = () => w.updateSettings({ showHidden: !w.settings().showHidden });

  const builtins: ActionDef[] = [
    def('palette', () => setUi({ palette: true, menu: null })),
    def('back', inActive(ctl.goBack)),
    def('forward', inActive(ctl.goForward)),
    def('go-up', inActive(ctl.goUp)),
    def('tab-new', inActive(ctl.tabNew)),
    def('tab-close', inActive((x) => ctl.tabClose(x))),
    def('tab-next', inActive(ctl.tabNext)),
    def('swap', () => ctl.swapPanels(), w.dual),
    def('split', () => ctl.toggleDual()),
    def('refresh', refreshBoth),
    def('filter', () => openFilter(), () => !panel(side()).archive),
    def('branch', inActive(ctl.toggleBranchView)),
    def('recent', () => ctl.navigate(side(), RECENT)),
    def('network', () => ctl.navigate(side(), NETWORK)),
    def('select-all', () => withRows(selectAll)),
    def('select-wild', () => askWildcard(true)),
    def('deselect-wild', () => askWildcard(false)),
    def('rename', () => flows.startRename()),
    def('view', () => flows.view(false)),
    def('view-builtin', () => flows.view(true)),
    def('edit', () => flows.edit()),
    def('copy', flows.copyToOther),
    def('move', flows.moveToOther),
    def('copy-path', () => copyLines(actedPaths().map((r) => r.path))),
    def('copy-name', () => copyLines(actedPaths().map((r) => r.name))),
    def('mkdir', flows.newFolder),
    def('newfile', flows.newFile),
    def('delete', () => flows.deleteSelected(false)),
    def('delete-perm', () => flows.deleteSelected(true)),
    def('undo', activity.undoLatest),
    def('redo', activity.redoLatest),
    def('view-detail', inActive((x) => ctl.setViewMode(x, 'detail'))),
    def('view-brief', inActive((x) => ctl.setViewMode(x, 'brief'))),
    def('view-thumbs', inActive((x) => ctl.setViewMode(x, 'thumbs'))),
    def('view-canvas', inActive((x) => ctl.setViewMode(x, 'canvas'))),
    def('view-cycle', inActive(ctl.cycleViewMode)),
    def('hidden', toggleHidden),
    def('keymap', () => setUi({ keymapEditor: true, cheatsheet: false })),
    def('cheatsheet', () => setUi({ cheatsheet: true })),
    // palette commands
    def('select-none', () => withRows((p) => selectNone(p))),
    def('select-invert', () => withRows(invertSelection)),
    def('select-ext', () => withRows(selectSameExt)),
    def('sort-name', sortNew('name')),
    def('sort-ext', sortNew('ext')),
    def('sort-size', sortNew('size')),
    def('sort-date', sortNew('modified')),
    def('mirror', () => ctl.mirror(), w.dual),
    def('home', () => void api.homeDir().then((h) => ctl.navigate(side(), h), (e) => toast(errorText(e), 'error'))),
    def('recent-view', () => ctl.navigate(side(), RECENT)),
    def('network-view', () => ctl.navigate(side(), NETWORK)),
    def('smart-view', () => ctl.navigate(side(), SMART)),
    def('goto', () => setUi({
      dialog: {
        kind: 'input', title: t('경로로 이동', 'Go to path'), value: panel(side()).cwd,
        onOk: (text) => ctl.navigate(side(), text),
      },
    })),
    def('terminal', () => {
      const st = w.settings();
      const cwd = panel(side()).cwd;
      api.openTerminal(cwd, st.terminal, st.wtProfile).catch((e) => toast(errorText(e), 'error'));
    }),
    def('explorer', () => {
      const p = panel(side());
      const cur = rows(side())[p.cursor];
      const target = !cur || cur.isUp || p.archive ? p.cwd : cur.path;
      api.revealInExplorer(target).catch((e) => toast(errorText(e), 'error'));
    }),
  ];
  const notBuilt = [
    'search', 'fav', 'clip-copy', 'clip-cut', 'clip-paste', 'pack', 'unpack', 'pack-here', 'unpack-here',
    'multi-rename', 'quickview', 'info', 'tree', 'zoom-in', 'zoom-out', 'zoom-reset', 'settings', 'nfc-fix',
    'theme-editor', 'bg-effect', 'theme-dark', 'theme-light', 'theme-system', 'cols-cycle', 'cols-config', 'columns',
    'terminal-pane', 'create-link', 'goto-link-target', 'plugins', 'plugin-directory', 'wlx-close', 'net-manager',
    'smart-manager', 'wfx-manager', 'onboarding', 'guide-web', 'maker-site', 'check-update', 'about', 'fav-toggle',
  ];
  for (const id of notBuilt) reg.register(def(id, notYet(id)));
  for (const a of builtins) reg.register(a);
  for (const [id, run] of Object.entries(w.rootActions ?? {})) reg.register(def(id, run));

  function runAction(id: string) {
    if (!reg.run(id) && !reg.has(id)) toast(t('알 수 없는 동작: {a}', 'Unknown action: {a}', { a: id }), 'error');
  }

  // ---- keys ---------------------------------------------------------------------------------

  let lookup = lookupMap(s.keymap.get());
  function setKeymap(map: Keymap) {
    s.keymap.set(() => map);
    storeKeymap(map);
    lookup = lookupMap(map);
  }

  const overlayOpen = () => {
    const u = s.ui.get();
    return !!(u.dialog || u.conflict || u.menu || u.palette || u.cheatsheet || u.keymapEditor || w.overlayOpen?.());
  };

  function toggleCursorRow(x: Side) {
    const p = panel(x);
    const r = rows(x);
    const cur = r[p.cursor];
    if (!cur || cur.isUp) return;
    updatePanel(x, (q) => toggleName(q, r, cur.name, true));
    if (cur.isDir && cur.size === 0 && !p.archive && placeKind(p.cwd) !== 'network') {
      api.dirSize(cur.path).then((v) => {
        const size = typeof v === 'number' ? v : Number((v as { size?: unknown })?.size);
        if (!Number.isFinite(size)) return;
        ctl.rememberFolderSize(cur.path, size);
        updatePanel(x, (q) => ({ ...q, entries: q.entries.map((e) => (e.path === cur.path ? { ...e, size } : e)) }));
      }, () => undefined);
    }
  }

  function moveBy(x: Side, key: FixedKey, extend: boolean) {
    const p = panel(x);
    const r = rows(x);
    const g = w.grid(x);
    const mode = w.viewMode(x) === 'canvas' ? 'thumbs' : w.viewMode(x);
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
    updatePanel(x, (q) => moveCursor(q, r, to, extend));
  }

  function openInTab(key: 'tab-left' | 'tab-right') {
    const x = side();
    const p = panel(x);
    const cur = rows(x)[p.cursor];
    if (!cur || p.archive || isVirtual(p.cwd)) return;
    const folder = cur.isUp ? parentPath(p.cwd) : cur.isDir ? cur.path : null;
    if (folder) ctl.openPathInNewTab(key === 'tab-left' ? 0 : 1, folder);
  }

  function escape(x: Side) {
    const p = panel(x);
    if (p.branch && p.selected.size === 0) return ctl.toggleBranchView(x);
    if (p.selected.size > 0) updatePanel(x, (q) => selectNone(q));
  }

  function fixedKey(key: FixedKey, shift: boolean) {
    const x = side();
    switch (key) {
      case 'tab':
        if (w.dual()) w.active.set(() => other(x));
        return;
      case 'tab-left':
      case 'tab-right':
        return openInTab(key);
      case 'enter': {
        const cur = rows(x)[panel(x).cursor];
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

  function handleKey(e: KeyPress & { target: EventTarget | null; preventDefault(): void; defaultPrevented?: boolean }) {
    if (e.defaultPrevented || overlayOpen()) return;
    const el = e.target as Element | null;
    if (el?.closest?.('.qv-md, .qv-text')) return;
    const filterInput = !!el?.classList?.contains('filter-input');
    const x = side();
    const decision = decideKey(e, { editable: isEditable(el), filterInput, filterText: panel(x).filter }, lookup);
    if (!decision) return;
    e.preventDefault();
    switch (decision.kind) {
      case 'action':
        return runAction(decision.id);
      case 'here':
        return runAction(`${decision.id}-here`);
      case 'close-filter':
        return closeFilter(x);
      case 'quick':
        return quickSearch(decision.char);
      case 'fixed':
        return fixedKey(decision.key, decision.shift);
    }
  }

  // ---- mouse on rows --------------------------------------------------------------------------

  const presses: [PressMemory | null, PressMemory | null] = [null, null];
  let renameTimer: unknown = null;
  const cancelRenameTimer = () => {
    if (renameTimer !== null) timers.clearTimeout(renameTimer);
    renameTimer = null;
  };

  function rowPress(x: Side, index: number, mods: Modifiers, wasActive = side() === x) {
    cancelRenameTimer();
    w.active.set(() => x);
    const r = rows(x);
    let memory: PressMemory | null = null;
    updatePanel(x, (p) => {
      const out = pressRow(p, r, index, mods, { wasActive, clearSelOnClick: w.settings().clearSelOnClick });
      memory = out.memory;
      return out.panel;
    });
    presses[x] = memory;
  }

  function rowClick(x: Side, index: number, mods: Modifiers) {
    const memory = presses[x];
    presses[x] = null;
    if (!memory || memory.index !== index || mods.ctrl || mods.shift || mods.alt || mods.meta) return;
    const p = panel(x);
    const special = !!p.archive || isVirtual(p.cwd);
    let start = false;
    updatePanel(x, (q) => {
      const out = clickRow(q, rows(x), memory!, { special, renaming: s.ui.get().renaming !== null });
      start = out.startRename;
      return out.panel;
    });
    if (!start) return;
    const cwd = p.cwd;
    const name = rows(x)[index]?.name;
    renameTimer = timers.setTimeout(() => {
      renameTimer = null;
      const cur = rows(x)[panel(x).cursor];
      if (panel(x).cwd === cwd && cur && cur.name === name) flows.startRename(x);
    }, RENAME_DELAY_MS);
  }

  function rowDoubleClick(x: Side, index: number) {
    cancelRenameTimer();
    const row = rows(x)[index];
    if (row) ctl.openRow(x, row);
  }

  function rowMiddleClick(x: Side, index: number) {
    const p = panel(x);
    const row = rows(x)[index];
    if (row && row.isDir && !row.isUp && !p.archive && !isVirtual(p.cwd)) ctl.openPathInNewTab(x, row.path);
  }

  // ---- menus -------------------------------------------------------------------------------------

  const hooks: MenuHooks = {
    open: (row) => ctl.openRow(side(), row),
    reveal: (path) => void api.revealInExplorer(path).catch((e) => toast(errorText(e), 'error')),
    openTerminalHere: (folder) => {
      const st = w.settings();
      api.openTerminal(folder, st.terminal, st.wtProfile).catch((e) => toast(errorText(e), 'error'));
    },
    openFolder: (folder) => void api.openPath(folder).catch((e) => toast(errorText(e), 'error')),
    copyContent: (row) =>
      void api.readTextPreview(row.path, 1 << 20).then((r) => copyLines([r?.text ?? '']), (e) => toast(errorText(e), 'error')),
    copyImage: (row) => void api.copyImageToClipboard(row.path).catch((e) => toast(errorText(e), 'error')),
    convertImage: notYet('convert-image'),
    convertVideo: notYet('convert-video'),
    normaliseNames: () => runAction('nfc-fix'),
    manageWfx: () => runAction('wfx-manager'),
  };

  const openMenu = (x: number, y: number, items: MenuItem[], shift = false) => {
    if (items.length > 0) setUi({ menu: { x, y, items, shift } });
  };

  function rowMenuAt(x: Side, index: number, px: number, py: number, mods: { shift: boolean; ctrl: boolean }) {
    w.active.set(() => x);
    const r = rows(x);
    const row = r[index];
    if (!row) return;
    if (!row.isUp) ctl.setCursor(x, index);
    const p = panel(x);
    const acted = p.selected.has(row.name) ? actedOnRows({ ...p, cursor: index }, r) : [row];
    if (mods.ctrl && !p.archive && placeKind(p.cwd) !== 'network') {
      api.shellContextMenu(acted.map((a) => a.path), mods.shift).catch((e) => toast(errorText(e), 'error'));
      return;
    }
    const place = { panel: { ...p, cursor: index }, acted, canvas: w.viewMode(x) === 'canvas' };
    openMenu(px, py, row.isUp ? backgroundMenu(reg, s.keymap.get(), place, hooks) : rowMenu(reg, s.keymap.get(), place, row, hooks), mods.shift);
  }

  function backgroundMenuAt(x: Side, px: number, py: number, mods: { shift: boolean; ctrl: boolean }) {
    w.active.set(() => x);
    const p = panel(x);
    if (mods.ctrl && !p.archive && !isVirtual(p.cwd)) {
      api.shellContextMenu([p.cwd], mods.shift).catch((e) => toast(errorText(e), 'error'));
      return;
    }
    openMenu(px, py, backgroundMenu(reg, s.keymap.get(), { panel: p, acted: [], canvas: w.viewMode(x) === 'canvas' }, hooks), mods.shift);
  }

  return {
    registry: reg,
    runAction,
    handleKey,
    toasts,
    showToast: toast,
    jobs,
    cancelJob: (id: string) => void api.cancelJob(id).catch(() => undefined),
    activity,
    flows,
    setKeymap,
    keyLabel,
    requestDialog: (req: DialogRequest | null) => setUi({ dialog: req }),
    requestContextMenu: openMenu,
    closeMenu: () => setUi({ menu: null }),
    closeOverlays: () => setUi({ palette: false, cheatsheet: false, keymapEditor: false }),
    setUi,
    quickSearch,
    openFilter,
    closeFilter,
    setFilterText,
    rowPress,
    rowClick,
    rowDoubleClick,
    rowMiddleClick,
    rowMenuAt,
    backgroundMenuAt,
    cancelRenameTimer,
  };
}
