// The start-up sequence of the main window and the handling of later launches.
import { api } from '../../api/api';
import type { LaunchRequest } from '../../api/records';
import type { Settings } from '../../settings/settings';
import { readSortPref } from '../../settings/stored';
import { applyTheme } from '../../theme/apply';
import { type ThemeMode, loadThemeState, saveThemeState } from '../../theme/state';
import type { Controller } from '../controller';
import { type TabList, activeTab } from '../tabs/tabOps';
import type { Side } from '../types';
import { laterTargets } from './launch';
import { dropEarlyListings, planStart, startFacts } from './startPlan';
import { warmUpFolderLoad } from '../panel/warmUp';
import { startBegun, startDrawn } from './startTiming';
import { stamp } from '../../shell/timings';
import { type ProjectWindow, missingText, openProjectByName, openedText } from '../projects/open';
import { editProjects, setCurrent } from '../projects/store';

export interface StartupHost {
  ctl: Controller;
  settings: () => Settings;
  setTabs(lists: [TabList, TabList]): void;
  tabs(): [TabList, TabList];
  setActive(side: Side): void;
  activePanel(): Side;
  setDual(on: boolean): void;
  /** The folders both panels show. */
  folders(): [string, string];
  toast(message: string, type?: 'info' | 'ok' | 'error'): void;
  /** Holds the window's redrawing until the function answered is called. */
  holdChanges(): () => void;
  /** Both panels show their start folders: what may wait for that (the welcome tour) comes now. */
  panelsDrawn(): void;
}

const THUMB_CACHE_BUDGET = 512 * 1024 * 1024;
// How long the start may hold the window's drawing so that the tabs and both
// panels' rows are drawn at once rather than one after the other.
const DRAW_AT_ONCE_MS = 150;
const ignore = () => undefined;

export function setThemeMode(mode: string | null): void {
  if (mode !== 'light' && mode !== 'dark' && mode !== 'system') return;
  const s = { ...loadThemeState(), mode: mode as ThemeMode };
  saveThemeState(s);
  applyTheme(s).catch(ignore);
}

/** Probes a start folder; a side that cannot list falls back to the home folder. */
async function openSide(host: StartupHost, side: Side, start: string, cursor: string | null, home: string) {
  const ok = await host.ctl.loadFolder(side, start, cursor, start !== home);
  if (!ok && start !== home) await host.ctl.loadFolder(side, home);
}

export async function startUp(host: StartupHost): Promise<void> {
  startBegun();
  setTimeout(() => api.thumbCachePrune(THUMB_CACHE_BUDGET).catch(ignore), 20_000);
  const facts = await startFacts();
  const { home, plugins, req } = facts;
  stamp('start:facts');
  host.ctl.setHome(home);
  host.ctl.setPlugins(plugins);
  const s = host.settings();

  const { project, dual, sides } = planStart(facts, s);
  if (project) editProjects((p) => setCurrent(p, project.id));
  const release = host.holdChanges();
  const timer = setTimeout(release, DRAW_AT_ONCE_MS);
  try {
    if (dual !== null) host.setDual(dual);
    host.setTabs([sides[0].list, sides[1].list]);
    await Promise.all(([0, 1] as const).map((side) => openSide(host, side, sides[side].start, sides[side].cursor, home)));
  } finally {
    clearTimeout(timer);
    release();
  }
  dropEarlyListings();
  stamp('start:listed');

  if (req?.active === 'R') host.setActive(1);
  else if (req?.active === 'L') host.setActive(0);
  setThemeMode(req?.theme ?? null);
  if (req?.project) {
    if (project) host.toast(openedText(project.name), 'info');
    else host.toast(missingText(req.project), 'error');
  }
  host.ctl.markStarted();
  // The folder warm-up is only a speed-up: whatever goes wrong in it changes nothing.
  void startDrawn(host.folders())
    .then(() => {
      host.panelsDrawn();
      return warmUpFolderLoad(readSortPref(), s.showHidden);
    })
    .catch(ignore);
}

/** The window as opening a project sees it. */
export function projectWindow(host: StartupHost): ProjectWindow {
  return {
    tabs: host.tabs,
    setTabs: host.setTabs,
    setDual: host.setDual,
    setActive: host.setActive,
    folders: host.folders,
    navigate: (side, path, cursor) => host.ctl.navigateSoft(side, path, cursor),
    cliPathsToActive: () => host.settings().cliPathsToActive,
    toast: host.toast,
  };
}

/** A later launch handed over by the running instance. */
export function applyLaterLaunch(host: StartupHost, req: LaunchRequest): void {
  if (!req.any) return;
  setThemeMode(req.theme);
  if (req.project) {
    openProjectByName(projectWindow(host), req.project, req);
  } else {
    for (const target of laterTargets(req, host.activePanel(), host.settings().cliPathsToActive)) {
      if (target.panel === 1) host.setDual(true);
      const locked = activeTab(host.tabs()[target.panel]).lock !== 'none';
      if (req.asTab || locked) host.ctl.openPathInNewTab(target.panel, target.path, target.cursor);
      else host.ctl.navigate(target.panel, target.path, target.cursor);
    }
  }
  if (req.active === 'R') host.setActive(1);
  else if (req.active === 'L') host.setActive(0);
}
