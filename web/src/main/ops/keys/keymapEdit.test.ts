import { describe, expect, it } from 'vitest';
import { defaultKeymap } from './keymap';
import { recordCombo, takeOver } from './keymapEdit';

describe('recording a combination', () => {
  const map = defaultKeymap();
  it.each([
    ['Escape ends recording', null, 'Escape', { kind: 'cancel' }],
    ['a modifier alone is ignored', null, 'Control', { kind: 'ignore' }],
    ['ArrowUp is reserved', 'ArrowUp', 'ArrowUp', { kind: 'reserved', combo: 'ArrowUp' }],
    ['a key the action has', 'F5', 'F5', { kind: 'already' }],
    ['a key of another action asks', 'F6', 'F6', { kind: 'conflict', combo: 'F6', other: 'move' }],
  ])('%s', (_, combo, key, want) => expect(recordCombo(map, 'copy', combo, key)).toEqual(want));

  it('a free key is appended', () => {
    const out = recordCombo(map, 'copy', 'Ctrl+K', 'k');
    expect(out.kind === 'append' && out.map.copy).toEqual(['F5', 'Ctrl+K']);
  });

  it('taking over moves the key from the other action', () => {
    const next = takeOver(map, 'copy', 'move', 'F6');
    expect([next.copy, next.move]).toEqual([['F5', 'F6'], []]);
  });
});
