// The root of the main window: draws the window's model (window/windowModel.ts)
// — both panels and their tabs, the layout, the title and function-key bars —
// and ties it to the page: events, watching, zoom, the wheel and the split
// (window/windowEffects.ts).
import { panelWords } from './places';
import { useCallback, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { stampOnce } from '../shell/timings';
import { t } from '../i18n/lang';
import { type ColumnPreset, findPreset } from '../settings/columns';
import { settingsStore, useSettings } from '../settings/store';
import { KEYS } from '../settings/stored';
import { setRaw } from '../settings/storage';
import { CommandLine } from './cmdline/CommandLine';
import { FunctionBar } from './layout/FunctionBar';
import { BgEffect } from './layout/BgEffect';
import { PointerGlow } from './layout/PointerGlow';
import { jobProgress } from './layout/zoom';
import { withPresetColumnWidth } from './list/columns';
import { asContentColumn } from './list/contentValues';
import { Panel } from './panel/Panel';
import { WindowProvider } from './services/context';
import { TitleBar } from './titlebar/TitleBar';
import type { Side } from './types';
import { OpsMenuBar, OpsOverlays, useOpsRoot } from './ops/OpsRoot';
import type { PreviewRow } from './quickview/choose';
import { lazyView } from '../app/lazyView';
import { keysOf } from './ops/keys/keymap';
import { TerminalDock, type TerminalDockControl } from './terminal/TerminalDock';
import { localFolderOf } from './bookmarks/actions';
import { TopRow } from './bookmarks/TopRow';
import { Sidebar } from './sidebar/Sidebar';
import { shortcutOf } from './ops/menus/items';
import { UpdateDialog } from './update/UpdateDialog';
import { type WindowModel, createWindowModel } from './window/windowModel';
import { splitDragStarter, useMenuFallback, useStartup, useWatching, useZoom } from './window/windowEffects';
import './main.css';

const QuickView = lazyView(() => import('./quickview/QuickView'));

export function MainWindow(props: { model?: WindowModel }) {
  stampOnce('page:render');
  useLayoutEffect(() => stampOnce('page:commit'), []);
  const settings = useSettings();
  const [model] = useState(() => props.model ?? createWindowModel());
  const state = useSyncExternalStore(model.subscribe, model.snapshot);
  const { panels, tabs, active, dual, viewModes, thumbSizes, loading, split, zoom, presetIds, editRequests, started, quickview } = state;
  const { ctl, values } = model;
  values.setColumns(
    [0, 1].flatMap((side) =>
      findPreset(settings.columnPresets, presetIds[side])
        .columns.map((c) => (c.kind === 'wdx' ? asContentColumn(c.col) : null))
        .filter((c) => c !== null),
    ),
  );
  const panelArea = useRef<HTMLDivElement>(null);

  const opsView = useOpsRoot(model, state);
  const { ops } = opsView;
  const runningJobs = opsView.jobs.filter((j) => j.status === 'running');
  const runAction = ops.runAction;
  const openMenu = ops.requestContextMenu;
  const keyLabel = useCallback((action: string) => shortcutOf(opsView.keymap, action) || '—', [opsView.keymap]);
  // The quick preview copies remote files here first; one resolver per folder keeps its copies.
  const remoteCopier = (cwd: string) =>
    ctl.places.of(cwd).remote?.(cwd) ? (row: PreviewRow) => ops.flows.remote.fetchToTemp(cwd, row) : undefined;
  const leftCopier = useMemo(() => remoteCopier(panels[0].cwd), [panels[0].cwd, ops]);
  const rightCopier = useMemo(() => remoteCopier(panels[1].cwd), [panels[1].cwd, ops]);
  const windowView = useMemo(() => ({ ...opsView, services: model.services }), [opsView]);
  const terminal: TerminalDockControl = { ...model.terminal, dock: state.dock };

  useStartup(model, state, settings, ops);
  useWatching(model, panels);
  useZoom(model, zoom, runAction);
  useMenuFallback(openMenu, runAction, keyLabel);

  // ---- panels' callbacks --------------------------------------------------------------

  const setColumnWidth = useCallback((presetId: string, key: string, width: number) => {
    const columnPresets: ColumnPreset[] = withPresetColumnWidth(settingsStore.get().columnPresets, presetId, key, width);
    settingsStore.update({ columnPresets });
  }, []);

  // ---- split handle ---------------------------------------------------------------------

  const startSplitDrag = splitDragStarter(model, panelArea, split);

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
      drawn={state.drawn}
      values={values}
      valuesVersion={state.valuesVersion}
      ctl={ctl}
      keys={keyLabel}
      activate={model.activate}
      setGrid={model.setGrid}
      choosePreset={model.choosePreset}
      setColumnWidth={setColumnWidth}
      openMenu={openMenu}
    />
  );

  // The quick preview of a panel's cursor row, in the other panel's slot (or a slot of its own).
  const preview = (side: Side) => (
    <QuickView panel={panels[side]} showHidden={settings.showHidden} autoplay={settings.previewAutoplay} loop={settings.previewLoop}
      moveCursor={(i) => model.moveCursor(side, i)} close={model.closeQuickview} resolve={side === 0 ? leftCopier : rightCopier} />
  );

  return (
    <WindowProvider value={windowView}>
      <div className="app" data-started={started ? '1' : '0'}>
        <BgEffect />
        {settings.pointerGlow && <PointerGlow />}
        <TitleBar weather={settings.weatherEnabled} city={settings.weatherCity} unit={settings.weatherUnit} />
        <OpsMenuBar />
        <TopRow projects={model.projects} bookmarks={model.bookmarks} folder={localFolderOf(panels[active])} filled={state.drawn} />
        <div className="app-body">
          <Sidebar home={ctl.home()} folder={localFolderOf(panels[active])} projects={model.projects} bookmarks={model.bookmarks} filled={state.drawn} />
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
                    model.setSplit(0.5);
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
          toast={model.services.showToast}
        />
        {settings.commandLine && <CommandLine />}
        <FunctionBar keys={keyLabel} run={runAction} zoom={zoom} dual={dual} archive={panelWords(panels[active]) === 'archive'} />
        <OpsOverlays />
        <UpdateDialog flow={model.update} />
      </div>
    </WindowProvider>
  );
}
