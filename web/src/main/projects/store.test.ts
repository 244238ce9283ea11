import { describe, expect, it } from 'vitest';
import type { LaunchRequest } from '../types';
import { emptyRequest } from '../startup/launch';
import { planOpen } from './open';
import { type Project, deleteProject, findProject, followLayout, parseProjects, removeProjectTab, saveNew, snapshot } from './store';

const tab = (cwd: string, lock: 'none' | 'tab' = 'none') => ({ cwd, lock });
const project = (id: string, name: string, left = ['/l'], right = ['/r']): Project => ({
  id, name, tabs: [left.map((c) => tab(c)), right.map((c) => tab(c))], active: [0, 0], dual: true,
});

describe('project store', () => {
  it('reads projects with the load rules', () => {
    const s = parseProjects({
      projects: [
        { id: 'w1', name: 'A', tabs: [[{ cwd: '/a', lock: 'odd' }, { cwd: '' }], []], active: [5.7, 'x'], dual: 0 },
        { id: '', name: 'no id', tabs: [[{ cwd: '/a' }], []] },
        { id: 'w3', name: 'empty left', tabs: [[], [{ cwd: '/b' }]] },
      ],
      current: 'w3',
    });
    expect(s).toEqual({ projects: [{ id: 'w1', name: 'A', tabs: [[tab('/a')], [tab('/a')]], active: [0, 0], dual: true }], current: null });
    expect(parseProjects('x')).toEqual({ projects: [], current: null });
  });

  it('finds by id, whole name, or the only name with the prefix', () => {
    const list = [project('w1', 'Alpha One'), project('w2', 'Alpha Two'), project('w3', 'Beta')];
    expect(findProject(list, ' W2 ')?.name).toBe('Alpha Two');
    expect(findProject(list, 'alpha one')?.id).toBe('w1');
    expect(findProject(list, 'be')?.id).toBe('w3');
    expect(findProject(list, 'alpha')).toBeNull();
  });

  it('writes tab changes into the current project only when they differ', () => {
    const s = saveNew({ projects: [], current: null }, 'P', snapshot([{ tabs: [tab('/a')], active: 0 }, { tabs: [tab('/b')], active: 0 }], true), 'w1');
    expect(followLayout(s, snapshot([{ tabs: [tab('/a')], active: 0 }, { tabs: [tab('/b')], active: 0 }], true))).toBe(s);
    const moved = followLayout(s, snapshot([{ tabs: [tab('/a'), tab('/c')], active: 1 }, { tabs: [tab('/b')], active: 0 }], false));
    expect(moved.projects[0]).toMatchObject({ tabs: [[tab('/a'), tab('/c')], [tab('/b')]], active: [1, 0], dual: false });
    expect(deleteProject(moved, 'w1')).toEqual({ projects: [], current: null });
  });

  it('never removes the only left tab, and clamps the active index', () => {
    const p = { ...project('w1', 'P', ['/a', '/b'], ['/r']), active: [1, 0] as [number, number] };
    const once = removeProjectTab({ projects: [p], current: null }, 'w1', 0, 1);
    expect(once.projects[0]).toMatchObject({ tabs: [[tab('/a')], [tab('/r')]], active: [0, 0] });
    expect(removeProjectTab(once, 'w1', 0, 0)).toEqual(once);
  });

  it('opens with a launch path replacing the active tab, or in a new tab after a locked one', () => {
    const req: LaunchRequest = { ...emptyRequest(), left: '/x', any: true };
    const plain = planOpen(project('w1', 'P', ['/a', '/b']), ['/h', '/h'], req, false);
    expect(plain.lists[0].tabs.map((t) => t.cwd)).toEqual(['/x', '/b']);
    const locked = { ...project('w1', 'P'), tabs: [[tab('/a', 'tab')], [tab('/r')]] as Project['tabs'] };
    const plan = planOpen(locked, ['/h', '/h'], req, false);
    expect([plan.lists[0].tabs.map((t) => t.cwd), plan.lists[0].active, plan.starts[0].path]).toEqual([['/a', '/x'], 1, '/x']);
    expect(planOpen(project('w1', 'P'), ['/h', '/h'], null, false).starts.map((s) => s.path)).toEqual(['/l', '/r']);
  });
});
