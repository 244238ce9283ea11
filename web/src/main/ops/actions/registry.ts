// One registry of actions drives the keyboard, the menus, the context menus
// and the palette: each action is defined once with its label, the test of
// whether it applies now, and what it does.

export interface ActionDef {
  id: string;
  /** The label in the page's language. */
  label(): string;
  /** Whether the action applies now; menus disable it and the palette leaves it out otherwise. */
  predicate?(): boolean;
  perform(): void | Promise<void>;
}

export type Registry = ReturnType<typeof createRegistry>;

export function createRegistry(onError: (e: unknown) => void = (e) => console.error(e)) {
  const actions = new Map<string, ActionDef>();
  return {
    register(def: ActionDef) {
      actions.set(def.id, def);
    },
    get: (id: string) => actions.get(id),
    has: (id: string) => actions.has(id),
    enabled: (id: string) => {
      const a = actions.get(id);
      return !!a && (a.predicate?.() ?? true);
    },
    /** Runs an action; false when it is unknown or does not apply now. */
    run(id: string): boolean {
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
