import { describe, expect, it } from 'vitest';
import { comboFromEvent, displayCombo, withShift, withoutShift, type KeyPress } from './combo';

const press = (key: string, code = '', mods: Partial<KeyPress> = {}): KeyPress => ({
  key, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods,
});

describe('combination of a key press', () => {
  it.each([
    ['modifier alone', press('Control', 'ControlLeft', { ctrlKey: true }), null],
    ['letter upper-cased', press('a', 'KeyA'), 'A'],
    ['function key', press('F5', 'F5'), 'F5'],
    ['Shift with a function key', press('F8', 'F8', { shiftKey: true }), 'Shift+F8'],
    ['all modifiers in order', press('k', 'KeyK', { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), 'Ctrl+Alt+Shift+Win+K'],
    ['numeric-pad plus', press('+', 'NumpadAdd'), 'Num+'],
    ['numeric-pad minus', press('-', 'NumpadSubtract'), 'Num-'],
    ['main-row plus under Ctrl', press('+', 'Equal', { ctrlKey: true, shiftKey: true }), 'Ctrl++'],
    ['space by name', press(' ', 'Space'), 'Space'],
    ['Shift with space kept', press(' ', 'Space', { shiftKey: true }), 'Shift+Space'],
    ['question mark carries its Shift', press('?', 'Slash', { shiftKey: true }), '?'],
    ['Shift with a letter kept', press('N', 'KeyN', { ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+N'],
    ['Hangul layout under Ctrl uses the physical key', press('ㅊ', 'KeyC', { ctrlKey: true }), 'Ctrl+C'],
    ['input-method composition under Ctrl', press('Process', 'KeyV', { ctrlKey: true }), 'Ctrl+V'],
    ['Hangul digit row under Alt', press('€', 'Digit5', { altKey: true }), 'Alt+5'],
    ['Hangul without a modifier stays as typed', press('ㅎ', 'KeyG'), 'ㅎ'],
    ['Shift+arrow', press('ArrowUp', 'ArrowUp', { shiftKey: true }), 'Shift+ArrowUp'],
    ['backslash as typed', press('\\', 'Backslash', { ctrlKey: true }), 'Ctrl+\\'],
  ])('%s', (_, e, want) => {
    expect(comboFromEvent(e)).toBe(want);
  });
});

describe('display form', () => {
  it.each([
    ['Alt+ArrowLeft', 'Alt+←'],
    ['Shift+ArrowDown', 'Shift+↓'],
    ['Num+', 'Num +'],
    ['Num-', 'Num −'],
    ['Ctrl+F5', 'Ctrl+F5'],
  ])('%s → %s', (combo, want) => expect(displayCombo(combo)).toBe(want));
});

describe('Shift variants', () => {
  it.each([
    ['Alt+Shift+F5', 'Alt+F5'],
    ['Shift+F8', 'F8'],
    ['Ctrl+F5', null],
  ])('without Shift: %s', (combo, want) => expect(withoutShift(combo)).toBe(want));
  it.each([
    ['Alt+F5', 'Alt+Shift+F5'],
    ['F5', 'Shift+F5'],
    ['Ctrl++', 'Ctrl+Shift++'],
  ])('with Shift: %s', (combo, want) => expect(withShift(combo)).toBe(want));
});
