// The start-up sequence of the main window and the handling of later launches.
import { api } from '../../api/api';
import type { LaunchRequest, PluginDef } from '../../api/records';
import type { Settings } from '../../settings/settings';
import { readSortPref } from '../../settings/stored';
import { applyTheme } from '../../theme/apply';
import { type ThemeMode, loadThemeState, saveThemeState } from '../../theme/state';
import type { Controller } from '../controller';
import { restoreStoredTabs } from '../tabs/tabStorage';
import { type TabList, activeTab } from '../tabs/tabOps';
import type { Side } from '../types';
import { laterTargets, planSide, startPaths } from './launch';
import { warmUpFolderLoad } from '../panel/warmUp';
import { type ProjectWindow, missingText, openProjectByName, openedText, planOpen } from '../projects/open';
import { editProjects, findProject, readProjects, setCurrent } from '../projects/store';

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
}

const THUMB_CACHE_BUDGET = 512 * 1024 * 1024;
const ignore = () => undefined;

/** The home folder from the back end, else from the environment the page can see, else "/". */
async function homeFolder(): Promise<string> {
  try {
    const h = await api.homeDir();
    if (typeof h === 'string' && h !== '') return h;
  } catch {
    /* the back end may not answer yet */
  }
  return '/';
}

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
  setTimeout(() => api.thumbCachePrune(THUMB_CACHE_BUDGET).catch(ignore), 20_000);
  const [home, plugins, req] = await Promise.all([
    homeFolder(),
    api.pluginsGet().catch((): PluginDef[] => []),
    api.cliArgs().catch((): LaunchRequest | null => null),
  ]);
  host.ctl.setHome(home);
  host.ctl.setPlugins(plugins);
  const s = host.settings();

  const project = req?.project ? findProject(readProjects().projects, req.project) : null;
  let plans;
  if (project) {
    editProjects((p) => setCurrent(p, project.id));
    const plan = planOpen(project, [home, home], req, s.cliPathsToActive);
    host.setDual(plan.dual);
    plans = ([0, 1] as const).map((side) => ({ list: plan.lists[side], start: plan.starts[side].path, cursor: plan.starts[side].cursor }));
  } else {
    const restored = restoreStoredTabs(s.restoreSession);
    const paths = startPaths(req, s.cliPathsToActive);
    plans = ([0, 1] as const).map((side) => planSide(restored[side], paths[side], req?.asTab ?? false, home));
  }
  host.setTabs([plans[0].list, plans[1].list]);
  await Promise.all(([0, 1] as const).map((side) => openSide(host, side, plans[side].start, plans[side].cursor, home)));

  if (req?.active === 'R') host.setActive(1);
  else if (req?.active === 'L') host.setActive(0);
  setThemeMode(req?.theme ?? null);
  if (req?.project) {
    if (project) host.toast(openedText(project.name), 'info');
    else host.toast(missingText(req.project), 'error');
  }
  host.ctl.markStarted();
  // Only a speed-up: whatever goes wrong in it changes nothing.
  warmUpFolderLoad(readSortPref(), s.showHidden).catch(ignore);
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
