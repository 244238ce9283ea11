// The stores a controller works on, as plain values: a controller without
// React, as the tests drive it.
import { type PanelState, newPanelState } from './panel/panelState';
import { memoryStore } from './services/store';
import { type TabList, singleTab } from './tabs/tabOps';
import type { ViewMode } from './types';

export function memoryWindowStores() {
  return {
    panels: memoryStore<[PanelState, PanelState]>([newPanelState('', { key: 'name', asc: true }), newPanelState('', { key: 'name', asc: true })]),
    tabs: memoryStore<[TabList, TabList]>([singleTab(''), singleTab('')]),
    active: memoryStore<0 | 1>(0),
    dual: memoryStore(true),
    viewModes: memoryStore<[ViewMode, ViewMode]>(['detail', 'detail']),
    thumbSizes: memoryStore<[number, number]>([104, 104]),
    loading: memoryStore<[boolean, boolean]>([false, false]),
  };
}
