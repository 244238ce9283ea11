import { afterEach, describe, expect, it } from 'vitest';
import { resetPageLang } from '../../../i18n/lang';
import { type FeatureDeps, registerFeatures } from '../features';
import { KEY_ACTIONS } from '../keys/keymap';
import type { ActionContext } from './context';
import { groupBodies, registerActions } from '.';
import { barText, contextText, menuText, paletteTitle, paletteWords } from './labels';
import { createRegistry } from './registry';
import { ACTIONS, ACTION_IDS, type ActionId, specOf } from './table';

// A context whose every member is a do-nothing function: enough to build the bodies.
const idle = new Proxy({}, { get: () => () => undefined });
const OBJECTS = new Set(['ctl', 'win', 'api', 'flows', 'clip', 'renames', 'activity', 'conversion']);
const contextWith = (own: Partial<ActionContext> = {}) =>
  new Proxy(own, { get: (o, key: string) => (key in o ? o[key as keyof ActionContext] : OBJECTS.has(key) ? idle : () => undefined) }) as ActionContext;
const context = contextWith();

/** A registry holding only what the features register. */
function featureRegistry() {
  const reg = createRegistry();
  registerFeatures(reg, idle as FeatureDeps);
  return reg;
}

const inLang = (lang: string) => {
  localStorage.setItem('vq-settings', JSON.stringify({ lang }));
  resetPageLang();
};

describe('the action table', () => {
  afterEach(() => resetPageLang());

  it('gives every action exactly one source of behaviour: a group body, a feature or the window', () => {
    const bodies = groupBodies(context);
    const features = featureRegistry();
    const sources = ACTION_IDS.map((id) => {
      const s = specOf(id);
      return [id, [bodies[id] ? 'body' : null, features.has(id) ? 'feature' : null, s.window ? 'window' : null].filter(Boolean)];
    });
    expect(sources.filter(([, list]) => list.length !== 1)).toEqual([]);
  });

  it('a group file gives bodies only to its own group', () => {
    const bodies = groupBodies(context);
    for (const id of Object.keys(bodies) as ActionId[]) expect(ACTIONS[id]).toBeDefined();
  });

  it('registers every action that has a body; none waits for its subsystem any more', () => {
    const reg = createRegistry();
    registerActions(reg, contextWith({}), { 'zoom-in': () => undefined });
    registerFeatures(reg, idle as FeatureDeps);
    inLang('en');
    expect(ACTION_IDS.filter((id) => !reg.has(id))).toEqual(['quickview', 'terminal', 'zoom-out', 'zoom-reset', 'path-edit', 'cols-cycle', 'terminal-pane', 'check-update']);
  });

  it('the help actions open the guide and the maker\'s site in the page\'s language', () => {
    const opened: string[] = [];
    const api = new Proxy({ openPath: (p: string) => (opened.push(p), Promise.resolve()) }, { get: (o, k: string) => (k in o ? o[k as 'openPath'] : () => Promise.resolve()) });
    const reg = createRegistry();
    registerActions(reg, contextWith({ api } as unknown as Partial<ActionContext>));
    inLang('ko');
    reg.run('guide-web');
    inLang('en');
    reg.run('maker-site');
    expect(opened).toEqual(['https://hollowbrink.com/ko/docs/brindlemoss', 'https://hollowbrink.com/en']);
  });

  it('the key map lists the actions that carry keys, in table order', () => {
    expect(KEY_ACTIONS.map((a) => a.id)).toEqual(ACTION_IDS.filter((id) => specOf(id).keys));
  });

  it('each surface reads its own text, falling back to the label', () => {
    inLang('en');
    expect(menuText('copy')).toBe('Copy');
    expect(menuText('branch', true)).toBe('Close branch view');
    expect(contextText('copy')).toBe('Copy (to other panel)');
    expect(contextText('copy', 'archive')).toBe('Extract (to other panel)');
    expect(contextText('copy', 'network')).toBe('Download (to other panel)');
    expect(contextText('unpack', 'local', 3)).toBe('Extract… (3)');
    expect(contextText('rename', 'network')).toBe('Rename');
    expect(barText('copy', 'archive')).toBe('Extract');
    const state = { hidden: true, dual: false, branch: false, tree: false, terminalShown: false, favorite: false };
    expect(paletteTitle('hidden', state)).toBe('Hide hidden files');
    expect(paletteTitle('split', state)).toBe('Split panels (second panel)');
    expect(paletteWords('maker-site')).toBe('maker site');
    inLang('ko');
    expect(paletteWords('delete')).toBe('delete trash 삭제 휴지통');
  });

  it('every palette command carries search words in both languages', () => {
    const hangul = /[\uAC00-\uD7A3]/;
    const faulty = ACTION_IDS.filter((id) => specOf(id).palette !== undefined).filter((id) => {
      const w = specOf(id).words;
      if (!w) return true;
      const [ko, en] = w;
      return !hangul.test(ko) || hangul.test(en) || !en.split(' ').every((word) => ko.split(' ').includes(word));
    });
    expect(faulty).toEqual([]);
  });
});
