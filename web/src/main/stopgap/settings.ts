// Stop-gap until the shared settings store lands: the settings keys the main
// window reads, loaded over their defaults from `vq-settings`. Unknown keys
// stay in the object so a later full store loses nothing.
import { readJson, writeJson } from './storage';

export type RestoreSession = 'all' | 'locked' | 'off';

export interface MainSettings {
  lang: 'ko' | 'en';
  restoreSession: RestoreSession;
  startSinglePane: boolean;
  showHidden: boolean;
  cliPathsToActive: boolean;
  tabFullWidth: boolean;
  lockedTabIconOnly: boolean;
  thumbSize: 's' | 'm' | 'l' | 'xl';
  listThumbs: 'off' | 's' | 'm' | 'l';
  colMinWidth: string;
  zoomFixedChrome: boolean;
  weatherEnabled: boolean;
  weatherCity: string;
  weatherUnit: 'c' | 'f';
  autoRefresh: boolean;
  columnPresets?: unknown;
  customColumns?: unknown;
  [key: string]: unknown;
}

function systemLang(): 'ko' | 'en' {
  const nav = typeof navigator === 'undefined' ? '' : navigator.language ?? '';
  return nav.toLowerCase().startsWith('ko') ? 'ko' : 'en';
}

export function defaultSettings(): MainSettings {
  return {
    lang: systemLang(),
    restoreSession: 'locked',
    startSinglePane: false,
    showHidden: false,
    cliPathsToActive: false,
    tabFullWidth: false,
    lockedTabIconOnly: false,
    thumbSize: 'm',
    listThumbs: 'off',
    colMinWidth: '24',
    zoomFixedChrome: false,
    weatherEnabled: false,
    weatherCity: '',
    weatherUnit: 'c',
    autoRefresh: true,
  };
}

export function normaliseSettings(raw: unknown): MainSettings {
  const base = defaultSettings();
  const obj = raw && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  const s = { ...base, ...obj } as MainSettings;
  if (s.restoreSession === (true as unknown)) s.restoreSession = 'all';
  else if (s.restoreSession === (false as unknown)) s.restoreSession = 'off';
  else if (!['all', 'locked', 'off'].includes(s.restoreSession)) s.restoreSession = 'locked';
  if (!['s', 'm', 'l', 'xl'].includes(s.thumbSize)) s.thumbSize = 'm';
  if (!['off', 's', 'm', 'l'].includes(s.listThumbs)) s.listThumbs = 'off';
  if (s.lang !== 'ko' && s.lang !== 'en') s.lang = base.lang;
  return s;
}

export function loadSettings(): MainSettings {
  return normaliseSettings(readJson<unknown>('vq-settings', {}));
}

export function saveSettings(s: MainSettings): void {
  writeJson('vq-settings', s);
}
