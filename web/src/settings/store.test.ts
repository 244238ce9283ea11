import { describe, expect, it, vi } from 'vitest';
import { defaultSettings } from './settings';
import { SettingsStore } from './store';

describe('settings store', () => {
  it('saves the whole object and tells subscribers which keys changed', () => {
    const saved: unknown[] = [];
    const store = new SettingsStore(() => defaultSettings('en'), (s) => saved.push(s));
    const heard = vi.fn();
    store.subscribe(heard);
    store.update({ showHidden: true, menuBar: true });
    expect(saved).toHaveLength(1);
    expect(store.get().showHidden).toBe(true);
    expect(heard).toHaveBeenCalledWith(store.get(), ['showHidden']);
  });
});
