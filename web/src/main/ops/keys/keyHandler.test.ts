import { describe, expect, it } from 'vitest';
import type { KeyPress } from './combo';
import { type KeyDecision, type KeyTarget, decideKey } from './keyHandler';
import { defaultKeymap, keymapFrom, lookupMap } from './keymap';

const press = (key: string, code = '', mods: Partial<KeyPress> = {}): KeyPress => ({
  key, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods,
});
const list: KeyTarget = { editable: false, filterInput: false, filterText: '' };
const filter = (text: string): KeyTarget => ({ editable: true, filterInput: true, filterText: text });
const defaults = lookupMap(defaultKeymap());

describe('window key decisions', () => {
  it.each<[string, KeyPress, KeyTarget, KeyDecision]>([
    ['F5 copies', press('F5', 'F5'), list, { kind: 'action', id: 'copy' }],
    ['"?" opens the cheat sheet, not a quick search', press('?', 'Slash', { shiftKey: true }), list, { kind: 'action', id: 'cheatsheet' }],
    ['Ctrl+C on a Hangul layout', press('ㅊ', 'KeyC', { ctrlKey: true }), list, { kind: 'action', id: 'clip-copy' }],
    ['Alt+Shift+F5 archives into this folder', press('F5', 'F5', { altKey: true, shiftKey: true }), list, { kind: 'here', id: 'pack' }],
    ['Alt+Shift+F9 extracts here', press('F9', 'F9', { altKey: true, shiftKey: true }), list, { kind: 'here', id: 'unpack' }],
    ['Shift+F8 deletes permanently', press('F8', 'F8', { shiftKey: true }), list, { kind: 'action', id: 'delete-perm' }],
    ['numeric-pad plus selects by wildcard', press('+', 'NumpadAdd'), list, { kind: 'action', id: 'select-wild' }],
    ['Shift+Down extends', press('ArrowDown', 'ArrowDown', { shiftKey: true }), list, { kind: 'fixed', key: 'down', shift: true }],
    ['Tab switches panels', press('Tab', 'Tab'), list, { kind: 'fixed', key: 'tab', shift: false }],
    ['Ctrl+Left opens a tab on the left', press('ArrowLeft', 'ArrowLeft', { ctrlKey: true }), list, { kind: 'fixed', key: 'tab-left', shift: false }],
    ['a letter starts a quick search', press('r', 'KeyR'), list, { kind: 'quick', char: 'r' }],
    ['Hangul starts a quick search', press('ㄱ', 'KeyR'), list, { kind: 'quick', char: 'ㄱ' }],
    ['Ctrl+L edits the path', press('l', 'KeyL', { ctrlKey: true }), list, { kind: 'action', id: 'path-edit' }],
    ['an unbound Ctrl combination does nothing', press('k', 'KeyK', { ctrlKey: true }), list, null],
    ['a text field keeps every key', press('F5', 'F5'), { ...list, editable: true }, null],
    ['the filter keeps letters', press('a', 'KeyA'), filter(''), null],
    ['the filter lets Space reach the list', press(' ', 'Space'), filter('x'), { kind: 'fixed', key: 'space', shift: false }],
    ['Backspace in a non-empty filter stays', press('Backspace', 'Backspace'), filter('x'), null],
    ['Backspace in an empty filter goes up', press('Backspace', 'Backspace'), filter(''), { kind: 'action', id: 'go-up' }],
    ['Down leaves the filter for the list', press('ArrowDown', 'ArrowDown'), filter('x'), { kind: 'fixed', key: 'down', shift: false }],
    ['F7 works from the filter', press('F7', 'F7'), filter('x'), { kind: 'action', id: 'mkdir' }],
    ['Escape closes the filter', press('Escape', 'Escape'), filter('x'), { kind: 'close-filter' }],
  ])('%s', (_, e, target, want) => expect(decideKey(e, target, defaults)).toEqual(want));

  it('copy rebound to Ctrl+K runs copy on Ctrl+K and leaves F5 alone', () => {
    const lookup = lookupMap(keymapFrom({ copy: ['Ctrl+K'] }));
    expect(decideKey(press('k', 'KeyK', { ctrlKey: true }), list, lookup)).toEqual({ kind: 'action', id: 'copy' });
    expect(decideKey(press('F5', 'F5'), list, lookup)).toBeNull();
  });
});
