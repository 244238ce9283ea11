import { afterEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../../../i18n/lang';
import { createRegistry, defineAction } from '../actions/registry';
import { ACTION_IDS, type ActionId } from '../actions/table';
import { defaultKeymap } from '../keys/keymap';
import { type PaletteState, actionCommands, folderCommands, folderSearchResults, mergeResults, rankCommands } from './palette';

const state: PaletteState = { hidden: false, dual: true, branch: false, tree: false, terminalShown: false, favorite: false };
/** Every action registered; swapping and mirroring apply with two panels only, as in the window. */
function registryOf(dual: boolean) {
  const reg = createRegistry();
  const twoPanels = new Set<ActionId>(['swap', 'mirror']);
  for (const id of ACTION_IDS) reg.register(defineAction(id, () => {}, twoPanels.has(id) ? () => dual : undefined));
  return reg;
}
const staticCommands = (s: PaletteState, map = defaultKeymap(), run = () => {}) => actionCommands(registryOf(s.dual), s, map, run);
const inLang = (lang: string) => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang }));
  resetPageLang();
};

describe('palette', () => {
  afterEach(() => resetPageLang());

  it('"nf" puts the new-folder entry first', () => {
    inLang('ko');
    const list = [...staticCommands(state, defaultKeymap(), () => {}), ...folderCommands(['/home/u/src', '/home/u/dst'], () => {})];
    expect(rankCommands(list, 'nf')[0].title).toBe('새 폴더 만들기');
  });

  it('with one panel there is no swap and no mirror', () => {
    inLang('en');
    const ids = staticCommands({ ...state, dual: false }, defaultKeymap(), () => {}).map((c) => c.id);
    expect(ids).not.toContain('swap');
    expect(ids).not.toContain('mirror');
  });

  it('titles follow the state and key actions show their keys', () => {
    inLang('en');
    const list = staticCommands({ ...state, hidden: true }, defaultKeymap(), () => {});
    expect(list.find((c) => c.id === 'hidden')!.title).toBe('Hide hidden files');
    expect(list.find((c) => c.id === 'copy')).toMatchObject({ title: 'Copy (to other panel)', shortcut: 'F5' });
    expect(list.find((c) => c.id === 'back')!.shortcut).toBe('Alt+←');
  });

  it('an empty query shows the first 60 in list order', () => {
    inLang('en');
    const list = staticCommands(state, defaultKeymap(), () => {});
    expect(rankCommands(list, ' ').map((c) => c.id)).toEqual(list.slice(0, 60).map((c) => c.id));
  });

  it('offers the registered actions that have a place in its list, in their places', () => {
    inLang('en');
    const reg = createRegistry();
    for (const id of ['search', 'palette', 'copy', 'go-up'] as const) reg.register(defineAction(id, () => {}));
    expect(actionCommands(reg, state, defaultKeymap(), () => {}).map((c) => c.id)).toEqual(['copy', 'search']);
  });

  it('visited folders earn a bonus that falls with position', () => {
    expect(folderCommands(['/a', '/b'], () => {}).map((c) => c.boost)).toEqual([8, 7.95]);
  });

  it('merging keeps dynamic results first and each path once', () => {
    const c = (id: string, path?: string) => ({ id, title: id, hint: '', shortcut: '', path, run: () => {} });
    expect(mergeResults([c('d1', '/X')], [c('d1'), c('s1', '/x'), c('s2')]).map((x) => x.id)).toEqual(['d1', 's2']);
  });
});

describe('folder search results', () => {
  const deps = (mode: string, search: () => Promise<{ path: string }[]>) => ({
    folderSearch: () => mode, everythingSearch: search, navigate: () => {}, openSearchSettings: () => {},
  });
  it.each([
    ['the built-in mode answers nothing', 'builtin', 'docs', []],
    ['one character answers nothing', 'everything', ' d ', []],
    ['hits become folder entries', 'everything', 'docs', ['📁 docs']],
  ])('%s', async (_, mode, q, want) => {
    const out = await folderSearchResults(deps(mode, () => Promise.resolve([{ path: '/home/u/docs' }])), q);
    expect(out.map((c) => c.title)).toEqual(want);
  });
  it('an unreachable index answers one entry that leads to the setting', async () => {
    inLang('en');
    const out = await folderSearchResults(deps('everything', () => Promise.reject('no')), 'docs');
    expect(out.map((c) => c.title)).toEqual(['⚠ Cannot reach Everything']);
  });
});
