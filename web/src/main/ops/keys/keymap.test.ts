import { beforeEach, describe, expect, it } from 'vitest';
import { KEYMAP_PRESETS, KEY_ACTIONS, conflicts, defaultKeymap, keymapFrom, loadKeymap, lookupMap, storeKeymap } from './keymap';

describe('key map', () => {
  beforeEach(() => localStorage.clear());

  it('has the 55 actions', () => expect(KEY_ACTIONS).toHaveLength(55));

  it.each([
    ['not an object', 'x', 'copy', ['F5']],
    ['an empty list unbinds', { copy: [] }, 'copy', []],
    ['a stored list replaces', { copy: ['Ctrl+K'] }, 'copy', ['Ctrl+K']],
    ['a mixed list is ignored', { copy: ['Ctrl+K', 3] }, 'copy', ['F5']],
    ['unknown ids are dropped', { nope: ['F9'] }, 'nope', undefined],
  ])('stored value: %s', (_, stored, id, want) => {
    expect(keymapFrom(stored)[id]).toEqual(want);
  });

  it('an unbound copy leaves F5 free', () => {
    expect(lookupMap(keymapFrom({ copy: [] })).get('F5')).toBeUndefined();
  });

  it('reads back what it stores; an unreadable value gives the defaults', () => {
    storeKeymap({ ...defaultKeymap(), copy: ['Ctrl+K'] });
    expect(loadKeymap().copy).toEqual(['Ctrl+K']);
    localStorage.setItem('vq-keymap', '{broken');
    expect(loadKeymap()).toEqual(defaultKeymap());
  });

  it('the action defined first wins a shared combination and it is listed as a conflict', () => {
    const map = { ...defaultKeymap(), copy: ['F5', 'Ctrl+P'] };
    expect(lookupMap(map).get('Ctrl+P')).toBe('palette');
    expect(conflicts(map)).toEqual([{ combo: 'Ctrl+P', actions: ['palette', 'copy'] }]);
  });

  it('the default map has no conflicts', () => expect(conflicts(defaultKeymap())).toEqual([]));

  it.each([
    ['classic', 'rename', ['Shift+F6']],
    ['classic', 'refresh', ['Ctrl+R', 'F2']],
    ['explorer', 'copy', []],
    ['explorer', 'mkdir', ['Ctrl+Shift+N']],
    ['explorer', 'filter', ['Ctrl+Shift+F']],
    ['default', 'copy', ['F5']],
  ])('preset %s binds %s', (preset, id, want) => {
    expect(KEYMAP_PRESETS.find((p) => p.id === preset)!.map[id]).toEqual(want);
  });
});
