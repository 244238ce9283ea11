// The history as a lane graph: each commit gets a lane, and each row carries
// the line pieces above its node (lanes arriving) and below it (lanes
// leaving). Lanes are slots that expect a commit hash; a merge opens a lane
// for its further parents, which closes where that parent appears.
import { t } from '../../i18n/lang';
import { type GitCommit, carriesHead } from './vcsModel';

/** A line piece of one row, between two lanes; it is drawn in the colour of lane `colour`. */
export interface Segment {
  from: number;
  to: number;
  colour: number;
}

export interface GraphRow {
  commit: GitCommit;
  lane: number;
  /** From the row's top to the node. */
  upper: Segment[];
  /** From the node to the row's bottom. */
  lower: Segment[];
  /** The row's width in lanes. */
  width: number;
  /** The pseudo-commit of the changed files not yet saved. */
  working: boolean;
}

export const WORKING_HASH = '::working';

/** The commits to draw: with changes pending and a known HEAD, the working tree goes first. */
export function withWorkingTree(commits: readonly GitCommit[], pending: number): GitCommit[] {
  const head = commits.find(carriesHead);
  if (pending <= 0 || !head) return [...commits];
  const subject = t('바뀐 파일 {n}개 — 아직 저장 안 함', '{n} changed files — not saved yet', { n: pending });
  return [{ hash: WORKING_HASH, parents: [head.hash], refs: [], subject, author: '', date: '' }, ...commits];
}

function firstEmpty(slots: (string | null)[]): number {
  const i = slots.indexOf(null);
  return i >= 0 ? i : slots.length;
}

export function layoutGraph(commits: readonly GitCommit[]): { rows: GraphRow[]; lanes: number } {
  let lanes: (string | null)[] = [];
  let widest = 1;
  const rows = commits.map((commit) => {
    const before = lanes;
    const at = before.indexOf(commit.hash);
    const lane = at >= 0 ? at : firstEmpty(before);
    const after = [...before];
    while (after.length <= lane) after.push(null);
    for (let k = 0; k < after.length; k++) if (after[k] === commit.hash) after[k] = null;
    after[lane] = commit.parents[0] ?? null;
    for (const parent of commit.parents.slice(1)) after[firstEmpty(after)] = parent;
    while (after.length > 0 && after[after.length - 1] === null) after.pop();

    const upper: Segment[] = [];
    before.forEach((expected, k) => {
      if (expected === null) return;
      upper.push(expected === commit.hash ? { from: k, to: lane, colour: k } : { from: k, to: k, colour: k });
    });
    const lower: Segment[] = [];
    after.forEach((expected, k) => {
      if (expected === null) return;
      const straight = k === lane || expected === before[k];
      lower.push(straight ? { from: k, to: k, colour: k } : { from: lane, to: k, colour: k });
    });
    const width = Math.max(before.length, after.length, lane + 1);
    widest = Math.max(widest, width);
    lanes = after;
    return { commit, lane, upper, lower, width, working: commit.hash === WORKING_HASH };
  });
  return { rows, lanes: widest };
}

export const ROW_HEIGHT = 24;
export const laneX = (k: number) => 10 + 16 * k;
export const graphWidth = (lanes: number) => 10 + 16 * (lanes - 1) + 10;

const LANE_COLOURS = ['var(--accent)', 'var(--info)', 'var(--ok)', 'var(--warn)', 'var(--accent-2, var(--info))', 'var(--danger)'];
export const laneColour = (k: number) => LANE_COLOURS[k % LANE_COLOURS.length];
