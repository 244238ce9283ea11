// Menu items and how actions of the registry become items.
import { displayCombo } from '../keys/combo';
import type { Keymap } from '../keys/keymap';
import type { Registry } from '../actions/registry';
import type { ActionId } from '../actions/table';

export interface MenuItem {
  label?: string;
  shortcut?: string;
  /** ✓ in the menu bar; in context menus "● " or "○ " when set. */
  checked?: boolean;
  /** A radio-like mark ("● " / "○ ") in context menus. */
  check?: boolean;
  danger?: boolean;
  disabled?: boolean;
  /** A separator line alone (as older menus of the window write it). */
  separator?: boolean;
  /** A separator before this item. */
  sep?: boolean;
  submenu?: MenuItem[];
  /** The alternative shown and run while Shift is held. */
  shift?: { label: string; shortcut?: string; run(): void };
  run?(): void;
  /** What a middle click on the item does (nothing when absent). */
  middle?(): void;
}

export interface MenuOptions {
  /** Shift was held when the menu was asked for. */
  shift?: boolean;
  /** The menu closes when the pointer leaves it. */
  leaveCloses?: boolean;
}

export interface MenuRequest extends MenuOptions {
  x: number;
  y: number;
  items: MenuItem[];
}

/** The first combination of an action in display form, or "" when unbound. */
export const shortcutOf = (map: Keymap, id: string): string => {
  const first = map[id]?.[0];
  return first ? displayCombo(first) : '';
};

/** An item that runs a registered action, with its keys as the shortcut. */
export function actionItem(reg: Registry, map: Keymap, id: ActionId, label: string, extra: Partial<MenuItem> = {}): MenuItem {
  return { label, shortcut: shortcutOf(map, id), disabled: !reg.enabled(id), run: () => void reg.run(id), ...extra };
}

/** Where a context menu opens: at the pointer, kept 8 pixels from the right and bottom edges. */
export function clampMenu(x: number, y: number, w: number, h: number, winW: number, winH: number): { left: number; top: number } {
  return { left: Math.max(0, Math.min(x, winW - w - 8)), top: Math.max(0, Math.min(y, winH - h - 8)) };
}

export const SUBMENU_WIDTH = 210;

/** A submenu opens at the item's right edge − 3, or on the left when 210 pixels do not fit. */
export function submenuPosition(item: { left: number; right: number; top: number }, winW: number): { left: number; top: number } {
  const left = item.right - 3 + SUBMENU_WIDTH <= winW ? item.right - 3 : item.left - SUBMENU_WIDTH + 3;
  return { left, top: item.top - 5 };
}
