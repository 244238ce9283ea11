// The root of the main window: both panels and their tabs, the layout, the
// title and function-key bars, zoom, the shared services, start-up and later
// launches.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { api } from '../api/api';
import { useEvent } from '../api/events';
import type { LaunchRequest } from '../api/records';
import { t } from '../i18n/lang';
import { type ColumnPreset, savePanelPresetIds, loadPanelPresetIds } from '../settings/columns';
import type { Settings } from '../settings/settings';
import { settingsStore, useSettings } from '../settings/store';
import { applyZoom } from '../pages/zoom';
import { KEYS, readDualPane, readSortPref, readUiZoom, readViewModePanels } from '../settings/stored';
import { getRaw, setRaw } from '../settings/storage';
import { THUMB_CLASS_PX } from '../settings/thumbsizes';
import { createController } from './controller';
import { CommandLine } from './cmdline/CommandLine';
import { FunctionBar } from './layout/FunctionBar';
import { BgEffect } from './layout/BgEffect';
import { PointerGlow } from './layout/PointerGlow';
import { clampSplit, clampZoom, jobProgress, parseSplit, zoomIn, zoomOut } from './layout/zoom';
import { withPresetColumnWidth } from './list/columns';
import { ContentValueCache, asContentColumn } from './list/contentValues';
import { findPreset, nextPresetId } from '../settings/columns';
import type { GridInfo } from './list/geometry';
import { moveCursor } from './list/geometry';
import { Panel } from './panel/Panel';
import { type PanelState, newPanelState } from './panel/panelState';
import { type MainServices, WindowProvider } from './services/context';
import { useLatest } from './services/latest';
import type { Store } from './services/store';
import { type StartupHost, applyLaterLaunch, startUp } from './startup/startUp';
import { type TabList, singleTab } from './tabs/tabOps';
import { TitleBar } from './titlebar/TitleBar';
import type { Side, ViewMode } from './types';
import { OpsMenuBar, OpsOverlays, useOpsRoot } from './ops/OpsRoot';
import { lazyView } from '../app/lazyView';
import { setAt } from './services/store';
import { keysOf } from './ops/keys/keymap';
import { TerminalDock, useTerminalDock } from './terminal/TerminalDock';
import { menuText } from './ops/actions/labels';
import { bookmarkWindow, localFolderOf } from './bookmarks/actions';
import { TopRow } from './bookmarks/TopRow';
import { type ProjectCommands, registerProjectCommands } from './projects/commands';
import { useProjectFollow } from './projects/follow';
import { Sidebar } from './sidebar/Sidebar';
import { projectWindow } from './startup/startUp';
import { shortcutOf } from './ops/menus/items';
import './main.css';

const ignore = () => undefined;
const DEFAULT_GRID: GridInfo = { cross: 0, page: 10 };
const FS_REFRESH_DELAY = 400;
const QuickView = lazyView(() => import('./quickview/QuickView'));

function storeOf<T>(ref: { readonly current: T }, set: (f: (p: T) => T) => void): Store<T> {
  return { get: () => ref.current, set };
}

function initialDual(s: Settings): boolean {
  const stored = s.restoreSession !== 'off' ? readDualPane() : null;
  return stored ?? !s.startSinglePane;
}

/** The back end watches the folder a panel shows; archives and virtual folders are not watched. */
function useFolderWatch(side: Side, p: PanelState) {
  useEffect(() => {
    if (p.cwd === '') return;
    if (p.archive || p.cwd.startsWith('::')) api.unwatch(side).catch(ignore);
    else api.watchDir(side, p.cwd).catch(ignore);
  }, [side, p.cwd, p.archive]);
}

function isTextInput(el: EventTarget | null): boolean {
  const e = el as HTMLElement | null;
  return !!e && (e.tagName === 'INPUT' || e.tagName === 'TEXTAREA' || e.tagName === 'SELECT' || e.isContentEditable);
}

export function MainWindow() {
  const settings = useSettings();
  const settingsRef = useMemo(() => ({ get current() { return settingsStore.get(); } }), []);
  const [panels, panelsRef, updatePanels] = useLatest<[PanelState, PanelState]>(() => {
    const sort = readSortPref();
    return [newPanelState('', sort), newPanelState('', sort)];
  });
  const [tabs, tabsRef, updateTabs] = useLatest<[TabList, TabList]>(() => [singleTab(''), singleTab('')]);
  const [active, activeRef, updateActive] = useLatest<Side>(0);
  const [dual, dualRef, updateDual] = useLatest<boolean>(() => initialDual(settingsRef.current));
  const [viewModes, viewModesRef, updateViewModes] = useLatest<[ViewMode, ViewMode]>(readViewModePanels);
  const [thumbSizes, thumbSizesRef, updateThumbSizes] = useLatest<[number, number]>(() => {
    const px = THUMB_CLASS_PX[settingsRef.current.thumbSize] ?? THUMB_CLASS_PX.m;
    return [px, px];
  });
  const [loading, loadingRef, updateLoading] = useLatest<[boolean, boolean]>([false, false]);
  const [split, setSplit] = useState(() => parseSplit(getRaw(KEYS.panelSplit)));
  const [zoom, zoomRef, updateZoom] = useLatest(readUiZoom);
  const [presetIds, setPresetIds] = useState(loadPanelPresetIds);
  const presetIdsRef = useRef(presetIds);
  presetIdsRef.current = presetIds;
  const [editRequests, setEditRequests] = useState<[number, number]>([0, 0]);
  const [started, setStarted] = useState(false);
  const [quickview, quickviewRef, updateQuickview] = useLatest(false);
  const [valuesVersion, setValuesVersion] = useState(0);
  const values = useMemo(() => new ContentValueCache(api.wdxValues, () => setValuesVersion((v) => v + 1)), []);
  values.setColumns(
    [0, 1].flatMap((side) =>
      findPreset(settings.columnPresets, presetIds[side])
        .columns.map((c) => (c.kind === 'wdx' ? asContentColumn(c.col) : null))
        .filter((c) => c !== null),
    ),
  );
  const grids = useRef<[GridInfo, GridInfo]>([DEFAULT_GRID, DEFAULT_GRID]);
  const panelArea = useRef<HTMLDivElement>(null);

  // ---- services ----------------------------------------------------------------

  const showToast = useCallback((message: string, type?: 'info' | 'ok' | 'error') => opsRef.current?.showToast(message, type), []);
  const opsRef = useRef<ReturnType<typeof useOpsRoot>['ops'] | null>(null);

  const ctl = useMemo(
    () =>
      createController({
        api,
        panels: storeOf(panelsRef, updatePanels),
        tabs: storeOf(tabsRef, updateTabs),
        active: storeOf(activeRef, updateActive),
        dual: storeOf(dualRef, updateDual),
        viewModes: storeOf(viewModesRef, updateViewModes),
        thumbSizes: storeOf(thumbSizesRef, updateThumbSizes),
        loading: storeOf(loadingRef, updateLoading),
        settings: () => settingsRef.current,
        toast: showToast,
      }),
    [],
  );

  const changeZoom = useCallback((next: number) => {
    const z = clampZoom(next);
    updateZoom(() => z);
    setRaw(KEYS.uiZoom, String(z));
  }, []);

  const choosePreset = useCallback((side: Side, id: string) => {
    setPresetIds((ids) => {
      const next: [string, string] = side === 0 ? [id, ids[1]] : [ids[0], id];
      savePanelPresetIds(next);
      return next;
    });
  }, []);

  const terminal = useTerminalDock();

  // Actions of the window itself; every other action lives in the operations' registry.
  const rootActions = useMemo(
    () => ({
      'zoom-in': () => changeZoom(zoomIn(zoomRef.current)),
      'zoom-out': () => changeZoom(zoomOut(zoomRef.current)),
      'zoom-reset': () => changeZoom(1),
      'path-edit': () => {
        const side = activeRef.current;
        setEditRequests((r) => (side === 0 ? [r[0] + 1, r[1]] : [r[0], r[1] + 1]));
      },
      quickview: () => updateQuickview((on) => !on),
      'cols-cycle': () => {
        const side = activeRef.current;
        const next = nextPresetId(settingsStore.get().columnPresets, presetIdsRef.current[side]);
        if (next !== null) choosePreset(side, next);
      },
      terminal: terminal.toggle,
      'terminal-pane': terminal.toggle,
    }),
    [changeZoom, choosePreset],
  );

  const opsView = useOpsRoot({
    ctl,
    panels: storeOf(panelsRef, updatePanels),
    active: storeOf(activeRef, updateActive),
    dual: () => dualRef.current,
    settings: () => settingsRef.current,
    updateSettings: (patch) => settingsStore.update(patch),
    viewMode: (side) => viewModesRef.current[side],
    grid: (side) => grids.current[side],
    presets: { ids: () => presetIdsRef.current, choose: choosePreset },
    rootActions,
    quickview: () => quickviewRef.current,
    terminalShown: terminal.shown,
  });
  const { ops } = opsView;
  const runningJobs = opsView.jobs.filter((j) => j.status === 'running');
  opsRef.current = ops;
  const runAction = ops.runAction;
  const openMenu = ops.requestContextMenu;
  const keyLabel = useCallback((action: string) => shortcutOf(opsView.keymap, action) || '—', [opsView.keymap]);

  const services: MainServices = useMemo(
    () => ({
      showToast: ops.showToast,
      requestDialog: ops.requestDialog,
      requestContextMenu: ops.requestContextMenu,
      pushActivity: ops.activity.push,
      runAction,
      navigate: ctl.navigate,
      loadFolder: (side, path, cursor) => ctl.loadFolder(side, path, cursor),
      goUp: ctl.goUp,
      openRow: ctl.openRow,
      refreshPanel: ctl.refreshPanel,
      softRefresh: ctl.softRefresh,
    }),
    [ctl, runAction],
  );
  const windowView = useMemo(() => ({ ...opsView, services }), [opsView, services]);

  // ---- start-up and launches -----------------------------------------------------

  const host: StartupHost = useMemo(
    () => ({
      ctl,
      settings: () => settingsRef.current,
      setTabs: (lists) => updateTabs(() => lists),
      tabs: () => tabsRef.current,
      setActive: (side) => updateActive(() => side),
      activePanel: () => activeRef.current,
      setDual: (on) => updateDual(() => on),
      folders: () => [panelsRef.current[0].cwd, panelsRef.current[1].cwd],
      toast: showToast,
    }),
    [ctl],
  );
  const projectCommands: ProjectCommands = useMemo(() => {
    const c = { w: projectWindow(host), services, dual: () => dualRef.current };
    registerProjectCommands(c);
    return c;
  }, [host, services]);
  const bookmarks = useMemo(
    () => bookmarkWindow({ ctl, panels: storeOf(panelsRef, updatePanels), active: storeOf(activeRef, updateActive) }, services),
    [ctl, services],
  );
  useProjectFollow(started && settings.projectBar, tabs, dual);

  // A later launch that arrives while start-up runs waits for it, in order.
  const launches = useRef<{ started: boolean; waiting: LaunchRequest[] }>({ started: false, waiting: [] });
  const startedOnce = useRef(false);
  useEffect(() => {
    if (startedOnce.current) return;
    startedOnce.current = true;
    startUp(host).finally(() => {
      launches.current.started = true;
      setStarted(true);
      for (const req of launches.current.waiting.splice(0)) applyLaterLaunch(host, req);
    });
  }, [host]);

  useEvent('cli-args', (req) => {
    if (launches.current.started) applyLaterLaunch(host, req);
    else launches.current.waiting.push(req);
  });

  useEffect(() => {
    if (started) ctl.saveTabs();
  }, [tabs, started]);

  useEffect(() => {
    if (started) ctl.reapplyThumbSizes();
  }, [settings.thumbSize]);

  useEffect(() => {
    if (started && settingsRef.current.restoreSession !== 'off') setRaw(KEYS.dualPane, dual ? '1' : '0');
  }, [dual, started]);

  // ---- watching -------------------------------------------------------------------

  const watchTimers = useRef<[number, number]>([0, 0]);
  useEvent('fs-changed', (payload) => {
    const side = payload.panel === 1 ? 1 : 0;
    if (!settingsRef.current.autoRefresh) return;
    clearTimeout(watchTimers.current[side]);
    watchTimers.current[side] = window.setTimeout(() => ctl.softRefresh(side), FS_REFRESH_DELAY);
  });
  useFolderWatch(0, panels[0]);
  useFolderWatch(1, panels[1]);

  // ---- zoom -----------------------------------------------------------------------

  useEffect(() => {
    applyZoom(zoom, settingsStore.get().zoomFixedChrome === true).catch(ignore);
  }, [zoom]);

  useEffect(() => {
    const wheel = (e: WheelEvent) => {
      if (!e.ctrlKey) return;
      const target = e.target as HTMLElement;
      if (target.closest('.quickview, .viewer-zoomable')) return;
      e.preventDefault();
      const grid = target.closest('.rows-scroll.mode-thumbs');
      if (grid) {
        const side = grid.getAttribute('data-panel') === '1' ? 1 : 0;
        ctl.setThumbSize(side, thumbSizesRef.current[side] + (e.deltaY < 0 ? 16 : -16));
        return;
      }
      runAction(e.deltaY < 0 ? 'zoom-in' : 'zoom-out');
    };
    window.addEventListener('wheel', wheel, { capture: true, passive: false });
    return () => window.removeEventListener('wheel', wheel, { capture: true });
  }, [ctl, runAction]);

  // ---- right-click fallback ---------------------------------------------------------

  useEffect(() => {
    const menuFallback = (e: MouseEvent) => {
      if (e.defaultPrevented || isTextInput(e.target)) return;
      if (window.getSelection()?.toString()) return;
      e.preventDefault();
      openMenu(e.clientX, e.clientY, [
        { label: menuText('settings'), shortcut: keyLabel('settings'), run: () => runAction('settings') },
      ]);
    };
    document.addEventListener('contextmenu', menuFallback);
    return () => document.removeEventListener('contextmenu', menuFallback);
  }, [openMenu, runAction, keyLabel]);

  // ---- panels' callbacks --------------------------------------------------------------

  const activate = useCallback((side: Side) => updateActive(() => side), []);
  const setGrid = useCallback((side: Side, info: GridInfo) => {
    grids.current[side] = info;
  }, []);
  const setColumnWidth = useCallback((presetId: string, key: string, width: number) => {
    const columnPresets: ColumnPreset[] = withPresetColumnWidth(settingsStore.get().columnPresets, presetId, key, width);
    settingsStore.update({ columnPresets });
  }, []);

  // ---- split handle ---------------------------------------------------------------------

  const startSplitDrag = (e: React.MouseEvent) => {
    e.preventDefault();
    const area = panelArea.current;
    if (!area) return;
    let ratio = split;
    const move = (m: MouseEvent) => {
      const box = area.getBoundingClientRect();
      ratio = clampSplit((m.clientX - box.left) / box.width);
      setSplit(ratio);
    };
    const up = () => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
      setRaw(KEYS.panelSplit, String(ratio));
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  };

  const panel = (side: Side) => (
    <Panel
      side={side}
      state={panels[side]}
      active={active === side}
      dual={dual}
      mode={viewModes[side]}
      thumbSize={thumbSizes[side]}
      loading={loading[side]}
      tabs={tabs[side]}
      settings={settings}
      presetId={presetIds[side]}
      editRequest={editRequests[side]}
      values={values}
      valuesVersion={valuesVersion}
      ctl={ctl}
      keys={keyLabel}
      activate={activate}
      setGrid={setGrid}
      choosePreset={choosePreset}
      setColumnWidth={setColumnWidth}
      openMenu={openMenu}
    />
  );

  // The quick preview of a panel's cursor row, in the other panel's slot (or a slot of its own).
  const preview = (side: Side) => (
    <QuickView panel={panels[side]} showHidden={settings.showHidden} autoplay={settings.previewAutoplay} loop={settings.previewLoop}
      moveCursor={(i) => setAt({ get: () => panelsRef.current, set: updatePanels }, side, (p) => ({ ...p, cursor: i }))}
      close={() => updateQuickview(() => false)} />
  );

  return (
    <WindowProvider value={windowView}>
      <div className="app" data-started={started ? '1' : '0'}>
        <BgEffect />
        {settings.pointerGlow && <PointerGlow />}
        <TitleBar weather={settings.weatherEnabled} city={settings.weatherCity} unit={settings.weatherUnit} />
        <OpsMenuBar />
        <TopRow projects={projectCommands} bookmarks={bookmarks} folder={localFolderOf(panels[active])} />
        <div className="app-body">
          <Sidebar home={ctl.home()} folder={localFolderOf(panels[active])} projects={projectCommands} bookmarks={bookmarks} />
          <div className="panels" ref={panelArea}>
            <div className="panel-slot" style={{ flexGrow: dual ? split : 1 }}>
              {dual && quickview && active === 1 ? preview(1) : panel(0)}
            </div>
            {(dual || quickview) && (
              <>
                <div
                  className={`split-handle${runningJobs.length > 0 ? ' busy' : ''}`}
                  style={{ '--job-progress': `${jobProgress(runningJobs)}%` } as React.CSSProperties}
                  title={dual ? t('드래그로 패널 크기 조절 · 더블클릭 균등', 'Drag to resize panels · double-click to reset') : undefined}
                  onMouseDown={dual ? startSplitDrag : undefined}
                  onDoubleClick={dual ? () => {
                    setSplit(0.5);
                    setRaw(KEYS.panelSplit, '0.5');
                  } : undefined}
                />
                <div className="panel-slot" style={{ flexGrow: dual ? 1 - split : 1 }}>
                  {!dual ? preview(0) : quickview && active === 0 ? preview(0) : panel(1)}
                </div>
              </>
            )}
          </div>
        </div>
        <TerminalDock
          control={terminal}
          panel={panels[active]}
          settings={settings}
          combos={keysOf(opsView.keymap, 'terminal')}
          toast={showToast}
        />
        {settings.commandLine && <CommandLine />}
        <FunctionBar keys={keyLabel} run={runAction} zoom={zoom} dual={dual} archive={!!panels[active].archive} />
        <OpsOverlays />
      </div>
    </WindowProvider>
  );
}
