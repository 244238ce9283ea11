import { beforeEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../../i18n/lang';
import { createRegistry } from '../ops/actions/registry';
import { defaultKeymap } from '../ops/keys/keymap';
import { rowMenu } from '../ops/menus/contextMenus';
import { newPanelState } from '../panel/panelState';
import type { Row } from '../types';
import type { ConversionDeps } from './conversion';
import { registerConversion } from './register';

const nothing = () => undefined;
const hooks = { open: nothing, reveal: nothing, openTerminalHere: nothing, openFolder: nothing, copyContent: nothing, copyImage: nothing, manageWfx: nothing };
const row = (name: string, isDir = false): Row => ({
  name, path: `/home/u/${name}`, isDir, size: 1, modified: 0, ext: isDir ? '' : name.slice(name.lastIndexOf('.') + 1), hidden: false, readonly: false,
});

describe('conversion in the window', () => {
  beforeEach(() => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    resetPageLang();
  });

  it.each([
    ['a.png', ['Convert image format…']],
    ['board.PUR', ['Convert image format…']],
    ['clip.mp4', ['Convert video format…']],
    ['song.flac', ['Convert video format…']],
    ['notes.txt', []],
  ])('a row menu of %s offers %j', (name, want) => {
    const reg = createRegistry();
    registerConversion(reg, {} as ConversionDeps);
    const place = { panel: newPanelState('/home/u', { key: 'name', asc: true }), acted: [], canvas: false };
    const items = rowMenu(reg, defaultKeymap(), place, row(name), hooks).filter((i) => i.label?.startsWith('Convert'));
    expect(items.map((i) => i.label)).toEqual(want);
    expect(reg.has('convert-image') && reg.has('convert-video')).toBe(true);
  });

  it('a folder named like a picture is not offered for conversion', () => {
    const reg = createRegistry();
    registerConversion(reg, {} as ConversionDeps);
    const place = { panel: newPanelState('/home/u', { key: 'name', asc: true }), acted: [], canvas: false };
    expect(rowMenu(reg, defaultKeymap(), place, row('shots.png', true), hooks).some((i) => i.label?.startsWith('Convert'))).toBe(false);
  });
});
