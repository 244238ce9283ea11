import { beforeEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../../i18n/lang';
import { createRegistry } from '../ops/actions/registry';
import type { RenameFlows } from '../ops/flows/renames';
import { defaultKeymap } from '../ops/keys/keymap';
import { backgroundMenu, rowMenu } from '../ops/menus/contextMenus';
import { type PanelState, newPanelState } from '../panel/panelState';
import type { Row } from '../types';
import { registerBatchRename } from './register';

const nothing = () => undefined;
const hooks = { open: nothing, reveal: nothing, openTerminalHere: nothing, openFolder: nothing, copyContent: nothing, copyImage: nothing, manageWfx: nothing };
const row = (name: string): Row => ({
  name, path: `/home/u/${name}`, isDir: false, size: 1, modified: 0, ext: name.slice(name.lastIndexOf('.') + 1), hidden: false, readonly: false,
});
const decomposed = '한글.txt'.normalize('NFD');
const plainPanel = newPanelState('/home/u', { key: 'name', asc: true });
/** A panel inside an archive, read by the built-in packer (which writes) or by a packer plug-in (which only reads). */
const zipPanel = (pluginPath: string): PanelState => ({
  ...plainPanel, archive: { path: '/home/u/a.zip', plugin: { path: pluginPath }, all: [], inner: '' },
} as unknown as PanelState);

function entries(panel: PanelState, clicked: Row, acted: Row[]) {
  const opened: string[] = [];
  const reg = createRegistry();
  registerBatchRename(reg, { openBatch: () => opened.push('batch'), openNfc: () => opened.push('nfc') } as unknown as RenameFlows);
  const items = rowMenu(reg, defaultKeymap(), { panel, acted, canvas: false }, clicked, hooks)
    .filter((i) => /Batch rename|NFC/.test(i.label ?? ''));
  items.forEach((i) => i.run?.());
  return { labels: items.map((i) => `${i.label}${i.disabled ? ' (disabled)' : ''}`), opened };
}

describe('batch rename in the window', () => {
  beforeEach(() => {
    localStorage.setItem('vq-settings', JSON.stringify({ lang: 'en' }));
    resetPageLang();
  });

  it.each([
    ['one plain name', plainPanel, [row('a.txt')], [], []],
    ['two names', plainPanel, [row('a.txt'), row('b.txt')], ['Batch rename…'], ['batch']],
    ['a decomposed name', plainPanel, [row(decomposed)], ['Normalize to NFC (decomposed names)…'], ['nfc']],
    ['two names in a zip', zipPanel(''), [row('a.txt'), row(decomposed)], ['Batch rename…'], ['batch']],
    ['two names in a read-only archive', zipPanel('/opt/wcx/7z.wcx'), [row('a.txt'), row('b.txt')], ['Batch rename… (disabled)'], ['batch']],
  ])('a row menu for %s', (_, panel, acted, want, runs) => {
    const got = entries(panel, acted[0], acted);
    expect(got.labels).toEqual(want);
    expect(got.opened).toEqual(runs);
  });

  it('a plain folder\'s background menu offers NFC for the folder', () => {
    const reg = createRegistry();
    registerBatchRename(reg, { openBatch: nothing, openNfc: nothing } as unknown as RenameFlows);
    const labels = backgroundMenu(reg, defaultKeymap(), { panel: plainPanel, acted: [], canvas: false }, hooks).map((i) => i.label);
    expect(labels).toContain('Normalize to NFC (decomposed names)…');
  });
});
