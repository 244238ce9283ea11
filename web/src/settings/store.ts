// One settings object per page, shared by its components: read once, saved
// whole on every change, subscribers told after each save.

import { useSyncExternalStore } from 'react';
import { loadSettings, saveSettings, type Settings } from './settings';

type Listener = (next: Settings, changed: (keyof Settings)[]) => void;

export class SettingsStore {
  private current: Settings | null = null;
  private listeners = new Set<Listener>();

  constructor(private readonly load = loadSettings, private readonly save = saveSettings) {}

  get(): Settings {
    this.current ??= this.load();
    return this.current;
  }

  update(patch: Partial<Settings>): Settings {
    const before = this.get();
    const next = { ...before, ...patch } as Settings;
    const changed = (Object.keys(patch) as (keyof Settings)[]).filter((k) => before[k] !== next[k]);
    this.save(next);
    this.current = next;
    for (const l of [...this.listeners]) l(next, changed);
    return next;
  }

  /** Reads the stored object again (after an import). */
  reload(): Settings {
    this.current = this.load();
    for (const l of [...this.listeners]) l(this.current, []);
    return this.current;
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

export const settingsStore = new SettingsStore();

export function useSettings(store: SettingsStore = settingsStore): Settings {
  return useSyncExternalStore((cb) => store.subscribe(cb), () => store.get());
}
