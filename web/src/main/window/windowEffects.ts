// What the main window does beside drawing: start-up and later launches, the
// settings that follow the window's state, watching the panels' folders,
// zoom and the Ctrl+wheel, the right-click fallback and the split handle's drag.
import { type RefObject, useEffect, useLayoutEffect } from 'react';
import { api } from '../../api/api';
import { useEvent } from '../../api/events';
import type { Settings } from '../../settings/settings';
import { setRaw } from '../../settings/storage';
import { settingsStore } from '../../settings/store';
import { KEYS } from '../../settings/stored';
import { applyZoom } from '../../theme/zoom';
import { clampSplit } from '../layout/zoom';
import { menuText } from '../ops/actions/labels';
import type { ActionId } from '../ops/actions/table';
import type { Ops } from '../ops/ops';
import type { PanelState } from '../panel/panelState';
import { panelCan } from '../places';
import { useProjectFollow } from '../projects/follow';
import type { Side } from '../types';
import type { WindowModel } from './windowModel';

type Snapshot = ReturnType<WindowModel['snapshot']>;

const ignore = () => undefined;

/** The back end watches the folder a panel shows; archives and virtual folders are not watched. */
function useFolderWatch(side: Side, p: PanelState) {
  const watched = panelCan(p, 'disk');
  useEffect(() => {
    if (p.cwd === '') return;
    if (!watched) api.unwatch(side).catch(ignore);
    else api.watchDir(side, p.cwd).catch(ignore);
  }, [side, p.cwd, watched]);
}

function isTextInput(el: EventTarget | null): boolean {
  const e = el as HTMLElement | null;
  return !!e && (e.tagName === 'INPUT' || e.tagName === 'TEXTAREA' || e.tagName === 'SELECT' || e.isContentEditable);
}

/** Start-up, later launches, and what is saved or handed on as the window's state changes. */
export function useStartup(model: WindowModel, state: Snapshot, settings: Settings, ops: Ops) {
  const { started, drawn, tabs, dual } = state;
  const { ctl } = model;
  useProjectFollow(started && settings.projectBar, tabs, dual);
  // Usually started by the page before the first drawing (a model made here starts now).
  useLayoutEffect(() => void model.start(), []);
  useEffect(() => model.update.startSilentChecks(), []);
  useEvent('cli-args', (req) => model.laterLaunch(req));

  useEffect(() => {
    if (started) ctl.saveTabs();
  }, [tabs, started]);

  useEffect(() => {
    if (started) ctl.reapplyThumbSizes();
  }, [settings.thumbSize]);

  // The back end's ffmpeg follows the setting: once both panels are drawn (the
  // push probes the program) and on every change; a conversion asked sooner pushes it first.
  useEffect(() => {
    if (drawn) void ops.conversion.syncFfmpegPath(settings.ffmpegPath);
  }, [settings.ffmpegPath, drawn]);

  useEffect(() => {
    if (started && settingsStore.get().restoreSession !== 'off') setRaw(KEYS.dualPane, dual ? '1' : '0');
  }, [dual, started]);
}

/** Both panels' folders are watched; a change the back end reports reaches the model. */
export function useWatching(model: WindowModel, panels: readonly [PanelState, PanelState]) {
  useEvent('fs-changed', (payload) => model.folderChanged(payload.panel === 1 ? 1 : 0, payload.news));
  useFolderWatch(0, panels[0]);
  useFolderWatch(1, panels[1]);
}

/** The page's zoom, and Ctrl+wheel: thumbnail size over a thumbnail grid, else the zoom. */
export function useZoom(model: WindowModel, zoom: number, runAction: (id: ActionId) => void) {
  const { ctl } = model;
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
        ctl.setThumbSize(side, model.snapshot().thumbSizes[side] + (e.deltaY < 0 ? 16 : -16));
        return;
      }
      runAction(e.deltaY < 0 ? 'zoom-in' : 'zoom-out');
    };
    window.addEventListener('wheel', wheel, { capture: true, passive: false });
    return () => window.removeEventListener('wheel', wheel, { capture: true });
  }, [ctl, runAction]);
}

/** A right click that nothing else took (outside text and selections) offers the settings. */
export function useMenuFallback(openMenu: Ops['requestContextMenu'], runAction: (id: ActionId) => void, keyLabel: (id: string) => string) {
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
}

/** Dragging the split handle: the ratio follows the pointer and is kept when the button is let go. */
export function splitDragStarter(model: WindowModel, area: RefObject<HTMLDivElement | null>, split: number) {
  return (e: React.MouseEvent) => {
    e.preventDefault();
    const box0 = area.current;
    if (!box0) return;
    let ratio = split;
    const move = (m: MouseEvent) => {
      const box = box0.getBoundingClientRect();
      ratio = clampSplit((m.clientX - box.left) / box.width);
      model.setSplit(ratio);
    };
    const up = () => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
      setRaw(KEYS.panelSplit, String(ratio));
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  };
}
