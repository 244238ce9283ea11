// One registry of actions drives the keyboard, the menus, the context menus
// and the palette: each action is registered once with its body and the test
// of whether it applies now; its texts come from the action table. A feature
// of the window also adds here the context-menu entries that offer its
// actions, at the places the menus leave open for them.
import type { MenuItem } from '../menus/items';
import type { MenuPlace } from '../menus/contextMenus';
import type { Row } from '../../types';
import { actionLabel } from './labels';
import { type ActionId, specOf } from './table';

export interface ActionDef {
  id: ActionId;
  /** The label in the page's language. */
  label(): string;
  /** Whether the action applies now; menus disable it and the palette leaves it out otherwise. */
  predicate?(): boolean;
  perform(): void | Promise<void>;
}

/**
 * The places of the context menus that features fill: in a row's menu after
 * the packing entries (`row-convert`) and after renaming (`row-rename`, also
 * inside archives), in a folder's background menu after selecting
 * (`background-names`).
 */
export type MenuSlot = 'row-convert' | 'row-rename' | 'background-names';

/** What a feature's menu entries are made from. */
export interface MenuSite {
  place: MenuPlace;
  /** The clicked row; null in the background menu. */
  row: Row | null;
  /** The rows acted on (the clicked row at least, in a row's menu). */
  acted: Row[];
  /** An entry that runs a registered action, with the place's text and the action's keys. */
  item(id: ActionId, extra?: Partial<MenuItem>, n?: number): MenuItem;
}

export type MenuEntries = (site: MenuSite) => MenuItem[];

export type Registry = ReturnType<typeof createRegistry>;

export function createRegistry(onError: (e: unknown) => void = (e) => console.error(e)) {
  const actions = new Map<ActionId, ActionDef>();
  const entries = new Map<MenuSlot, MenuEntries[]>();
  return {
    register(def: ActionDef) {
      actions.set(def.id, def);
    },
    get: (id: ActionId) => actions.get(id),
    has: (id: ActionId) => actions.has(id),
    /** Every registered action, in the order they were registered. */
    list: (): ActionDef[] => [...actions.values()],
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
    /** Adds entries to a place of the context menus; they follow those added before. */
    addMenuEntries(slot: MenuSlot, make: MenuEntries) {
      entries.set(slot, [...(entries.get(slot) ?? []), make]);
    },
    menuEntries: (slot: MenuSlot, site: MenuSite): MenuItem[] => (entries.get(slot) ?? []).flatMap((make) => make(site)),
  };
}

/** A definition from a body of a group file, a feature or the window. */
export function defineAction(id: ActionId, perform: () => void | Promise<void>, predicate?: () => boolean): ActionDef {
  return { id, label: () => actionLabel(id), perform, predicate };
}

/** The place of an action in the palette's list, or undefined when the palette does not offer it. */
export const paletteRank = (id: ActionId): number | undefined => specOf(id).palette;
