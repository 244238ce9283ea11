// One registry of actions drives the keyboard, the menus, the context menus
// and the palette: each action is registered once with its body and the test
// of whether it applies now; its texts come from the action table.
import { actionLabel } from './labels';
import type { ActionId } from './table';

export interface ActionDef {
  id: ActionId;
  /** The label in the page's language. */
  label(): string;
  /** Whether the action applies now; menus disable it and the palette leaves it out otherwise. */
  predicate?(): boolean;
  perform(): void | Promise<void>;
}

export type Registry = ReturnType<typeof createRegistry>;

export function createRegistry(onError: (e: unknown) => void = (e) => console.error(e)) {
  const actions = new Map<ActionId, ActionDef>();
  return {
    register(def: ActionDef) {
      actions.set(def.id, def);
    },
    get: (id: ActionId) => actions.get(id),
    has: (id: ActionId) => actions.has(id),
    enabled: (id: ActionId) => {
      const a = actions.get(id);
      return !!a && (a.predicate?.() ?? true);
    },
    /** Runs an action; false when it is unknown or does not apply now. */
    run(id: ActionId): boolean {
      const a = actions.get(id);
      if (!a || a.predicate?.() === false) return false;
      try {
        const r = a.perform();
        if (r && typeof (r as Promise<void>).catch === 'function') (r as Promise<void>).catch(onError);
      } catch (e) {
        onError(e);
      }
      return true;
    },
  };
}

/** A definition from a body of a group file or of the window. */
export function defineAction(id: ActionId, perform: () => void | Promise<void>, predicate?: () => boolean): ActionDef {
  return { id, label: () => actionLabel(id), perform, predicate };
}
