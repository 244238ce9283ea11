import { beforeEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../../../i18n/lang';
import { newPanelState } from '../../panel/panelState';
import type { Row } from '../../types';
import { createRegistry } from '../actions/registry';
import { defaultKeymap } from '../keys/keymap';
import { type CanvasMenuActions, type MenuHooks, backgroundMenu, rowMenu } from './contextMenus';
import type { MenuItem } from './items';

const nothing = () => undefined;
const board: CanvasMenuActions = { tidy: nothing, reset: nothing, saveSelection: nothing, copySelection: nothing, exportPng: nothing, exportJson: nothing };
const hooks: MenuHooks = {
  open: nothing, reveal: nothing, openTerminalHere: nothing, openFolder: nothing, copyContent: nothing, copyImage: nothing,
  manageWfx: nothing, canvas: () => board,
};
const file = (name: string): Row => ({
  name, path: `/home/u/${name}`, isDir: false, size: 1, modified: 0, ext: name.slice(name.lastIndexOf('.') + 1), hidden: false, readonly: false,
});

/** Every label of a menu, submenus included. */
function labels(items: MenuItem[]): string[] {
  return items.flatMap((i) => [...(i.label ? [i.label] : []), ...labels(i.submenu ?? [])]);
}

function menus(): string[] {
  const place = { panel: newPanelState('/home/u', { key: 'name', asc: true }), acted: [], canvas: true };
  const reg = createRegistry();
  return [...labels(rowMenu(reg, defaultKeymap(), place, file('a.png'), hooks)), ...labels(backgroundMenu(reg, defaultKeymap(), place, hooks))];
}

describe('context menus on this platform', () => {
  beforeEach(() => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    resetPageLang();
  });

  it.each([
    ['Copy image to clipboard', false],
    ['Copy selection to clipboard', false],
    ['Reveal in Explorer', false],
    ['Open in Explorer', false],
    ['Show in file manager', true],
    ['Open in file manager', true],
    ['Save selection as image', true],
  ])('"%s" offered: %s', (label, offered) => {
    expect(menus().includes(label)).toBe(offered);
  });
});
