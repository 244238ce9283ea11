// Every action's body enters the registry here: the group files' bodies and
// the window's own.
import type { ActionBody, ActionContext } from './context';
import { fileopsActions } from './fileops';
import { miscActions } from './misc';
import { navActions } from './nav';
import { type Registry, defineAction } from './registry';
import { ACTION_IDS, type ActionId } from './table';
import { selectActions } from './select';

export type { ActionId } from './table';

/** The bodies of all groups. */
export function groupBodies(c: ActionContext): Partial<Record<ActionId, ActionBody>> {
  return { ...navActions(c), ...selectActions(c), ...fileopsActions(c), ...miscActions(c) };
}

export function registerActions(
  reg: Registry,
  c: ActionContext,
  windowBodies: Partial<Record<ActionId, () => void>> = {},
): void {
  const bodies = groupBodies(c);
  for (const id of ACTION_IDS) {
    const own = windowBodies[id];
    const body = own ?? bodies[id];
    if (body) {
      reg.register(typeof body === 'function' ? defineAction(id, body) : defineAction(id, body.perform, body.when));
    }
  }
}
