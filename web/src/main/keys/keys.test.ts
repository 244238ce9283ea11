import { describe, expect, it } from 'vitest';
import { DEFAULT_KEYS, actionFor, comboOf, firstCombo } from './keys';

const press = (key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey', boolean>> = {}) =>
  comboOf({ key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods });

describe('key combinations', () => {
  it.each([
    [press('3', { ctrlKey: true }), 'view-thumbs'],
    [press('t', { metaKey: true }), 'tab-new'],
    [press('ArrowLeft', { altKey: true }), 'back'],
    [press('v', { ctrlKey: true, shiftKey: true }), 'view-cycle'],
    [press('+', { ctrlKey: true }), 'zoom-in'],
    [press('x'), null],
  ])('%s runs %s', (combo, action) => expect(actionFor(DEFAULT_KEYS, combo)).toBe(action));

  it('shows the first combination or a dash', () => {
    expect(firstCombo(DEFAULT_KEYS, 'delete')).toBe('F8');
    expect(firstCombo(DEFAULT_KEYS, 'nothing')).toBe('—');
  });
});
