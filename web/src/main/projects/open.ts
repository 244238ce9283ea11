// Opening a project: its tabs on both sides, a launch request's paths placed
// as at start-up, the layout, and both panels on their active tabs.
import { t } from '../../i18n/lang';
import { planSide, startPaths } from '../startup/launch';
import type { TabList } from '../tabs/tabOps';
import type { LaunchRequest, Side } from '../types';
import { type Project, editProjects, findProject, readProjects, setCurrent } from './store';

export interface OpenPlan {
  lists: [TabList, TabList];
  /** The folder and cursor each side shows first. */
  starts: [{ path: string; cursor: string | null }, { path: string; cursor: string | null }];
  dual: boolean;
}

/** The window after opening `p`; `folders` are what the panels show now (for an empty side). */
export function planOpen(p: Project, folders: readonly [string, string], req: LaunchRequest | null, cliPathsToActive: boolean): OpenPlan {
  const paths = startPaths(req, cliPathsToActive);
  const side = (x: Side) => {
    const tabs = p.tabs[x].length > 0 ? p.tabs[x].map((tab) => ({ ...tab })) : [{ cwd: folders[x], lock: 'none' as const }];
    const list: TabList = { tabs, active: Math.max(0, Math.min(p.active[x] ?? 0, tabs.length - 1)) };
    const plan = planSide(list, paths[x], req?.asTab ?? false, folders[x]);
    return { list: plan.list, start: { path: plan.start, cursor: plan.cursor } };
  };
  const left = side(0);
  const right = side(1);
  return { lists: [left.list, right.list], starts: [left.start, right.start], dual: p.dual };
}

export interface ProjectWindow {
  tabs(): [TabList, TabList];
  setTabs(lists: [TabList, TabList]): void;
  setDual(on: boolean): void;
  setActive(side: Side): void;
  folders(): [string, string];
  navigate(side: Side, path: string, cursor: string | null): void;
  cliPathsToActive(): boolean;
  toast(message: string, type?: 'info' | 'ok' | 'error'): void;
}

export const openedText = (name: string) => t("프로젝트 '{name}' 열기", "Opened project '{name}'", { name });
export const missingText = (name: string) => t("'{name}' 프로젝트가 없습니다", "No project named '{name}'", { name });

/** Makes `p` current and shows it in the window. */
export function openProject(w: ProjectWindow, p: Project, req: LaunchRequest | null = null): void {
  editProjects((s) => setCurrent(s, p.id));
  const plan = planOpen(p, w.folders(), req, w.cliPathsToActive());
  w.setDual(plan.dual);
  if (!plan.dual) w.setActive(0);
  w.setTabs(plan.lists);
  ([0, 1] as const).forEach((x) => w.navigate(x, plan.starts[x].path, plan.starts[x].cursor));
  w.toast(openedText(p.name), 'info');
}

/** A launch request naming a project: open it, or say that there is none. */
export function openProjectByName(w: ProjectWindow, name: string, req: LaunchRequest | null): boolean {
  const p = findProject(readProjects().projects, name);
  if (!p) {
    w.toast(missingText(name), 'error');
    return false;
  }
  openProject(w, p, req);
  return true;
}
