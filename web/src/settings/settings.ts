// The settings object under `vq-settings`, laid over fixed defaults.

import { systemLang } from '../i18n/lang';
import { defaultPresets, type ColumnPreset, type CustomColumn } from './columns';
import { settingDescriptors } from './descriptors';
import { getJson, getRaw, isPlainObject, setJson, setRaw } from './storage';

export const SETTINGS_KEY = 'vq-settings';
export const MENUBAR_MARK_KEY = 'vq-menubar-default-on';

export type RestoreSession = 'all' | 'locked' | 'off';
export type ThumbSizeClass = 's' | 'm' | 'l' | 'xl';
export type ListThumbs = 'off' | 's' | 'm' | 'l';

export interface Settings {
  lang: 'ko' | 'en';
  restoreSession: RestoreSession;
  startSinglePane: boolean;
  rememberWindowState: boolean;
  showHidden: boolean;
  bookmarkBar: boolean;
  projectBar: boolean;
  menuBar: boolean;
  sidebarCalendar: boolean;
  notesPath: string;
  commandLine: boolean;
  commandLineTarget: 'active' | 'left' | 'right';
  cliPathsToActive: boolean;
  tabFullWidth: boolean;
  lockedTabIconOnly: boolean;
  clearSelOnClick: boolean;
  autoRefresh: boolean;
  confirmDelete: boolean;
  pasteTextExt: 'txt' | 'md';
  pasteImageExt: 'png' | 'jpg' | 'webp';
  gitDecorations: boolean;
  cloudBadges: boolean;
  appIcons: boolean;
  shellOverlays: boolean;
  quickSearchMode: 'jump' | 'filter';
  folderSearch: 'builtin' | 'everything';
  terminal: string;
  /** Kept for settings files of other platforms; no terminal here takes a profile. */
  wtProfile: string;
  editorPath: string;
  rcloneEnabled: boolean;
  rclonePath: string;
  ffmpegPath: string;
  blenderPath: string;
  viewerNewWindow: boolean;
  previewAutoplay: boolean;
  previewLoop: boolean;
  selStyle: 'invert' | 'bold' | 'outline' | 'outline-glow';
  cursorStyle: 'outline' | 'fill' | 'outline-glow';
  pointerGlow: boolean;
  thumbSize: ThumbSizeClass;
  listThumbs: ListThumbs;
  colMinWidth: string;
  thumbDiskCache: boolean;
  canvasTileBorder: 'none' | 'solid' | 'dashed';
  canvasTileBorderWidth: '1' | '2' | '3';
  canvasLabelBg: 'none' | 'translucent' | 'opaque';
  canvasLabelHover: boolean;
  canvasTileRound: boolean;
  canvasGroupRound: boolean;
  canvasGroupBorder: 'dashed' | 'solid' | 'none';
  canvasGroupLabelBg: 'accent' | 'translucent' | 'opaque' | 'none';
  canvasSnap: boolean;
  canvasSnapStep: string;
  canvasPackGap: string;
  canvasEdgeStyle: 'curve' | 'straight' | 'step';
  zoomFixedChrome: boolean;
  reduceMotion: 'auto' | 'on' | 'off';
  highContrast: 'auto' | 'on' | 'off';
  weatherEnabled: boolean;
  weatherCity: string;
  weatherUnit: 'c' | 'f';
  customColumns: CustomColumn[];
  columnPresets: ColumnPreset[];
  aiProvider: string;
  aiModel: string;
  previewOverrides: Record<string, string>;
  /** Keys this version does not know are kept as they were stored. */
  [other: string]: unknown;
}

export function defaultSettings(lang: 'ko' | 'en' = systemLang()): Settings {
  const table: Record<string, unknown> = {};
  for (const d of settingDescriptors(lang)) table[d.key] = d.default;
  return {
    ...table,
    customColumns: [],
    columnPresets: defaultPresets([]),
    wtProfile: '',
    aiProvider: 'openrouter',
    aiModel: '',
    previewOverrides: {},
  } as unknown as Settings;
}

const RESTORE = ['all', 'locked', 'off'];
const THUMB_SIZES = ['s', 'm', 'l', 'xl'];
const LIST_THUMBS = ['off', 's', 'm', 'l'];

function normaliseRestore(v: unknown): RestoreSession {
  if (v === true) return 'all';
  if (v === false) return 'off';
  return RESTORE.includes(v as string) ? (v as RestoreSession) : 'locked';
}

/** Applies the load rules to a parsed `vq-settings` value. Pure apart from the menu-bar marker. */
export function settingsFrom(stored: unknown, menubarMarked: boolean): { settings: Settings; markMenubar: boolean } {
  const s = defaultSettings();
  if (isPlainObject(stored)) Object.assign(s, stored);
  s.restoreSession = normaliseRestore(s.restoreSession);
  const markMenubar = !menubarMarked;
  if (markMenubar) s.menuBar = true;
  if (!THUMB_SIZES.includes(s.thumbSize)) s.thumbSize = 'm';
  if (!LIST_THUMBS.includes(s.listThumbs)) s.listThumbs = 'off';
  if (!isPlainObject(s.previewOverrides)) s.previewOverrides = {};
  if (!Array.isArray(s.columnPresets) || s.columnPresets.length === 0) {
    s.columnPresets = defaultPresets(Array.isArray(s.customColumns) ? s.customColumns : []);
  }
  return { settings: s, markMenubar };
}

export function loadSettings(): Settings {
  try {
    const raw = getRaw(SETTINGS_KEY);
    const stored = raw === null ? {} : (JSON.parse(raw) as unknown);
    const { settings, markMenubar } = settingsFrom(stored, getRaw(MENUBAR_MARK_KEY) !== null);
    if (markMenubar) setRaw(MENUBAR_MARK_KEY, '1');
    return settings;
  } catch {
    return defaultSettings();
  }
}

export function saveSettings(s: Settings): void {
  setJson(SETTINGS_KEY, s);
}

/** Reads one stored setting without the load rules (for pages that only need a switch). */
export function storedSetting(key: string): unknown {
  const v = getJson(SETTINGS_KEY);
  return isPlainObject(v) ? v[key] : undefined;
}
