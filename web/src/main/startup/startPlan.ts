// What the start asks of the back end and how it turns that into each side's
// tabs and start folder. The page asks it the moment its script runs, with
// the listings of both start folders, so that the back end answers while the
// window is still being drawn the first time (see askStartEarly).
import { api } from '../../api/api';
import type { LaunchRequest, PluginDef } from '../../api/records';
import type { Settings } from '../../settings/settings';
import { placeCan } from '../places';
import { planOpen } from '../projects/open';
import { type Project, findProject, readProjects } from '../projects/store';
import { restoreStoredTabs } from '../tabs/tabStorage';
import type { TabList } from '../tabs/tabOps';
import type { FileEntry } from '../types';
import { planSide, startPaths } from './launch';

/** What the start learns from the back end before it plans the panels. */
export interface StartFacts {
  home: string;
  plugins: PluginDef[];
  req: LaunchRequest | null;
}

export interface StartPlan {
  /** The launch's project, when it names one that exists. */
  project: Project | null;
  /** Whether the project shows both panels; null: as the window is. */
  dual: boolean | null;
  sides: { list: TabList; start: string; cursor: string | null }[];
}

/** The home folder from the back end, else "/". */
async function homeFolder(): Promise<string> {
  try {
    const h = await api.homeDir();
    if (typeof h === 'string' && h !== '') return h;
  } catch {
    /* the back end may not answer yet */
  }
  return '/';
}

export async function askStartFacts(): Promise<StartFacts> {
  const [home, plugins, req] = await Promise.all([
    homeFolder(),
    api.pluginsGet().catch((): PluginDef[] => []),
    api.cliArgs().catch((): LaunchRequest | null => null),
  ]);
  return { home, plugins, req };
}

/** Each side's tab list, start folder and cursor: the launch's project, else the restored tabs and the launch's paths. */
export function planStart({ home, req }: StartFacts, s: Settings): StartPlan {
  const project = req?.project ? findProject(readProjects().projects, req.project) : null;
  if (project) {
    const plan = planOpen(project, [home, home], req, s.cliPathsToActive);
    const sides = ([0, 1] as const).map((side) => ({ list: plan.lists[side], start: plan.starts[side].path, cursor: plan.starts[side].cursor }));
    return { project, dual: plan.dual, sides };
  }
  const restored = restoreStoredTabs(s.restoreSession);
  const paths = startPaths(req, s.cliPathsToActive);
  return { project: null, dual: null, sides: ([0, 1] as const).map((side) => planSide(restored[side], paths[side], req?.asTab ?? false, home)) };
}

const ignore = () => undefined;
let earlyFacts: Promise<StartFacts> | null = null;
const earlyListings = new Map<string, Promise<FileEntry[]>>();

/**
 * Asks what the start needs, then the listings of both start folders (local
 * ones), before the window is drawn: the start finds them answered or on
 * their way (startFacts, earlyListing). Resolves once all have answered.
 */
export async function askStartEarly(settings: () => Settings): Promise<void> {
  earlyFacts = askStartFacts();
  const facts = await earlyFacts;
  for (const { start } of planStart(facts, settings()).sides) {
    if (!placeCan(start, 'disk') || earlyListings.has(start)) continue;
    const listing = api.listDir(start);
    listing.catch(ignore); // the start sees the failure when it takes it
    earlyListings.set(start, listing);
  }
  await Promise.allSettled(earlyListings.values());
}

/** The facts asked early, else asked now. */
export function startFacts(): Promise<StartFacts> {
  const facts = earlyFacts ?? askStartFacts();
  earlyFacts = null;
  return facts;
}

/** The listing of `path` asked early, while the start runs. */
export function earlyListing(path: string): Promise<FileEntry[]> | undefined {
  return earlyListings.get(path);
}

/** Once both panels have their start folders, nothing asked early is used again. */
export function dropEarlyListings(): void {
  earlyListings.clear();
}
