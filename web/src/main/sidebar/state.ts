// The sidebar's section and collapsed flag, shared by the rail, the `tree`
// action, the project bar ("Manage projects…") and the palette's titles.
import { useSyncExternalStore } from 'react';
import type { TextPair } from '../../i18n/lang';
import { KEYS, readSidebarActive, readSidebarCollapsed } from '../../settings/stored';
import { setRaw } from '../../settings/storage';

export type SectionId = 'tree' | 'recent' | 'network' | 'notes' | 'projects' | 'bookmarks' | 'log';

export const SECTIONS: readonly { id: SectionId; title: TextPair; glyph: string }[] = [
  { id: 'tree', title: ['폴더 트리', 'Folder tree'], glyph: '🌲' },
  { id: 'recent', title: ['최근 폴더', 'Recent folders'], glyph: '🕘' },
  { id: 'network', title: ['네트워크', 'Network'], glyph: '🌐' },
  { id: 'notes', title: ['메모', 'Notes'], glyph: '📝' },
  { id: 'projects', title: ['프로젝트 관리', 'Projects'], glyph: '💼' },
  { id: 'bookmarks', title: ['북마크 관리', 'Bookmarks'], glyph: '★' },
  { id: 'log', title: ['작업 로그', 'Activity log'], glyph: '📋' },
];

/** The sections the rail shows: projects only while projects are on. */
export const visibleSections = (projectBar: boolean) => SECTIONS.filter((s) => s.id !== 'projects' || projectBar);

/** The selected section as shown: unknown or hidden ids read as the folder tree. */
export function shownSection(id: string, projectBar: boolean): SectionId {
  return visibleSections(projectBar).some((s) => s.id === id) ? (id as SectionId) : 'tree';
}

interface SidebarState {
  section: string;
  collapsed: boolean;
}

let state: SidebarState = { section: readSidebarActive(), collapsed: readSidebarCollapsed() };
const listeners = new Set<() => void>();

function set(next: SidebarState) {
  state = next;
  setRaw(KEYS.sidebarActive, next.section);
  setRaw(KEYS.sidebarCollapsed, next.collapsed ? '1' : '0');
  for (const l of listeners) l();
}

export const sidebarState = (): Readonly<SidebarState> => state;
export const setCollapsed = (collapsed: boolean) => set({ ...state, collapsed });
export const toggleSidebar = () => set({ ...state, collapsed: !state.collapsed });

/** Selects a section and expands the sidebar. */
export const openSection = (section: SectionId) => set({ section, collapsed: false });

/** A rail button: the open section's collapses the sidebar; any other opens. */
export function pressSection(section: SectionId, shown: SectionId) {
  if (!state.collapsed && section === shown) set({ ...state, collapsed: true });
  else openSection(section);
}

const subscribe = (l: () => void) => {
  listeners.add(l);
  return () => listeners.delete(l);
};

export function useSidebarState(): Readonly<SidebarState> {
  return useSyncExternalStore(subscribe, () => state);
}
