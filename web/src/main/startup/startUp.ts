// The start-up sequence of the main window and the handling of later launches.
import { api } from '../../api/api';
import type { LaunchRequest, PluginDef } from '../../api/records';
import { t } from '../../i18n/lang';
import type { Settings } from '../../settings/settings';
import { readProjects } from '../../settings/stored';
import { applyTheme } from '../../theme/apply';
import { type ThemeMode, loadThemeState, saveThemeState } from '../../theme/state';
import type { Controller } from '../controller';
import { restoreStoredTabs } from '../tabs/tabStorage';
import { type TabList, activeTab } from '../tabs/tabOps';
import type { Side } from '../types';
import { laterTargets, planSide, startPaths } from './launch';

export interface StartupHost {
  ctl: Controller;
  settings: () => Settings;
  setTabs(lists: [TabList, TabList]): void;
  tabs(): [TabList, TabList];
  setActive(side: Side): void;
  activePanel(): Side;
  setDual(on: boolean): void;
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

function projectTabs(name: string): { lists: [TabList, TabList]; dual: boolean } | null {
  const found = readProjects().projects.find((p) => p.name === name);
  if (!found || found.tabs[0].length === 0 || found.tabs[1].length === 0) return null;
  const list = (side: Side): TabList => ({
    tabs: found.tabs[side],
    active: Math.max(0, Math.min(found.active[side] ?? 0, found.tabs[side].length - 1)),
  });
  return { lists: [list(0), list(1)], dual: found.dual };
}

function missingProject(host: StartupHost, name: string) {
  host.toast(t("'{name}' 프로젝트가 없습니다", "No project named '{name}'", { name }), 'error');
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

  const project = req?.project ? projectTabs(req.project) : null;
  let plans;
  if (project) {
    host.setDual(project.dual);
    plans = project.lists.map((l) => ({ list: l, start: activeTab(l).cwd, cursor: null }));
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
    if (project) host.toast(t("프로젝트 '{name}' 열기", "Opened project '{name}'", { name: req.project }), 'ok');
    else missingProject(host, req.project);
  }
  host.ctl.markStarted();
}

/** A later launch handed over by the running instance. */
export function applyLaterLaunch(host: StartupHost, req: LaunchRequest): void {
  if (!req.any) return;
  setThemeMode(req.theme);
  if (req.project) {
    const project = projectTabs(req.project);
    if (!project) missingProject(host, req.project);
    else {
      host.setDual(project.dual);
      host.setTabs(project.lists);
      ([0, 1] as const).forEach((side) => host.ctl.navigateSoft(side, activeTab(project.lists[side]).cwd));
      host.toast(t("프로젝트 '{name}' 열기", "Opened project '{name}'", { name: req.project }), 'ok');
    }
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
